// The data-stream exports: initialisation and handle checks, and the unsupported functions.
#include "ApiHelpers.h"

#include <functional>

namespace StreamTest {
namespace {

using namespace GenTL;

// Both handles are passed to every call, even where the function takes no buffer, so that one loop
// can run them all.
struct NamedCall {
    const char* name;
    std::function<GC_ERROR(DS_HANDLE, BUFFER_HANDLE)> call;
};

// Every data-stream export, with arguments that a stream would accept.
std::vector<NamedCall> all_calls()
{
    // Static storage lets the lambdas below use these variables without capturing them. It also
    // keeps scratch alive for as long as a stream might hold it as announced memory.
    static uint64_t scratch[8];
    static size_t size;
    static INFO_DATATYPE type;
    static BUFFER_HANDLE handle;
    // The entries share one size variable, and the functions may overwrite it, so an entry that
    // passes it sets it first. DSClose stands in the middle of the list: running the whole list
    // with a real stream handle would close the stream for the entries after it.
    return {
        {"DSAnnounceBuffer", [](DS_HANDLE s, BUFFER_HANDLE) { return DSAnnounceBuffer(s, scratch, 8, nullptr, &handle); }},
        {"DSAllocAndAnnounceBuffer", [](DS_HANDLE s, BUFFER_HANDLE) { return DSAllocAndAnnounceBuffer(s, 8, nullptr, &handle); }},
        {"DSFlushQueue", [](DS_HANDLE s, BUFFER_HANDLE) { return DSFlushQueue(s, ACQ_QUEUE_ALL_DISCARD); }},
        {"DSStartAcquisition", [](DS_HANDLE s, BUFFER_HANDLE) { return DSStartAcquisition(s, 0, 1); }},
        {"DSStopAcquisition", [](DS_HANDLE s, BUFFER_HANDLE) { return DSStopAcquisition(s, 0); }},
        {"DSGetInfo", [](DS_HANDLE s, BUFFER_HANDLE) { size = 8; return DSGetInfo(s, STREAM_INFO_NUM_DELIVERED, &type, scratch, &size); }},
        {"DSGetBufferID", [](DS_HANDLE s, BUFFER_HANDLE) { return DSGetBufferID(s, 0, &handle); }},
        {"DSGetParentDev", [](DS_HANDLE s, BUFFER_HANDLE) { return DSGetParentDev(s, &handle); }},
        {"DSQueueBuffer", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSQueueBuffer(s, b); }},
        {"DSRevokeBuffer", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSRevokeBuffer(s, b, nullptr, nullptr); }},
        {"DSGetBufferInfo", [](DS_HANDLE s, BUFFER_HANDLE b) { size = 8; return DSGetBufferInfo(s, b, BUFFER_INFO_SIZE, &type, scratch, &size); }},
        {"DSGetBufferInfoStacked", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetBufferInfoStacked(s, b, nullptr, 0); }},
        {"DSGetBufferChunkData", [](DS_HANDLE s, BUFFER_HANDLE b) { size = 0; return DSGetBufferChunkData(s, b, nullptr, &size); }},
        {"DSClose", [](DS_HANDLE s, BUFFER_HANDLE) { return DSClose(s); }},
        {"DSAnnounceCompositeBuffer", [](DS_HANDLE s, BUFFER_HANDLE) { return DSAnnounceCompositeBuffer(s, 0, nullptr, nullptr, nullptr, nullptr); }},
        {"DSGetFlowInfo", [](DS_HANDLE s, BUFFER_HANDLE) { return DSGetFlowInfo(s, 0, 0, nullptr, nullptr, nullptr); }},
        {"DSGetNumFlows", [](DS_HANDLE s, BUFFER_HANDLE) { return DSGetNumFlows(s, nullptr); }},
        {"DSGetBufferPartInfo", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetBufferPartInfo(s, b, 0, 0, nullptr, nullptr, nullptr); }},
        {"DSGetBufferPartInfoStacked", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetBufferPartInfoStacked(s, b, nullptr, 0); }},
        {"DSGetBufferSegmentInfo", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetBufferSegmentInfo(s, b, 0, 0, nullptr, nullptr, nullptr); }},
        {"DSGetNumBufferParts", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetNumBufferParts(s, b, nullptr); }},
        {"DSGetNumBufferSegments", [](DS_HANDLE s, BUFFER_HANDLE b) { return DSGetNumBufferSegments(s, b, nullptr); }},
    };
}

// Opens nothing by itself, unlike a fixture with a SetUp, because the first test needs the library
// uninitialised.
class DataStreamExports : public StreamTestBase {};

TEST_F(DataStreamExports, EveryFunctionNeedsTheLibraryFirst)
{
    // There is no open() before this loop. Both handles are null as well, so the expected code
    // shows that the initialisation check comes before the handle checks.
    for (const NamedCall& c : all_calls()) {
        EXPECT_EQ(c.call(nullptr, nullptr), GC_ERR_NOT_INITIALIZED) << c.name;
    }
}

TEST_F(DataStreamExports, StreamHandleIsCheckedBeforeTheBufferAndUnknownHandlesAreNamed)
{
    open();
    // The address of a local variable is a non-null handle that was never registered.
    int unknown = 0;
    // These three calls fix the order of the checks: first a null stream, then a null buffer, and
    // only then the lookup of the stream. The second call has an unknown stream too, yet the null
    // buffer is what gets reported.
    EXPECT_GENTL_ERROR(DSQueueBuffer(nullptr, nullptr), GC_ERR_INVALID_HANDLE, "hDataStream == nullptr");
    EXPECT_GENTL_ERROR(DSQueueBuffer(&unknown, nullptr), GC_ERR_INVALID_HANDLE, "hBuffer == nullptr");
    EXPECT_GENTL_ERROR(DSQueueBuffer(&unknown, &unknown), GC_ERR_INVALID_HANDLE, "Unknown hDataStream");
    // An event handle is registered, but as another kind of object. It must be refused with the
    // same text as an address the library has never seen.
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    EXPECT_GENTL_ERROR(DSFlushQueue(event, ACQ_QUEUE_ALL_DISCARD), GC_ERR_INVALID_HANDLE, "Unknown hDataStream");
    // The unsupported functions are in this list too, so they must look up the stream before they
    // answer that they are not implemented.
    for (const NamedCall& c : all_calls())
        EXPECT_EQ(c.call(&unknown, &unknown), GC_ERR_INVALID_HANDLE) << c.name;
}

TEST_F(DataStreamExports, UnsupportedFunctionsAnswerNotImplementedAfterTheirChecks)
{
    open();
    int unknown = 0;
    const std::vector<NamedCall> calls = all_calls();
    for (const char* name : {"DSAnnounceCompositeBuffer", "DSGetFlowInfo", "DSGetNumFlows", "DSGetBufferPartInfo",
                             "DSGetBufferPartInfoStacked", "DSGetBufferSegmentInfo", "DSGetNumBufferParts",
                             "DSGetNumBufferSegments"}) {
        // Converting to std::string compares the characters; comparing two const char* would
        // compare addresses. The result is dereferenced directly, so every name above must match
        // an entry of all_calls exactly.
        const auto c = std::find_if(calls.begin(), calls.end(), [name](const NamedCall& n) { return n.name == std::string(name); });
        SCOPED_TRACE(name);
        // The buffer handle is unknown but not null, and the answer is still "not implemented":
        // these functions check the buffer for null without looking it up.
        EXPECT_GENTL_ERROR(c->call(hStream, &unknown), GC_ERR_NOT_IMPLEMENTED, "Function is not implemented");
    }
    // A null buffer is reported ahead of the missing implementation.
    EXPECT_GENTL_ERROR(DSGetNumBufferParts(hStream, nullptr, nullptr), GC_ERR_INVALID_HANDLE, "hBuffer == nullptr");
}

TEST_F(DataStreamExports, StreamChecksItsOwnArgumentsAndSuccessKeepsTheLastError)
{
    open();
    EXPECT_GENTL_ERROR(DSAllocAndAnnounceBuffer(hStream, 8, nullptr, nullptr), GC_ERR_INVALID_PARAMETER,
                       "phBuffer == nullptr");
    DEV_HANDLE device = nullptr;
    ASSERT_EQ(DSGetParentDev(hStream, &device), GC_ERR_SUCCESS);
    // Handles are void pointers made from the IHandleTarget base. The cast matters because a base
    // pointer may hold a different address from a pointer to the device interface.
    EXPECT_EQ(device, static_cast<IHandleTarget*>(&stream->GetParent()));
    // The text is still that of the failed announce, although DSGetParentDev has succeeded since:
    // a successful call leaves the last error alone.
    EXPECT_EQ(last_error().text, "phBuffer == nullptr");

    char id[16] = {};
    INFO_DATATYPE type{};
    size_t size = sizeof id;
    ASSERT_EQ(DSGetInfo(hStream, STREAM_INFO_ID, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "Stream0");
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_NUM_CHUNKS_MAX, &type, id, &size), GC_ERR_NOT_IMPLEMENTED);
    // The stream does not claim to define the payload size, but it still answers the size query,
    // with the 64 that FixtureStream::payload_size returns.
    EXPECT_FALSE(stream_info<bool8_t>(hStream, STREAM_INFO_DEFINES_PAYLOADSIZE));
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_PAYLOAD_SIZE), 64u);
}

} // namespace
} // namespace StreamTest
