#pragma once
#include "virtual_camera/AsyncTestCommand.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/RemoteDevicePortImpl.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace VirtualCamera {

class DataStream;
class Device;

// DeviceUserID: at most 16 characters and a NUL, read and written whole, so that no reader sees half a name.
class device_user_id {
public:
    static constexpr std::size_t max_length = 16;

    // The name and zero bytes after it, `size` bytes in all.
    void read(char* buffer, std::size_t size) const;
    // Up to the first zero byte, and never over the terminator.
    void write(const char* buffer, std::size_t size);

private:
    mutable std::mutex mutex_;
    std::array<char, max_length + 1> name_{"Virtual Camera"};
};

// The remote device: the camera's own features, declared into the port's register map on first use. Feature
// values that a user set does not keep live here; everything else is the device record's. Once the device is
// reset or removed every write is refused.
class RemoteDevicePort final : public GenTL::Producer::RemoteDevicePortImpl {
public:
    RemoteDevicePort(Device& device, DataStream* stream, const std::shared_ptr<registered_device>& state);
    ~RemoteDevicePort() override;

    GenTL::Error Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) override;

    // Feature values that live in the port and start afresh with every opened device; port accesses come from
    // any consumer thread.
    std::atomic<uint32_t> TLParamsLocked{0};
    device_user_id DeviceUserID;
    std::atomic<uint32_t> ChunkSelector{14};  // Timestamp
    std::atomic<uint32_t> UserSetSelector{0}; // Default
    // Test state: port accesses come from any consumer thread.
    std::atomic<bool> test_reads_fail{true};
    std::atomic<bool> test_bool_a{false};
    std::atomic<int64_t> test_counter{0};
    std::atomic<bool> async_command_busy{false};
    async_test_command async_command{async_command_busy};
    std::mutex test_register9_mutex;
    std::array<uint8_t, 9> test_register9{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01};

protected:
    GenTL::Producer::Util::XmlIdentity xml_identity() override;
    void build_register_map(GenTL::Producer::Util::GenApiInterfaceBuilder& builder) override;

private:
    Device* const device_;
    DataStream* const stream_;
    std::shared_ptr<registered_device> state_;
};

} // namespace VirtualCamera
