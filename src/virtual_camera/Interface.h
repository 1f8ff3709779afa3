#pragma once
#include "gentl_producer/InterfaceImpl.h"
#include "virtual_camera/RegisteredInterface.h"

#include <memory>
#include <string>

namespace VirtualCamera {

// The GenTL interface module of one virtual interface; it works on the interface's record,
// which it keeps alive after the system drops it.
class Interface final : public GenTL::Producer::InterfaceImpl {
public:
    Interface(GenTL::Producer::ISystem& parent, std::shared_ptr<registered_interface> registered);
    ~Interface() override;

    registered_interface& registered() const noexcept { return *registered_; }

protected:
    GenTL::Expected<std::vector<GenTL::Producer::DeviceInfo>> enumerate_devices(uint64_t iTimeout) override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::IDevice>> create_device(const GenTL::Producer::DeviceInfo& info,
                                                                             GenTL::DEVICE_ACCESS_FLAGS flags) override;

private:
    const std::shared_ptr<registered_interface> registered_;
    // Values of the interface's device management features.
    std::string config_file_path_;
    std::string new_device_name_ = "Virtual Device";
    std::string new_device_serial_;
};

} // namespace VirtualCamera
