#pragma once
#include <gentl_consumer/ProducerModule.h>

#include <gtest/gtest.h>

#include <string>

namespace GenTL::Testing {

// The producer's first device, opened as a consumer opens it: the library initialised, the first interface of a
// fresh list, and the first device of its fresh list with its remote port and its first stream.
struct OpenedDevice {
    TL_HANDLE system = nullptr;
    IF_HANDLE interface = nullptr;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE port = nullptr;
    DS_HANDLE stream = nullptr;
    std::string device_id;
};

// A failed step is a fatal failure of the test, which the caller sees through HasFatalFailure().
void open_first_device(const Consumer::ProducerModule& gentl, OpenedDevice& opened);

// One value of a delivered buffer's info.
template <typename T>
T buffer_info(const Consumer::ProducerModule& gentl, DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD command)
{
    T value{};
    INFO_DATATYPE type{};
    size_t size = sizeof value;
    EXPECT_EQ(gentl.DSGetBufferInfo(stream, buffer, command, &type, &value, &size), GC_ERR_SUCCESS);
    return value;
}

} // namespace GenTL::Testing
