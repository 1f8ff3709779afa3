#pragma once
#include "gentl_producer/DeviceImpl.h"
#include "gentl_producer/InterfaceImpl.h"
#include "gentl_producer/SystemImpl.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Fixture hooks for the generic modules: a system, interfaces and devices whose enumerations and
// creations the tests set, and a device that embeds its stream and remote port in its own
// allocation the way the virtual camera does. Linking this also defines create_system_factory.
namespace ModulesTest {

using namespace GenTL;
using namespace GenTL::Producer;

// What the hooks answer; tests change it between calls.
struct FixtureWorld {
    std::vector<InterfaceInfo> interfaces;
    std::optional<Error> enumerate_interfaces_error;
    std::map<std::string, std::vector<DeviceInfo>> devices; // per interface ID
    std::optional<Error> enumerate_devices_error;
    std::optional<Error> create_device_error;
    std::vector<std::string> stream_ids = {"stream0"}; // per device; prefixed with the device ID
    std::optional<Error> create_stream_error;

    // Run inside a device's DEVICE_INFO_USER_DEFINED_NAME query and an interface's enumeration,
    // before the module reads its parent: a test can hold a call there while another thread closes.
    std::function<void()> device_call_hook;
    std::function<void()> interface_call_hook;

    std::atomic<int> streams_closed{0};
    std::atomic<int> devices_alive{0};
};

FixtureWorld& world();

// The default world: interfaces "if0" (GEV) and "if1" (U3V); "if0" lists devices "dev0" and "dev1".
void reset_world();

InterfaceInfo make_interface(const std::string& id, const std::string& tl_type);
DeviceInfo make_device(const std::string& id);

// The device module behind a device handle, to drive what only the derived device can.
DeviceImpl& device_behind(DEV_HANDLE hDevice);
SystemImpl& system_behind(TL_HANDLE hTL);
InterfaceImpl& interface_behind(IF_HANDLE hIface);

} // namespace ModulesTest
