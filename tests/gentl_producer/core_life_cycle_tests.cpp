// The core driven in-process through the exports, with the fixture factory in place of the
// virtual camera.
#include "DebugOutput.h"
#include "FixtureSystem.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/LastError.h"
#include "gentl_producer/Logging.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace GenTL::Testing {
namespace {

using testing::HasSubstr;
using testing::Not;

// Checks the code and the text together. The text goes into a std::string so that contents are
// compared, not pointers. Call it straight after the failing export, because the next failure
// replaces both values.
void expect_last_error(GC_ERROR code, const std::string& text)
{
    EXPECT_EQ(GenTL::last_error().code, code);
    EXPECT_EQ(std::string(GenTL::last_error().text), text);
}

TEST(CoreLifeCycle, WithoutFactoryTheLibraryStaysUninitialised)
{
    fixture_options().factory_missing = true;
    // Both ways of initialising must fail here, and a failed one must not count as open:
    // GCCloseLib then answers that nothing is initialised, not success.
    EXPECT_EQ(GCInitLib(), GC_ERR_ERROR);
    expect_last_error(GC_ERR_ERROR, "Internal Error: g_pSystemFactory == nullptr");
    EXPECT_EQ(GCInitLibShared(), GC_ERR_ERROR);
    EXPECT_FALSE(Producer::is_initialized());
    EXPECT_EQ(GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    fixture_options().factory_missing = false;
    EXPECT_EQ(GCInitLib(), GC_ERR_SUCCESS); // the record left behind is used
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(CoreLifeCycle, FailedSystemCreationRegistersNothing)
{
    fixture_options().create_error = Error(GC_ERR_IO, "no transport");
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    // A recognisable non-null value shows that a failed TLOpen leaves the output untouched.
    // Starting from null, an export that wrote null on failure would go unnoticed.
    TL_HANDLE hTL = reinterpret_cast<TL_HANDLE>(0x1);
    EXPECT_EQ(TLOpen(&hTL), GC_ERR_IO);
    EXPECT_EQ(hTL, reinterpret_cast<TL_HANDLE>(0x1));
    expect_last_error(GC_ERR_IO, "no transport");
    // The failed open leaves no half-registered system, yet the library itself stays initialised
    // and still needs its own close.
    EXPECT_TRUE(Producer::get_open_systems().empty());
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(CoreLifeCycle, OpenUpdatesOnceAndCloseClosesInterfaces)
{
    ASSERT_EQ(GCInitLibShared(), GC_ERR_SUCCESS);
    TL_HANDLE first = nullptr;
    TL_HANDLE second = nullptr;
    ASSERT_EQ(TLOpen(&first), GC_ERR_SUCCESS);
    ASSERT_EQ(TLOpen(&second), GC_ERR_SUCCESS);
    // Two opens give two updates, so each TLOpen refreshes the interface list exactly once and the
    // second open does not reuse the first one's work.
    EXPECT_EQ(fixture_counters().interface_list_updates, 2);
    EXPECT_EQ(Producer::get_open_systems().size(), 2u);
    EXPECT_EQ(TLClose(first), GC_ERR_SUCCESS);
    // Only the system behind the first handle closes its interfaces. The second stays registered,
    // which is why GCCloseLib below raises the counter from 1 to 2.
    EXPECT_EQ(fixture_counters().close_all_interfaces, 1);
    EXPECT_EQ(Producer::get_open_systems().size(), 1u);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS); // closes the one left
    EXPECT_EQ(fixture_counters().close_all_interfaces, 2);
    EXPECT_EQ(ObjectTrackerCount(), 0u);
    EXPECT_EQ(Producer::find_core_globals(), nullptr);
}

TEST(CoreLifeCycle, EscapedExceptionBecomesGenericErrorWithItsText)
{
    fixture_options().get_info_throws = true;
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // An exception thrown while the info is fetched must not cross the C interface. It comes back
    // as the generic GC_ERR_ERROR, and its message survives as the last error text.
    EXPECT_EQ(TLGetInfo(hTL, TL_INFO_VENDOR, &type, nullptr, &size), GC_ERR_ERROR);
    expect_last_error(GC_ERR_ERROR, "fixture failure");
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

// The flag starts false, GCInitLib turns it on and GCInitLibShared turns it off. Because closing
// does not reset it, the value read at any point here is the one set by the latest initialisation.
TEST(CoreLifeCycle, RelaxedAnnounceMinimumFollowsTheLastInitialisation)
{
    EXPECT_FALSE(Producer::relaxed_announce_minimum());
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_TRUE(Producer::relaxed_announce_minimum());
    ASSERT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_TRUE(Producer::relaxed_announce_minimum()); // close leaves it
    ASSERT_EQ(GCInitLibShared(), GC_ERR_SUCCESS);
    EXPECT_FALSE(Producer::relaxed_announce_minimum());
    ASSERT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(CoreLifeCycle, OpenSystemsBeforeInitialisationCreateAnEmptyRecord)
{
    // This query creates the record as a side effect, so it has to come before the
    // find_core_globals check, which would otherwise have nothing to find.
    EXPECT_TRUE(Producer::get_open_systems().empty());
    EXPECT_NE(Producer::find_core_globals(), nullptr);
    // A record made this way has no factory yet. GCInitLib then adds one to it, which is why the
    // counter reaches 1 only after that call.
    EXPECT_EQ(fixture_counters().factories_made, 0);
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(fixture_counters().factories_made, 1);
    ASSERT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS); // a fresh record with a new factory
    EXPECT_EQ(fixture_counters().factories_made, 2);
    ASSERT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(ExportFrame, HandleOfAnotherKindIsInvalidForTheTransportLayer)
{
    // Derives from the handle base but is no system, so it can sit in the map without being usable
    // as a transport layer.
    struct NotASystem : Producer::IHandleTarget {};
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    // Held for the whole test: a destroyed target would look up empty, and the refusal would then
    // say nothing about the kind.
    auto other = std::make_shared<NotASystem>();
    void* handle = Producer::get_handle_map()->add("if0", other, Producer::handle_kind_interface);
    uint32_t count = 0;
    EXPECT_EQ(TLGetNumInterfaces(handle, &count), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "hTL is invalid");
    // Null gets a text of its own, so a consumer can tell a forgotten handle from a stale or
    // foreign one although the code is the same.
    EXPECT_EQ(TLClose(nullptr), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "hTL == nullptr");
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

class ExportTraces : public testing::Test {
protected:
    // GCInitLib comes first because there is no logger to configure before logging is set up.
    // Entry lines need both the trace level and the API category in the mask, so opening just one
    // gate would leave them out.
    void SetUp() override
    {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        Producer::logger_for_level(spdlog::level::info)->set_level(spdlog::level::trace);
        Producer::set_trace_mask(Producer::trace_category_api_calls);
    }
    void TearDown() override
    {
        // Cleared before the library closes, so the closing call is not traced.
        Producer::set_trace_mask(0);
        GCCloseLib();
    }
};

TEST_F(ExportTraces, EntryAndFailureLines)
{
    GenTL::Testing::capture_debug_output();
    EXPECT_EQ(TLGetNumInterfaces(nullptr, nullptr), GC_ERR_INVALID_HANDLE);
    const std::string lines = GenTL::Testing::captured_debug_output();
    // A null pointer argument is shown under its plain name as <null>. A non-null one is
    // dereferenced and shown with a star, as in the *piNumIfaces lines of the next test.
    EXPECT_THAT(lines, HasSubstr("] >> GenTL::TLGetNumInterfaces( hTL = <null>, piNumIfaces = <null> );\n"));
    EXPECT_THAT(lines, HasSubstr("] << GenTL::TLGetNumInterfaces( ... ) FAILED with error (-1006: 'hTL == nullptr')\n"));
}

TEST_F(ExportTraces, SuccessLineShowsTheOutputs)
{
    TL_HANDLE hTL = nullptr;
    // Opened before the capture starts, which keeps the lines of TLOpen out of the text checked
    // below.
    ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    uint32_t count = 0;
    INFO_DATATYPE type = 0;
    uint32_t minor = 0;
    size_t size = sizeof minor;
    GenTL::Testing::capture_debug_output();
    EXPECT_EQ(TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(TLGetInfo(hTL, TL_INFO_GENTL_VER_MINOR, &type, &minor, &size), GC_ERR_SUCCESS);
    const std::string lines = GenTL::Testing::captured_debug_output();
    // The entry line shows the value the caller passed in, 0, while the exit line shows the value
    // the export wrote, 2.
    EXPECT_THAT(lines, HasSubstr(fmt::format("] >> GenTL::TLGetNumInterfaces( hTL = {}, *piNumIfaces = 0 );\n", hTL)));
    EXPECT_THAT(lines, HasSubstr("] << GenTL::TLGetNumInterfaces( *piNumIfaces = 2 ) SUCCEEDED\n"));
    EXPECT_THAT(lines, HasSubstr("iInfoCmd = TL_INFO_GENTL_VER_MINOR, *piType = INFO_DATATYPE_UNKNOWN, pBuffer = 0x"));
    // The buffer is printed according to the type the call reported: with UINT32 the four bytes in
    // minor are read as one number, 5, and the size is 4.
    EXPECT_THAT(lines, HasSubstr("] << GenTL::TLGetInfo( *piType = INFO_DATATYPE_UINT32, *(uint32_t*) pBuffer = 5, "
                                 "*piSize = 4 ) SUCCEEDED\n"));
}

TEST_F(ExportTraces, EscapedExceptionIsTracedAsFailure)
{
    fixture_options().get_info_throws = true;
    TL_HANDLE hTL = nullptr;
    // The option affects the info query only, so opening still succeeds.
    ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    uint32_t minor = 0;
    size_t size = sizeof minor;
    GenTL::Testing::capture_debug_output();
    EXPECT_EQ(TLGetInfo(hTL, TL_INFO_GENTL_VER_MINOR, nullptr, &minor, &size), GC_ERR_ERROR);
    // The exit line is written even when the implementation throws, with the generic code -1001
    // and the exception's text, so the entry line does not stay without a partner.
    EXPECT_THAT(GenTL::Testing::captured_debug_output(),
                HasSubstr("] << GenTL::TLGetInfo( ... ) FAILED with error (-1001: 'fixture failure')\n"));
}

TEST_F(ExportTraces, LifeCycleFailuresHaveNoExitLine)
{
    GenTL::Testing::capture_debug_output();
    // SetUp has already initialised the library, so a second GCInitLib is refused. Its entry line
    // is still traced, with two spaces where the arguments would be.
    EXPECT_EQ(GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    const std::string lines = GenTL::Testing::captured_debug_output();
    EXPECT_THAT(lines, HasSubstr("] >> GenTL::GCInitLib(  );\n"));
    EXPECT_THAT(lines, Not(HasSubstr("FAILED")));
}

} // namespace
} // namespace GenTL::Testing
