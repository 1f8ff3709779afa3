/*
 * Resets a device while it acquires and follows what the consumer sees: one error event, refused
 * writes, readable registers, no new frames and the device listed again.
 */
#include "RemoteDeviceFixture.h"

#include <cstring>

using namespace GenTL;

namespace {

using DeviceResetFeature = RemoteDevice;

// Receives the event's data: the code in the first four bytes, then the text.
struct error_event_data {
    int32_t code;
    char text[256];
};

TEST_F(DeviceResetFeature, ReportsTheDeviceLostOnceRefusesWritesAndListsTheDeviceAgain)
{
    EVENT_HANDLE errors = nullptr;
    // Registered before the reset, so that the event is not missed.
    ASSERT_EQ(gentl.GCRegisterEvent(device, EVENT_ERROR, &errors), GC_ERR_SUCCESS);
    queue_buffers(3, 640 * 480 * 3);
    ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);

    ASSERT_EQ(features().execute("DeviceReset"), std::nullopt);

    error_event_data data{};
    size_t size = sizeof data;
    ASSERT_EQ(gentl.EventGetData(errors, &data, &size, 1000), GC_ERR_SUCCESS);
    EXPECT_EQ(data.code, GC_ERR_CUSTOM_ID);
    EXPECT_STREQ(data.text, "Device lost");
    // The call before may have changed the size, so it is set again.
    size = sizeof data;
    EXPECT_EQ(gentl.EventGetData(errors, &data, &size, 200), GC_ERR_TIMEOUT);

    EXPECT_EQ(write<uint32_t>("WidthRegister", 640), GC_ERR_CUSTOM_ID);
    EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_CUSTOM_ID);
    uint32_t width = 0;
    EXPECT_EQ(read("WidthRegister", width), GC_ERR_SUCCESS);
    // The acquisition stopped with the reset.
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(300), -1);

    const auto ids = device_ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), device_id);
}

} // namespace
