#pragma once
#include "gentl_producer/DeviceInfo.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"
#include "gentl_producer/IdIndex.h"
#include "gentl_producer/InterfaceInfo.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/ObjectTracker.h"
#include "gentl_producer/OpenChildren.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GenTL::Producer {

// The generic interface module. A derived interface says which devices exist and makes their
// objects; this class keeps the device list of the last enumeration and the open devices. Its
// mutex is never held while a hook, the handle map or a device's close runs.
// The interface is its own port and event source.
class InterfaceImpl : public IInterface,
                      public VirtualPortImpl,
                      public EventSourceImpl,
                      public Util::TrackedObject,
                      public std::enable_shared_from_this<InterfaceImpl> {
public:
    // The producer's identity, copied at construction: the system may go first.
    struct ProducerIdentity {
        std::string tl_type;
        std::string version;
        std::string vendor;
        std::string model;
        std::string display_name;
    };

    ~InterfaceImpl() override;

    Error GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error GetNumDevices(uint32_t* piNumDevices) override;
    Error GetDeviceID(uint32_t iIndex, char* sIDeviceID, size_t* piSize) override;
    Error UpdateDeviceList(bool8_t* pbChanged, uint64_t iTimeout) override;
    Error GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                        size_t* piSize) override;
    Error OpenDevice(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice) override;
    Error GetParentTL(TL_HANDLE* phSystem) override;
    std::string GetID() override;
    ISystem& GetParent() override;
    void CloseAllDevices() override;
    Error OnDeviceClosed(IDevice& device) override;
    std::shared_ptr<IInterface> shared_interface() override { return weak_from_this().lock(); }

    // A copy of the device record the DeviceSelector points at; nothing when it points past the list.
    std::optional<DeviceInfo> selected_device() const;
    void select_device(uint32_t index);
    // Tells a registered EVENT_MODULE event that the derived interface changed its device set.
    void fire_device_list_changed();
    // The open device with exactly this ID, or nothing.
    std::shared_ptr<IDevice> find_open_device(std::string_view id) const;

    const InterfaceInfo& info() const noexcept { return info_; }

protected:
    InterfaceImpl(ISystem& parent, InterfaceInfo info);

    // The complete current device list, IDs unique, in the order the consumer shall see it.
    virtual Expected<std::vector<DeviceInfo>> enumerate_devices(uint64_t iTimeout) = 0;
    // A new device object for a listed record that is not open.
    virtual Expected<std::shared_ptr<IDevice>> create_device(const DeviceInfo& info, DEVICE_ACCESS_FLAGS flags) = 0;

    Util::XmlIdentity xml_identity() override;
    // The interface's features (InterfaceFeatures.cpp).
    void build_register_map(Util::GenApiInterfaceBuilder& builder) override;

    // A copy of the device list, for the features.
    std::vector<DeviceInfo> device_list() const;

    const ProducerIdentity& producer_identity() const noexcept { return producer_; }

private:
    // A copy of the first listed record with exactly this ID.
    std::optional<DeviceInfo> listed_device(std::string_view id) const;
    bool is_listed(std::string_view id) const;
    // The first listed record with exactly this ID, or null; the caller holds mutex_.
    const DeviceInfo* find_listed_locked(std::string_view id) const;
    // A string register's getter that asks this interface about the selected device.
    Util::StringGetter build_device_string_query(DEVICE_INFO_CMD cmd);
    void build_gev_features(Util::GenApiInterfaceBuilder& builder, const std::string& device_available);
    // Removes the device's handle and closes what it has open before the device is dropped.
    static void close_device(IDevice& device);

    // Owns the system while this interface lives; the system closes its interfaces before it
    // lets go of them, which ends the cycle.
    const std::shared_ptr<ISystem> parent_owner_;
    const InterfaceInfo info_;
    const ProducerIdentity producer_;
    ISystem& parent_;
    mutable std::mutex mutex_; // guards the device list, its index and the selector
    std::vector<DeviceInfo> devices_;
    IdIndex device_positions_; // of devices_, by device ID
    std::atomic<uint32_t> device_selector_{0}; // index into the device list, checked at every use
    std::atomic<uint32_t> subnet_selector_{0};
    std::atomic<uint32_t> gateway_selector_{0};
    OpenChildren<IDevice> open_devices_;
    event_ptr<GenApiEvent> module_event_;
};

} // namespace GenTL::Producer
