// The data stream's info answers and the features on its port, through the loaded producer.
#include "ProducerChain.h"

#include <GenTL/GenTL_producer_ext.h>

#include <array>
#include <vector>

namespace ModuleFeaturesTest {
namespace {

// Each test starts with an open stream and reaches it in two ways: through the C functions in
// gentl on hStream, and through the feature nodes on the stream's port.
class StreamFeatures : public ProducerChain {
protected:
    // A fatal failure inside a helper returns only from that helper. The macro carries it on into
    // SetUp, and GoogleTest then skips the test body instead of running it without a stream.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_stream()); }

    // Announces 4096 bytes that the fixture itself owns. The buffer is announced but not queued,
    // and a failed call is reported and gives back a null handle.
    BUFFER_HANDLE announce()
    {
        // Growing the outer vector moves the inner ones without moving their heap memory, so the
        // addresses of buffers announced earlier stay valid.
        buffers.emplace_back(4096);
        BUFFER_HANDLE hBuffer = nullptr;
        EXPECT_EQ(gentl.DSAnnounceBuffer(hStream, buffers.back().data(), buffers.back().size(), nullptr, &hBuffer),
                  GC_ERR_SUCCESS);
        return hBuffer;
    }

    int64_t read(const ModulePort& stream, const char* feature)
    {
        // Starting from -1 keeps a failed read from passing as a count of 0.
        int64_t value = -1;
        EXPECT_EQ(stream.feature_integer(feature, value).code, GC_ERR_SUCCESS) << feature;
        return value;
    }

    // Backing memory of the announced buffers. The stream is given raw pointers into it, so
    // entries must stay in place until the stream is done with them.
    std::vector<std::vector<char>> buffers;
};

TEST_F(StreamFeatures, QueueCountsAnswerThreeSizesWithTheirOwnType)
{
    const auto command = static_cast<STREAM_INFO_CMD>(STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // With a null buffer the call only reports the type and the size needed, which is 24 bytes
    // where size_t has 8.
    ASSERT_EQ(gentl.DSGetInfo(hStream, command, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 3 * sizeof(size_t));
    EXPECT_EQ(type, INFO_DATATYPE_HCY_SIZET3);

    std::array<size_t, 3> counts{};
    // One byte less than three counts must be refused as a whole, not answered with the first two.
    size = sizeof(counts) - 1;
    EXPECT_EQ(gentl.DSGetInfo(hStream, command, &type, counts.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(gentl.last_error().text, "Buffer too small");

    // Two buffers are announced and only the first is queued, so the counts come out as 2
    // announced, 1 queued and 0 awaiting delivery.
    const BUFFER_HANDLE queued = announce();
    announce();
    ASSERT_EQ(gentl.DSQueueBuffer(hStream, queued), GC_ERR_SUCCESS);
    // The size goes in as capacity and comes out as the answer's length, so the full capacity is
    // set again after the short attempt.
    size = sizeof(counts);
    ASSERT_EQ(gentl.DSGetInfo(hStream, command, &type, counts.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(counts, (std::array<size_t, 3>{2, 1, 0}));
    EXPECT_EQ(size, 3 * sizeof(size_t));
}

TEST_F(StreamFeatures, ChunkCountMaximumIsNotImplemented)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint64_t value = 0;
    // The buffer has room for a 64-bit answer, so the refusal cannot be put down to its size.
    size_t size = sizeof(value);
    EXPECT_EQ(gentl.DSGetInfo(hStream, STREAM_INFO_NUM_CHUNKS_MAX, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED);
}

TEST_F(StreamFeatures, CountersReadTwiceReflectTheChangesInBetween)
{
    // One port object serves all the reads, so a value kept from an earlier read would show up as
    // a stale count.
    const ModulePort stream = port(hStream);
    ASSERT_TRUE(stream.loaded());
    EXPECT_EQ(read(stream, "StreamAnnouncedBufferCount"), 0);
    EXPECT_EQ(read(stream, "StreamInputBufferCount"), 0);
    const BUFFER_HANDLE hBuffer = announce();
    ASSERT_EQ(gentl.DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
    EXPECT_EQ(read(stream, "StreamAnnouncedBufferCount"), 1);
    EXPECT_EQ(read(stream, "StreamInputBufferCount"), 1);
    EXPECT_EQ(read(stream, "StreamOutputBufferCount"), 0);
    // Moves the queued buffer straight to the output queue without an acquisition: input goes from
    // 1 to 0 and output from 0 to 1, with no frame filled.
    ASSERT_EQ(gentl.DSFlushQueue(hStream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(read(stream, "StreamInputBufferCount"), 0);
    EXPECT_EQ(read(stream, "StreamOutputBufferCount"), 1);
}

TEST_F(StreamFeatures, ConstantsAndCountersAnswerAsTheStreamInfo)
{
    const ModulePort stream = port(hStream);
    EXPECT_EQ(read(stream, "StreamAnnounceBufferMinimum"), 5);
    EXPECT_EQ(read(stream, "StreamBufferAlignment"), 16);
    EXPECT_EQ(read(stream, "StreamIsGrabbing"), 0);
    EXPECT_EQ(read(stream, "StreamDeliveredFrameCount"), 0);
    EXPECT_EQ(read(stream, "StreamLostFrameCount"), 0);
    EXPECT_EQ(read(stream, "StreamPacketLossFrameCount"), 0);
    std::string id;
    EXPECT_EQ(stream.feature_text("StreamID", id).code, GC_ERR_SUCCESS);
    EXPECT_EQ(id, stream_id_text);
    // child() takes the first entry. A missing node or attribute yields an empty string in
    // pugixml, so the comparison fails without a crash.
    EXPECT_STREQ(stream.node("StreamType").child("EnumEntry").attribute("Name").value(), "Custom");
    EXPECT_STREQ(stream.node("StreamBufferHandlingMode").child("EnumEntry").attribute("Name").value(), "OldestFirst");
}

TEST_F(StreamFeatures, CountersAreNeverCachedAndPacketLossIsListedUnderBufferHandling)
{
    const ModulePort stream = port(hStream);
    // The cache mode is looked up on the register nodes behind the counters, not on the feature
    // nodes themselves.
    for (const char* reg : {"StreamDeliveredFrameCount_Register", "StreamLostFrameCount_Register",
                            "StreamPacketLossFrameCount_Register"})
        EXPECT_STREQ(stream.node(reg).child_value("Cachable"), "NoCache") << reg;
    const pugi::xml_node packet_loss = stream.node("StreamPacketLossFrameCount");
    EXPECT_STREQ(packet_loss.child_value("ToolTip"), "Count of frames dropped due to packet loss.");
    EXPECT_STREQ(packet_loss.child_value("Visibility"), "Expert");
    std::vector<std::string> listed;
    for (const pugi::xml_node name : stream.node("BufferHandlingControl").children("pFeature"))
        listed.emplace_back(name.text().get());
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), "StreamPacketLossFrameCount");
}

TEST_F(StreamFeatures, ThePortNamesTheStreamModule)
{
    struct InfoCase {
        PORT_INFO_CMD command;
        std::string expected;
    };
    // Each case pairs a port query with its full text. The ID must be that of the opened stream,
    // the other three are fixed.
    for (const InfoCase& c : {InfoCase{PORT_INFO_MODULE, "TLDataStream"}, InfoCase{PORT_INFO_PORTNAME, "StreamPort"},
                              InfoCase{PORT_INFO_ID, stream_id_text}, InfoCase{PORT_INFO_TLTYPE, "Custom"}}) {
        std::string text(256, '\0');
        size_t size = text.size();
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(gentl.GCGetPortInfo(hStream, c.command, &type, text.data(), &size), GC_ERR_SUCCESS);
        // The 256 characters were filled with NULs. Going through c_str() cuts the text at the
        // first one, so the padding does not take part in the comparison.
        EXPECT_EQ(std::string(text.c_str()), c.expected);
    }
}

} // namespace
} // namespace ModuleFeaturesTest
