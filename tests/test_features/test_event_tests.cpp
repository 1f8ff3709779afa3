/*
 * Checks the event that a write to TestEventGenerateRegister queues, on a device without test
 * mode. The tests register the remote device event, execute the command, fetch the record with
 * EventGetData and take it apart with id_of and payload_words. To check the frame ID in the
 * payload, acquire_a_few_frames runs the stream in between and answers the ID that the next event
 * has to carry.
 */
#include "TestDeviceFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace GenTL;

namespace {

// A delivered event record: large enough for any GenApi event record of the producer.
using event_record = std::array<uint8_t, 1024>;

class TestEvent : public OrdinaryDevice {
protected:
    std::string id_of(EVENT_HANDLE event, const event_record& record)
    {
        // Zero-filled, so that the returned text is empty if the query fails and writes nothing.
        char id[32] = {};
        INFO_DATATYPE type{};
        size_t size = sizeof id;
        EXPECT_EQ(gentl.EventGetDataInfo(event, record.data(), record.size(), EVENT_DATA_ID, &type, id, &size),
                  GC_ERR_SUCCESS);
        return id;
    }

    std::vector<uint64_t> payload_words(EVENT_HANDLE event, const event_record& record)
    {
        std::array<uint8_t, 64> bytes{};
        INFO_DATATYPE type{};
        size_t size = bytes.size();
        EXPECT_EQ(gentl.EventGetDataInfo(event, record.data(), record.size(), EVENT_DATA_VALUE, &type, bytes.data(),
                                         &size),
                  GC_ERR_SUCCESS);
        // Whole words only: 24 bytes give three. A payload of another size fails the check below
        // but is still returned, so callers assert the count before they index.
        std::vector<uint64_t> words(size / 8);
        std::memcpy(words.data(), bytes.data(), words.size() * 8);
        EXPECT_EQ(size, 24u);
        return words;
    }

    // Runs the stream until it delivered a few frames; answers the last delivered frame ID.
    int64_t acquire_a_few_frames()
    {
        uint32_t payload = 0;
        EXPECT_EQ(read("PayloadSizeRegister", payload), GC_ERR_SUCCESS);
        queue_buffers(3, payload);
        EXPECT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
        // A negative ID stands for no frame, so -1 remains if none arrives.
        int64_t last = -1;
        for (int i = 0; i < 3; ++i)
            last = next_frame_id(5000);
        EXPECT_EQ(execute("AcquisitionStopRegister"), GC_ERR_SUCCESS);
        // Frames can still be delivered between the third wait and the stop. They are drained
        // without waiting, since the event reports the last delivered frame and not the third.
        for (int64_t later = next_frame_id(0); later >= 0; later = next_frame_id(0))
            last = later;
        return last;
    }
};

TEST_F(TestEvent, DeliversB444WithTheTimeAndTheLastDeliveredFrameId)
{
    const EVENT_HANDLE event = register_remote_device_event();
    ASSERT_EQ(execute("TestEventGenerateRegister"), GC_ERR_SUCCESS);
    event_record record{};
    size_t size = record.size();
    // The timeout is 0, so the event must already be queued when the register write returns.
    ASSERT_EQ(gentl.EventGetData(event, record.data(), &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(id_of(event, record), "B444");
    const auto before = payload_words(event, record);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], 0xB444u);
    EXPECT_EQ(before[2], 0u) << "nothing delivered yet";

    const int64_t last_frame = acquire_a_few_frames();
    ASSERT_GT(last_frame, 0);
    ASSERT_EQ(execute("TestEventGenerateRegister"), GC_ERR_SUCCESS);
    // EventGetData takes the capacity in size and writes the record's size back, so it is set anew
    // before each call.
    size = record.size();
    ASSERT_EQ(gentl.EventGetData(event, record.data(), &size, 0), GC_ERR_SUCCESS);
    const auto after = payload_words(event, record);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], 0xB444u);
    EXPECT_GT(after[1], before[1]);
    EXPECT_EQ(after[2], static_cast<uint64_t>(last_frame));
}

TEST_F(TestEvent, WithoutARegisteredEventSucceedsAndQueuesNothing)
{
    ASSERT_EQ(execute("TestEventGenerateRegister"), GC_ERR_SUCCESS);
    // Registered only after the command: an event generated earlier must not turn up later.
    const EVENT_HANDLE event = register_remote_device_event();
    event_record record{};
    size_t size = record.size();
    EXPECT_EQ(gentl.EventGetData(event, record.data(), &size, 0), GC_ERR_TIMEOUT);
    uint8_t value = 0;
    size = sizeof value;
    // The register takes writes only; reading it is refused.
    EXPECT_EQ(gentl.GCReadPort(port, address_of("TestEventGenerateRegister"), &value, &size),
              GC_ERR_ACCESS_DENIED);
}

} // namespace
