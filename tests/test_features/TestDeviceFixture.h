#pragma once
#include "RemoteDeviceFixture.h"

#include <cstdint>
#include <string>
#include <string_view>

// The first device of the loaded producer as a test device: the registry is switched to test mode before the
// system opens, unless the derived fixture says otherwise.
class TestDevice : public RemoteDevice {
protected:
    explicit TestDevice(bool test_mode = true) : test_mode_(test_mode) {}
    void SetUp() override;

    // The address of a test register, from the declaration order of the test registers.
    static uint64_t test_address_of(std::string_view register_name);

    template <typename T>
    GenTL::GC_ERROR test_write(std::string_view register_name, T value)
    {
        return access_test_register(register_name, &value, sizeof value, true);
    }
    template <typename T>
    GenTL::GC_ERROR test_read(std::string_view register_name, T& value)
    {
        return access_test_register(register_name, &value, sizeof value, false);
    }
    GenTL::GC_ERROR access_test_register(std::string_view register_name, void* bytes, size_t size, bool write);
    // The calling thread's last error text.
    std::string last_error_text() const { return gentl.last_error().text; }

    GenTL::Consumer::PortFunctions port_functions() const;
    GenTL::EVENT_HANDLE register_remote_device_event();

private:
    const bool test_mode_;
};

// The same device without test mode.
class OrdinaryDevice : public TestDevice {
protected:
    OrdinaryDevice() : TestDevice(false) {}
};
