#pragma once

#include "RemoteDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The remote device with a way to take single frames of a chosen format.
class GrabbedFrames : public RemoteDevice {
protected:
    // The first frame of a run of its own in the given format; the run's other buffers go back to the input queue.
    std::vector<uint8_t> grab(const std::string& pixel_format)
    {
        using namespace GenTL;
        EXPECT_EQ(features().set("PixelFormat", pixel_format), std::nullopt);
        EXPECT_EQ(features().execute("AcquisitionStart"), std::nullopt);
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        const bool delivered = gentl.EventGetData(new_buffer, &data, &size, 5000) == GC_ERR_SUCCESS;
        EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
        std::vector<uint8_t> bytes;
        if (delivered) {
            const auto* base = info<const uint8_t*>(data.BufferHandle, BUFFER_INFO_BASE);
            const auto filled = info<size_t>(data.BufferHandle, BUFFER_INFO_SIZE_FILLED);
            bytes.assign(base, base + filled);
        } else {
            ADD_FAILURE() << "no frame in " << pixel_format;
        }
        EXPECT_EQ(gentl.EventFlush(new_buffer), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
        return bytes;
    }
};
