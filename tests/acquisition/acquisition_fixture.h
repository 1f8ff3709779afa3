#pragma once
#include "virtual_camera/DataStream.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/ModuleInterfaces.h"

#include <GenTL/GenTL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One virtual device opened through the C API in this process, with its stream, and the stream object behind
// the handle for what the remote device's features will do later (size, format, start and stop of the thread).
class Acquisition : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string string_info(GenTL::DEVICE_INFO_CMD cmd);
    // Width x height in the given format at the given rate; the pattern drawn straight in that format.
    void configure(int32_t width, int32_t height, uint32_t pfnc, float rate, bool transform = false);
    std::vector<GenTL::BUFFER_HANDLE> announce_and_queue(size_t count, size_t size);
    // The next delivered buffer, or null after the timeout.
    GenTL::BUFFER_HANDLE next_buffer(uint64_t timeout_ms);
    uint64_t stream_info(GenTL::STREAM_INFO_CMD cmd);
    template <typename T>
    T buffer_info(GenTL::BUFFER_HANDLE buffer, GenTL::BUFFER_INFO_CMD cmd)
    {
        T value{};
        size_t size = sizeof value;
        GenTL::INFO_DATATYPE type{};
        EXPECT_EQ(GenTL::DSGetBufferInfo(ds, buffer, cmd, &type, &value, &size), GenTL::GC_ERR_SUCCESS);
        return value;
    }

    GenTL::TL_HANDLE tl = nullptr;
    GenTL::IF_HANDLE iface = nullptr;
    GenTL::DEV_HANDLE dev = nullptr;
    GenTL::DS_HANDLE ds = nullptr;
    GenTL::EVENT_HANDLE new_buffer = nullptr;
    std::string device_id;
    std::string stream_id;
    VirtualCamera::DataStream* stream = nullptr;
};
