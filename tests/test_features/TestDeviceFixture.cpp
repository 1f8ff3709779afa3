/*
 * Finds a test register's address from its position in test_registers and reads or writes it there
 * through the port functions of the loaded producer.
 */
#include "TestDeviceFixture.h"

#include "TestRegisters.h"

#include <algorithm>

using namespace GenTL;

void TestDevice::SetUp()
{
    if (test_mode_)
        gentl.DoResetForTests();
    RemoteDevice::SetUp();
}

uint64_t TestDevice::test_address_of(std::string_view register_name)
{
    const auto row = std::find_if(test_registers.begin(), test_registers.end(),
                                  [register_name](const test_register_row& r) { return r.name == register_name; });
    // EXPECT_NE does not return, so an unknown name fails the test but still yields index 28, the
    // address just past the last test register.
    EXPECT_NE(row, test_registers.end()) << register_name;
    return test_register_address(static_cast<std::size_t>(row - test_registers.begin()));
}

GC_ERROR TestDevice::access_test_register(std::string_view register_name, void* bytes, size_t size, bool write)
{
    const uint64_t address = test_address_of(register_name);
    // size is this function's own copy, so the byte count that the port writes back does not reach
    // the caller.
    return write ? gentl.GCWritePort(port, address, bytes, &size) : gentl.GCReadPort(port, address, bytes, &size);
}

Consumer::PortFunctions TestDevice::port_functions() const
{
    return {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort};
}

EVENT_HANDLE TestDevice::register_remote_device_event()
{
    EVENT_HANDLE event = nullptr;
    EXPECT_EQ(gentl.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &event), GC_ERR_SUCCESS);
    return event;
}
