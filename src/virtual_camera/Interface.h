#pragma once
#include "gentl_producer/InterfaceImpl.h"
#include "virtual_camera/RegisteredInterface.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace VirtualCamera {

// The GenTL interface module of one virtual interface; it works on the interface's record,
// which it keeps alive after the system drops it.
class Interface final : public GenTL::Producer::InterfaceImpl {
public:
    Interface(GenTL::Producer::ISystem& parent, std::shared_ptr<registered_interface> registered);
    ~Interface() override;

    registered_interface& registered() const noexcept { return *registered_; }

    // Takes a device out of this interface: an open one is stopped and reports itself lost.
    // The caller holds the registered interface's mutex.
    void remove_device_instance(std::string_view id);

    // The actions of the device management commands (InterfaceManagementFeatures.cpp).
    GenTL::Error remove_selected_device_command();
    GenTL::Error remove_all_devices_command();
    GenTL::Error add_device_command();
    GenTL::Error load_config_file_command();
    GenTL::Error store_config_file_command();

protected:
    GenTL::Expected<std::vector<GenTL::Producer::DeviceInfo>> enumerate_devices(uint64_t iTimeout) override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::IDevice>> create_device(const GenTL::Producer::DeviceInfo& info,
                                                                             GenTL::DEVICE_ACCESS_FLAGS flags) override;
    void build_register_map(GenTL::Producer::Util::GenApiInterfaceBuilder& builder) override;

private:
    const std::shared_ptr<registered_interface> registered_;
    // Values of the interface's device management features; written by register writes while
    // commands read them on other threads.
    mutable std::mutex text_mutex_;
    std::string config_file_path_;
    std::string new_device_name_ = "Virtual Device";
    std::string new_device_serial_;
};

} // namespace VirtualCamera
