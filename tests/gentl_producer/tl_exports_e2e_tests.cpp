// The library life cycle and the transport-layer exports, through the built producer module.
#include "BuiltProducer.h"

#include <gtest/gtest.h>

#include <platform/utf8_path.h>

#include <filesystem>
#include <thread>

namespace GenTL::Testing {
namespace {

// Drives the built producer through its C exports as a consumer would, checking return codes,
// last-error texts and live object counts. Each test gets its own BuiltProducer from the fixture
// and expects the library to be uninitialised at its start. A test that initialises the library
// ends with as many GCCloseLib calls as successful initialisations, because the calls are counted
// in shared mode. A failed ASSERT leaves the test before those closes, so it guards only steps the
// rest depends on.
class TransportLayerExports : public testing::Test {
protected:
    BuiltProducer gentl;

    // Call it while the library is initialised, since GCGetLastError itself is refused otherwise,
    // and on the thread whose call failed, since each thread has its own last error.
    void expect_last_error(GC_ERROR code, const std::string& text) const
    {
        const Consumer::ProducerModule::LastError error = gentl.last_error();
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.text, text);
    }
};

TEST_F(TransportLayerExports, ModuleResolvesTheLifeCycleAndTransportLayerExports)
{
    // Names are looked up one by one in the module's list of unresolved exports, so a failure
    // prints the export that is absent.
    for (const char* name : {"GCInitLib", "GCInitLibShared", "GCCloseLib", "GCGetInfo", "GCGetLastError", "TLOpen",
                             "TLClose", "TLGetInfo", "TLGetNumInterfaces", "TLGetInterfaceID", "TLGetInterfaceInfo",
                             "TLOpenInterface", "TLUpdateInterfaceList", "HandleMapCount", "ObjectTrackerCount"})
        EXPECT_EQ(std::count(gentl.missing().begin(), gentl.missing().end(), name), 0) << name;
}

TEST_F(TransportLayerExports, CloseBeforeInitialisationIsRefused)
{
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
}

TEST_F(TransportLayerExports, ExclusiveInitialisationOnlyOnce)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    expect_last_error(GC_ERR_RESOURCE_IN_USE, "GCInitLib called twice");
    // The refused second call must not have counted as an initialisation: one close ends the
    // library, and the next finds it uninitialised.
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
}

TEST_F(TransportLayerExports, SharedInitialisationIsCounted)
{
    TL_HANDLE hTL = nullptr;
    // Three initialisations need three closes. After two closes one is still outstanding, so hTL
    // must keep working; the third ends the library.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(gentl.GCInitLibShared(), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    uint32_t count = 99;
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS); // still open
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    // The initialisation check comes before the handle lookup, so the stale handle gives
    // GC_ERR_NOT_INITIALIZED and not GC_ERR_INVALID_HANDLE.
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_NOT_INITIALIZED);
}

TEST_F(TransportLayerExports, MixedInitialisationOrdersAreRefused)
{
    // One order of two initialising calls: the first succeeds, the second is refused with this
    // message. The message depends on the mode already active as well as on the call made.
    struct Case {
        PGCInitLib first;
        PGCInitLib second;
        const char* message;
    };
    const Case cases[] = {
        {gentl.GCInitLibShared, gentl.GCInitLib, "GCInitLib called twice"},
        {gentl.GCInitLib, gentl.GCInitLibShared, "GCInitLib has been called, initialized in exclusive mode"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.first(), GC_ERR_SUCCESS);
        EXPECT_EQ(c.second(), GC_ERR_RESOURCE_IN_USE);
        expect_last_error(GC_ERR_RESOURCE_IN_USE, c.message);
        EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
        // Shows that the refused call added nothing to the count, and leaves the library
        // uninitialised, which the next case's first call needs.
        EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    }
}

TEST_F(TransportLayerExports, GetInfoNeedsInitialisationButNoSystem)
{
    INFO_DATATYPE type = 0;
    uint32_t minor = 0;
    // Goes in as the buffer's capacity and comes back as the bytes written, here 4 for a uint32_t.
    // The refused call below shares it with the next one, so it has to stay large enough.
    size_t size = sizeof minor;
    EXPECT_EQ(gentl.GCGetInfo(TL_INFO_GENTL_VER_MINOR, &type, &minor, &size), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCGetInfo(TL_INFO_GENTL_VER_MINOR, &type, &minor, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(minor, 5u);
    EXPECT_EQ(gentl.GCGetInfo(TL_INFO_CUSTOM_ID, &type, &minor, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, IdentifierNamesTheLoadedLibraryFile)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    // Asks twice: a null buffer yields the size needed, then a buffer of that size is filled. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto query = [&](TL_INFO_CMD command) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        EXPECT_EQ(gentl.GCGetInfo(command, &type, nullptr, &size), GC_ERR_SUCCESS);
        std::string text(size, '\0');
        EXPECT_EQ(gentl.GCGetInfo(command, &type, text.data(), &size), GC_ERR_SUCCESS);
        // The reported size counts the terminating zero, so the string is cut there; otherwise the
        // comparisons below would fail on one extra character.
        return std::string(text.c_str());
    };
    // The whole path of the file this test loaded, free of links: the same file, by another name at most.
    const std::string path = query(TL_INFO_PATHNAME);
    const std::filesystem::path file = platform::path_from_utf8(path);
    EXPECT_TRUE(file.is_absolute()) << path;
    EXPECT_EQ(std::filesystem::canonical(file), std::filesystem::canonical(BuiltProducer::path())) << path;
    EXPECT_EQ(query(TL_INFO_ID), "qrv-virtcam@" + path);
    EXPECT_EQ(query(TL_INFO_NAME), "qrv_virtcam.cti");
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, LastErrorNeedsInitialisation)
{
    GC_ERROR code = 0;
    size_t size = 0;
    // The refusal can be seen only in the return value, as there is no last error to read before
    // initialisation.
    EXPECT_EQ(gentl.GCGetLastError(&code, nullptr, &size), GC_ERR_NOT_INITIALIZED);
}

TEST_F(TransportLayerExports, OpenChecksInitialisationFirstThenItsPointer)
{
    // The same null pointer is passed before and after initialisation, so the two codes show which
    // check runs first.
    EXPECT_EQ(gentl.TLOpen(nullptr), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.TLOpen(nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phTL == nullptr");
    size_t size = 0;
    GC_ERROR code = 0;
    ASSERT_EQ(gentl.GCGetLastError(&code, nullptr, &size), GC_ERR_SUCCESS);
    // The text "phTL == nullptr" has 15 characters, and the terminating zero makes 16.
    EXPECT_EQ(size, 16u);
    // A fresh thread must see no error although this one has just failed. It is joined before
    // GCCloseLib because its query needs the library initialised.
    std::thread([&] { expect_last_error(GC_ERR_SUCCESS, ""); }).join();
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, ExclusiveModeOpensOneSystem)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    // A recognisable non-null value, compared after the refused call to show that a failing TLOpen
    // does not write to its output.
    TL_HANDLE second = reinterpret_cast<TL_HANDLE>(0x1);
    EXPECT_EQ(gentl.TLOpen(&second), GC_ERR_RESOURCE_IN_USE);
    expect_last_error(GC_ERR_RESOURCE_IN_USE, "Module already opened");
    EXPECT_EQ(second, reinterpret_cast<TL_HANDLE>(0x1));
    uint32_t count = 99;
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS); // the open one is untouched
    EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
    // Closing the first system makes room for another. This one stays open on purpose, so
    // GCCloseLib has to succeed with a system still open.
    EXPECT_EQ(gentl.TLOpen(&second), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, SharedModeOpensManySystems)
{
    ASSERT_EQ(gentl.GCInitLibShared(), GC_ERR_SUCCESS);
    TL_HANDLE first = nullptr;
    TL_HANDLE second = nullptr;
    ASSERT_EQ(gentl.TLOpen(&first), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLOpen(&second), GC_ERR_SUCCESS);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, ClosedHandleIsInvalid)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "hTL is invalid");
    // A null handle and a closed one share the error code and differ only in the text.
    EXPECT_EQ(gentl.TLClose(nullptr), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "hTL == nullptr");
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, SystemOperationsCheckTheirOwnArguments)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "piNumIfaces == nullptr");
    // Both the interface name and the output pointer are bad; the expected message shows that the
    // pointer is checked before the name is looked up.
    EXPECT_EQ(gentl.TLOpenInterface(hTL, "unknown", nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phInterface == nullptr");
    EXPECT_EQ(gentl.TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
    // A success leaves the earlier failure readable.
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phInterface == nullptr");
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(gentl.TLGetInfo(hTL, TL_INFO_VENDOR, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    // With a null buffer only the size is returned: 19 characters of text and the terminating
    // zero.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(TransportLayerExports, DiagnosticCountsAreZeroOutsideInitialisation)
{
    // Each capture lasts until GetCapturedStderr, so it has to be started again for every group of
    // counts that must print nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gentl.HandleMapCount(), 0u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    // The open system is the consumer's: counted, and reported only at debug level, below the module's warn.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gentl.HandleMapCount(), 1u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    testing::internal::CaptureStderr();
    // The system was never closed by hand, so the zeros show that GCCloseLib released it.
    EXPECT_EQ(gentl.HandleMapCount(), 0u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TransportLayerExports, CountsFollowOpenAndClose)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 1u);

    char id[256];
    size_t size = sizeof id;
    ASSERT_EQ(gentl.TLGetInterfaceID(hTL, 0, id, &size), GC_ERR_SUCCESS);
    IF_HANDLE hIface = nullptr;
    ASSERT_EQ(gentl.TLOpenInterface(hTL, id, &hIface), GC_ERR_SUCCESS);
    // The system and its interface count one each, in the handle map and in the tracker alike.
    EXPECT_EQ(gentl.HandleMapCount(), 2u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 2u);

    EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
    // Closing the system also closes the interface opened from it: both counts drop from 2 to 0
    // though hIface was never closed itself.
    EXPECT_EQ(gentl.HandleMapCount(), 0u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::Testing
