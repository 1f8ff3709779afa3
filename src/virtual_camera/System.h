#pragma once
#include "gentl_producer/SystemImpl.h"
#include "virtual_camera/EnumerationTarget.h"
#include "virtual_camera/RegisteredInterface.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VirtualCamera {

class Interface;
struct config_document;

// The virtual transport layer. Its interfaces come from the configuration file named by
// HCY_CONFIG_FILE_VARIABLE or else from the registry; the registry exports change them later.
class System final : public GenTL::Producer::SystemImpl, public enumeration_target {
public:
    // Both run under the core mutex (TLOpen). From the registry:
    System();
    // From a configuration file: one Custom interface with the file's devices, none when the file could
    // not be read (the reader logged why).
    explicit System(const std::optional<config_document>& config_file);
    ~System() override;

    void add_interface(std::string id, std::string display_name, std::string tl_type, bool only_if_empty) override;
    void add_device_record(const registry_device_entry& entry) override;
    void reset_enumeration() override;
    uint64_t registry_generation() const override { return registry_generation_; }

    // The open virtual interface with exactly this identifier, or nothing. Takes no lock of this class.
    std::shared_ptr<Interface> find_open_virtual_interface(std::string_view id) const;

protected:
    GenTL::Expected<std::vector<GenTL::Producer::InterfaceInfo>> enumerate_interfaces(uint64_t iTimeout) override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::IInterface>>
    create_interface(const GenTL::Producer::InterfaceInfo& info) override;

private:
    // Adds one interface and fires the interface-list-changed event; nothing when only_if_empty
    // finds interfaces.
    std::shared_ptr<registered_interface> add_interface_and_notify(std::string id, std::string display_name,
                                                                   const std::string& tl_type, bool only_if_empty);
    void load_registry();

    mutable std::mutex mutex_; // guards the three fields below; taken before an interface's mutex
    std::vector<std::shared_ptr<registered_interface>> interfaces_;
    bool test_mode_ = false;
    uint32_t interface_counter_ = 0; // interfaces ever added; never reset
    uint64_t registry_generation_ = 0; // set once, by the constructor
};

} // namespace VirtualCamera
