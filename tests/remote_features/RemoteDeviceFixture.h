#pragma once
#include "BuiltProducer.h"
#include "OpenedDevice.h"

#include <gentl_consumer/GenApiDevice.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The first virtual device of the loaded producer, opened with its remote port and its stream.
class RemoteDevice : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The address of a register of the remote device, from the register table.
    static uint64_t address_of(std::string_view register_name);

    template <typename T>
    GenTL::GC_ERROR write(std::string_view register_name, T value)
    {
        size_t size = sizeof value;
        return gentl.GCWritePort(port, address_of(register_name), &value, &size);
    }
    template <typename T>
    GenTL::GC_ERROR read(std::string_view register_name, T& value)
    {
        size_t size = sizeof value;
        return gentl.GCReadPort(port, address_of(register_name), &value, &size);
    }
    // A command register: any value runs the action.
    GenTL::GC_ERROR execute(std::string_view register_name) { return write<uint8_t>(register_name, 0); }

    // The remote device's features through Aravis.
    GenTL::Consumer::GenApiDevice& features();
    // ResultingFrameRate as its inputs read through the port give it: the least of AcquisitionFrameRate,
    // 10^6 / ExposureTime and, with the limit On, DeviceLinkThroughputLimit / PayloadSize.
    double frame_rate_of_inputs();
    float resulting_frame_rate();

    // Announces and queues `count` buffers of `size` bytes and registers the new-buffer event.
    void queue_buffers(std::size_t count, std::size_t size);
    // The frame id of the next delivered buffer, which is queued again; -1 when none comes in time.
    int64_t next_frame_id(uint32_t timeout_ms);
    uint64_t stream_count(GenTL::STREAM_INFO_CMD command);
    // One value of a delivered buffer's info.
    template <typename T>
    T info(GenTL::BUFFER_HANDLE buffer, GenTL::BUFFER_INFO_CMD command)
    {
        return GenTL::Testing::buffer_info<T>(gentl, stream, buffer, command);
    }
    std::vector<std::string> device_ids();
    // Closes the device and opens it again by its ID from a fresh device list, with its port but no stream: after a
    // load has replaced its record, the device as the load made it.
    void reopen_device();

    GenTL::Testing::BuiltProducer gentl;
    GenTL::TL_HANDLE system = nullptr;
    GenTL::IF_HANDLE interface = nullptr;
    GenTL::DEV_HANDLE device = nullptr;
    GenTL::PORT_HANDLE port = nullptr;
    GenTL::DS_HANDLE stream = nullptr;
    GenTL::EVENT_HANDLE new_buffer = nullptr;
    std::string device_id;

private:
    std::unique_ptr<GenTL::Consumer::GenApiDevice> features_;
};

// The remote device with a scratch folder for its image files, made for the test and removed after it.
class RemoteDeviceWithFolder : public RemoteDevice {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder;
};
