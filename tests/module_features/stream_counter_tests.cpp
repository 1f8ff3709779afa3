// The stream's counter features read the counters anew at every read, through the C API over a
// fixture stream whose filler the test drives.
#include "ApiHelpers.h"
#include "LinkedPortApi.h"

namespace ModuleFeaturesTest {
namespace {

class StreamCounters : public StreamTest::StreamTestBase {
protected:
    void SetUp() override { open(); }

    static int64_t read(const ModulePort& port, const char* feature)
    {
        int64_t value = -1;
        EXPECT_EQ(port.feature_integer(feature, value).code, GC_ERR_SUCCESS) << feature;
        return value;
    }
};

TEST_F(StreamCounters, DeliveredAndLostFramesShowAtTheNextRead)
{
    const ModulePort port(linked_port_api(), hStream);
    ASSERT_TRUE(port.loaded());
    EXPECT_EQ(read(port, "StreamDeliveredFrameCount"), 0);
    EXPECT_EQ(read(port, "StreamLostFrameCount"), 0);

    const std::vector<BUFFER_HANDLE> buffers = StreamTest::alloc_buffers(hStream, 1);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->fill_one());
    EXPECT_EQ(read(port, "StreamDeliveredFrameCount"), 1);
    EXPECT_FALSE(stream->fill_one()); // nothing queued: a lost frame
    EXPECT_EQ(read(port, "StreamLostFrameCount"), 1);
    EXPECT_EQ(read(port, "StreamPacketLossFrameCount"), 0);
    EXPECT_EQ(read(port, "PayloadSize"), 64);
}

TEST_F(StreamCounters, TheDocumentValidatesAndEveryFeatureReads)
{
    for (const std::string& failure : document_failures(linked_port_api(), hStream))
        ADD_FAILURE() << failure;
}

} // namespace
} // namespace ModuleFeaturesTest
