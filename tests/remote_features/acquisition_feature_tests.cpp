/*
 * Tests acquisition through both ways into the device: features by name and raw register writes.
 * Most tests set a small image, queue buffers of exactly its size, send commands and then judge
 * the result by the frames that arrive or stay away. Others check what the registers refuse and
 * which error they give. The parameterized suite at the end covers image sizes that can be stored
 * but not used.
 */
#include "RemoteDeviceFixture.h"

using namespace GenTL;

namespace {

using AcquisitionFeatures = RemoteDevice;

constexpr uint32_t mono8 = 0x01080001;

TEST_F(AcquisitionFeatures, AravisSetsTheFormatByNameAndStartsOneAcquisition)
{
    auto& camera = features();
    ASSERT_EQ(camera.set("Width", "640"), std::nullopt);
    ASSERT_EQ(camera.set("Height", "480"), std::nullopt);
    ASSERT_EQ(camera.set("PixelFormat", "Mono8"), std::nullopt);
    // 640 * 480 pixels at one byte each, which is also the size of the buffers queued next.
    EXPECT_EQ(camera.get_integer("PayloadSize"), 307200);
    queue_buffers(5, 307200);
    ASSERT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_EQ(camera.execute("AcquisitionStart"), std::nullopt);
    const int64_t first = next_frame_id(5000);
    ASSERT_GE(first, 0);
    // A second start leaves the running acquisition alone: frame ids go on rather than begin again.
    ASSERT_EQ(camera.execute("AcquisitionStart"), std::nullopt);
    int64_t later = first;
    // next_frame_id queues each buffer again, so five buffers are enough for any number of frames.
    // If the last wait times out, `later` is -1 and the comparison fails.
    for (int i = 0; i < 3; ++i)
        later = next_frame_id(5000);
    EXPECT_GT(later, first);
    EXPECT_EQ(camera.execute("AcquisitionStop"), std::nullopt);
    // Stopping when nothing runs must succeed as well.
    EXPECT_EQ(camera.execute("AcquisitionStop"), std::nullopt);
    EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(AcquisitionFeatures, RefusesAPixelFormatOutsideTheList)
{
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", mono8), GC_ERR_SUCCESS);
    EXPECT_EQ(write<uint32_t>("PixelFormatRegister", 0x01080002), GC_ERR_INVALID_VALUE);
    // Taken right after the refused write, before another call can replace it. The text gives the
    // format in hexadecimal without a prefix or leading zero, so 0x01080002 appears as 1080002.
    const auto last = gentl.last_error();
    EXPECT_EQ(last.code, GC_ERR_INVALID_VALUE);
    EXPECT_EQ(last.text, "The pixel format 1080002 is not supported");
    uint32_t format = 0;
    // The refused write must leave the earlier format in place.
    ASSERT_EQ(read("PixelFormatRegister", format), GC_ERR_SUCCESS);
    EXPECT_EQ(format, mono8);
}

TEST_F(AcquisitionFeatures, AcquisitionModeIsContinuousAndReadOnly)
{
    auto& camera = features();
    EXPECT_EQ(camera.get("AcquisitionMode"), "Continuous");
    EXPECT_FALSE(camera.is_writable("AcquisitionMode"));
    // Even the value it already has is refused, so the refusal comes from the access mode and not
    // from the value.
    EXPECT_NE(camera.set("AcquisitionMode", "Continuous"), std::nullopt);
}

TEST_F(AcquisitionFeatures, TriggerModeReadsBackAsOnOrOff)
{
    // Any value other than 0 counts as on: 5 goes in and 1 is read back, which the feature can map
    // to its On entry.
    ASSERT_EQ(write<uint32_t>("TriggerModeRegister", 5), GC_ERR_SUCCESS);
    uint32_t mode = 0;
    ASSERT_EQ(read("TriggerModeRegister", mode), GC_ERR_SUCCESS);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(features().get("TriggerMode"), "On");
}

TEST_F(AcquisitionFeatures, TriggerSoftwareDeliversExactlyOneFrame)
{
    auto& camera = features();
    ASSERT_EQ(camera.set("Width", "64"), std::nullopt);
    ASSERT_EQ(camera.set("Height", "48"), std::nullopt);
    ASSERT_EQ(camera.set("PixelFormat", "Mono8"), std::nullopt);
    ASSERT_EQ(camera.set("TriggerMode", "On"), std::nullopt);
    queue_buffers(5, 64 * 48);
    ASSERT_EQ(camera.execute("AcquisitionStart"), std::nullopt);
    // An armed acquisition delivers nothing by itself. This wait makes sure that the frame below
    // comes from the trigger.
    EXPECT_EQ(next_frame_id(300), -1);
    ASSERT_EQ(camera.execute("TriggerSoftware"), std::nullopt);
    EXPECT_GE(next_frame_id(5000), 0);
    EXPECT_EQ(next_frame_id(300), -1);
    // Confirms the single frame from the stream's own counter, apart from what the event gave.
    EXPECT_EQ(stream_count(STREAM_INFO_NUM_DELIVERED), 1u);
    EXPECT_EQ(camera.execute("AcquisitionStop"), std::nullopt);
}

// The trigger comes right after the start, before the thread has begun its first cycle.
TEST_F(AcquisitionFeatures, TheFirstSoftwareTriggerAfterTheStartGivesAFrame)
{
    ASSERT_EQ(write<uint32_t>("WidthRegister", 64), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("HeightRegister", 48), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", mono8), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("TriggerModeRegister", 1), GC_ERR_SUCCESS);
    queue_buffers(5, 64 * 48);
    // A trigger lost to timing would not show on every run, so the start and trigger pair is
    // repeated. The stop at the end gives the next run a new start.
    for (int run = 0; run < 20; ++run) {
        ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
        ASSERT_EQ(execute("TriggerSoftwareRegister"), GC_ERR_SUCCESS);
        EXPECT_GE(next_frame_id(2000), 0) << "run " << run;
        ASSERT_EQ(execute("AcquisitionStopRegister"), GC_ERR_SUCCESS);
    }
}

// A loaded set's TriggerMode is what the acquisition does, and the feature says so.
TEST_F(AcquisitionFeatures, TriggerModeAfterUserSetLoadIsTheModeTheFramesFollow)
{
    constexpr uint32_t user_set_default = 0;
    constexpr uint32_t user_set_1 = 2;
    ASSERT_EQ(write<uint32_t>("WidthRegister", 64), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("HeightRegister", 48), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", mono8), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("TriggerModeRegister", 1), GC_ERR_SUCCESS);
    // The selector decides which set the save and load commands act on, so it is written before
    // each of them. Set 1 is saved here with the trigger on, to be loaded again further down.
    ASSERT_EQ(write("UserSetSelector_Register", user_set_1), GC_ERR_SUCCESS);
    ASSERT_EQ(execute("UserSetSave_Register"), GC_ERR_SUCCESS);
    queue_buffers(5, 64 * 48);

    ASSERT_EQ(write("UserSetSelector_Register", user_set_default), GC_ERR_SUCCESS);
    ASSERT_EQ(execute("UserSetLoad_Register"), GC_ERR_SUCCESS);
    // Starts as 1, so the 0 expected below has to come from the read.
    uint32_t mode = 1;
    ASSERT_EQ(read("TriggerModeRegister", mode), GC_ERR_SUCCESS);
    EXPECT_EQ(mode, 0u);
    ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
    EXPECT_GE(next_frame_id(2000), 0) << "frames run free";
    ASSERT_EQ(execute("AcquisitionStopRegister"), GC_ERR_SUCCESS);

    ASSERT_EQ(write("UserSetSelector_Register", user_set_1), GC_ERR_SUCCESS);
    ASSERT_EQ(execute("UserSetLoad_Register"), GC_ERR_SUCCESS);
    ASSERT_EQ(read("TriggerModeRegister", mode), GC_ERR_SUCCESS);
    EXPECT_EQ(mode, 1u);
    // Frames left over from the free run would be taken for untriggered ones below, so they are
    // drained before the next start.
    while (next_frame_id(100) >= 0) {
    }
    ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
    EXPECT_EQ(next_frame_id(300), -1) << "frames wait for a trigger";
    ASSERT_EQ(execute("TriggerSoftwareRegister"), GC_ERR_SUCCESS);
    EXPECT_GE(next_frame_id(2000), 0);
    ASSERT_EQ(execute("AcquisitionStopRegister"), GC_ERR_SUCCESS);
}

TEST_F(AcquisitionFeatures, CommandRegistersRefuseReadsAndPayloadSizeRefusesWrites)
{
    // One byte, the same width that execute() writes.
    uint8_t command = 0;
    EXPECT_EQ(read("AcquisitionStartRegister", command), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(write<uint32_t>("PayloadSizeRegister", 1), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(write<float>("ResultingFrameRate_Reg", 1.0f), GC_ERR_ACCESS_DENIED);
}

// Raw writes store any size; the payload, the stream's payload size and the start refuse what the 32-bit size
// rules cannot hold, so no consumer announces buffers of a size that wrapped.
struct unusable_size {
    // Becomes part of the test's name, so only letters, digits and underscores are allowed.
    const char* name;
    uint32_t width;
    uint32_t height;
};

class UnusableSizes : public RemoteDevice, public testing::WithParamInterface<unusable_size> {};

TEST_P(UnusableSizes, RefusePayloadSizeAndAcquisitionStart)
{
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", mono8), GC_ERR_SUCCESS);
    // These writes must succeed: the size is checked when it is used, not when it is stored.
    ASSERT_EQ(write("WidthRegister", GetParam().width), GC_ERR_SUCCESS);
    ASSERT_EQ(write("HeightRegister", GetParam().height), GC_ERR_SUCCESS);
    uint32_t payload = 0;
    EXPECT_EQ(read("PayloadSizeRegister", payload), GC_ERR_INVALID_PARAMETER);
    size_t stream_payload = 0;
    size_t size = sizeof stream_payload;
    INFO_DATATYPE type{};
    EXPECT_EQ(gentl.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &stream_payload, &size),
              GC_ERR_INVALID_PARAMETER);
    // The start gives the same error as the two payload queries, so the three cannot disagree
    // about a size.
    EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_INVALID_PARAMETER);
}

// 0xFFFFFFF0 is -16 when read as a signed 32-bit number. 65536 * 65536 is 2^32, which would wrap
// to 0 in 32 bits although each side alone is an ordinary number.
INSTANTIATE_TEST_SUITE_P(RawWrites, UnusableSizes,
                         testing::Values(unusable_size{"ZeroWidth", 0, 480}, unusable_size{"ZeroHeight", 640, 0},
                                         unusable_size{"NegativeWidth", 0xFFFFFFF0u, 480},
                                         unusable_size{"BeyondInt32", 65536, 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
