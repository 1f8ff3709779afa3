/*
 * Keeps the device list of the latest enumeration together with an index by ID, and the device
 * objects opened from it. UpdateDeviceList fetches a new list from the derived class without the
 * lock, then swaps list and index in under mutex_. Queries by ID go through find_listed_locked,
 * while opening works on a copied record so that creating the device runs unlocked. Every way of
 * closing a device ends in close_device, which removes its handle before closing its streams.
 */
#include "gentl_producer/InterfaceImpl.h"

#include "gentl_producer/HandleMap.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/ListChangedEvent.h"
#include "gentl_producer/ModuleReference.h"

namespace GenTL::Producer {

namespace {

// The values are matched by position to ProducerIdentity's fields. All five are strings, so a
// swapped pair would still compile.
InterfaceImpl::ProducerIdentity copy_identity(const SystemIdentity& identity)
{
    return {std::string(identity.tl_type), std::string(identity.version), std::string(identity.vendor),
            std::string(identity.model), std::string(identity.display_name)};
}

// The order differs from copy_identity: vendor and model come before the transport layer type and
// version.
PortInfo interface_port_info(const SystemIdentity& producer)
{
    return {std::string(producer.vendor), std::string(producer.model), std::string(producer.tl_type),
            std::string(producer.version), "InterfacePort", ModuleType::TLInterface};
}

// Converts to IHandleTarget before the pointer becomes void*, because with several base classes
// the address can depend on the type. The pointer given to the handle map for removal must be
// formed this way.
void* handle_of(IDevice& device)
{
    return static_cast<IHandleTarget*>(&device);
}

} // namespace

// Bases are initialised before members, so VirtualPortImpl still reads info.id before info is
// moved into info_.
InterfaceImpl::InterfaceImpl(ISystem& parent, InterfaceInfo info)
    : VirtualPortImpl(info.id, interface_port_info(parent.GetIdentity()),
                      module_reference_xml(genicam_gen::reference_module::interface_module), interface_register_start),
      TrackedObject("InterfaceImpl"),
      parent_owner_(parent.shared_system()),
      info_(std::move(info)),
      producer_(copy_identity(parent.GetIdentity())),
      parent_(parent),
      module_event_(*this, EVENT_MODULE, [] { return std::make_shared<GenApiEvent>(EVENT_MODULE); })
{
}

// Closes devices that are still open while the members are intact. In a destructor the call
// resolves to this class's CloseAllDevices, even if a derived class overrides it.
InterfaceImpl::~InterfaceImpl()
{
    CloseAllDevices();
}

Error InterfaceImpl::GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return get_interface_info(info_, iInfoCmd, piType, pBuffer, piSize);
}

Error InterfaceImpl::GetNumDevices(uint32_t* piNumDevices)
{
    if (piNumDevices == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumDevices == nullptr");
    std::lock_guard lock(mutex_);
    *piNumDevices = static_cast<uint32_t>(devices_.size());
    return {};
}

// Indexes the list as the last update left it: with two devices, 0 and 1 are valid and 2 gives
// GC_ERR_INVALID_INDEX. The ID is copied under the lock and written to the consumer's buffer after
// it is released.
Error InterfaceImpl::GetDeviceID(uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    std::string id;
    {
        std::lock_guard lock(mutex_);
        if (iIndex >= devices_.size())
            return Error(GC_ERR_INVALID_INDEX, "iIndex >= numDevices");
        id = devices_[iIndex].id;
    }
    return write_string_value(sIDeviceID, piSize, id);
}

// Neither fires the list-changed event nor touches the selector. If the list shrinks from three
// devices to one while the selector is 2, selected_device returns nothing until another index is
// chosen.
Error InterfaceImpl::UpdateDeviceList(bool8_t* pbChanged, uint64_t iTimeout)
{
    // Runs without mutex_, so other calls can still use the old list meanwhile. On failure that
    // list stays in place.
    Expected<std::vector<DeviceInfo>> enumerated = enumerate_devices(iTimeout);
    if (!enumerated)
        return std::move(enumerated).error();
    // The old records and their index go after the lock is released.
    std::vector<DeviceInfo> replaced;
    IdIndex replaced_positions;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // Compares element by element, so the same devices in a different order count as a change.
        changed = *enumerated != devices_;
        if (changed) {
            // Built first, so that a failure changes nothing; moving the list keeps its records in place.
            IdIndex positions(*enumerated, &DeviceInfo::id);
            replaced = std::exchange(devices_, std::move(enumerated).value());
            // Must be replaced under the same lock as the list: find_listed_locked uses the
            // index's positions as subscripts without a range check.
            replaced_positions = std::exchange(device_positions_, std::move(positions));
        }
    }
    if (pbChanged != nullptr)
        *pbChanged = changed;
    return {};
}

Error InterfaceImpl::GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
    if (sDeviceID == nullptr)
        return Error(GC_ERR_INVALID_ID, "sDeviceID == nullptr");
    // An open device knows how it was opened; it answers without the list's lock.
    if (iInfoCmd == DEVICE_INFO_ACCESS_STATUS) {
        // The shared pointer keeps the device alive during the call below. An open device that is
        // no longer listed does not answer here; the lookup further down then reports its ID as
        // unknown.
        const std::shared_ptr<IDevice> open_device = open_devices_.find(sDeviceID);
        if (open_device != nullptr && is_listed(sDeviceID))
            return open_device->GetInfo(iInfoCmd, piType, pBuffer, piSize);
    }
    // The listed record answers in place: consumers ask each device's info one item at a time.
    std::lock_guard lock(mutex_);
    const DeviceInfo* record = find_listed_locked(sDeviceID);
    if (record == nullptr)
        return Error(GC_ERR_INVALID_ID, "Unknown sDeviceID");
    return get_device_info(*record, iInfoCmd, piType, pBuffer, piSize);
}

Error InterfaceImpl::OpenDevice(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice)
{
    if (sDeviceID == nullptr)
        return Error(GC_ERR_INVALID_ID, "sDeviceID == nullptr");
    if (phDevice == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phDevice == nullptr");
    // A copy, because create_device runs without mutex_ and an update could replace the list
    // meanwhile. The handle is written to phDevice only on success.
    const std::optional<DeviceInfo> record = listed_device(sDeviceID);
    if (!record)
        return Error(GC_ERR_INVALID_ID, "Unknown sDeviceID");
    Expected<void*> opened = open_devices_.open(
        record->id, Error(GC_ERR_RESOURCE_IN_USE, "Device already opened"),
        [&] { return create_device(*record, iOpenFlags); }, [](IDevice& device) { close_device(device); });
    if (!opened)
        return std::move(opened).error();
    *phDevice = *opened;
    return {};
}

Error InterfaceImpl::GetParentTL(TL_HANDLE* phSystem)
{
    if (phSystem == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phSystem == nullptr");
    *phSystem = static_cast<IHandleTarget*>(&parent_);
    return {};
}

std::string InterfaceImpl::GetID()
{
    return info_.id;
}

ISystem& InterfaceImpl::GetParent()
{
    return parent_;
}

void InterfaceImpl::CloseAllDevices()
{
    // The entries are taken out of open_devices_ before any is closed, and the taken set lives
    // until the loop ends.
    for (auto& [id, device] : open_devices_.take_all()) {
        if (device != nullptr)
            close_device(*device);
    }
}

Error InterfaceImpl::OnDeviceClosed(IDevice& device)
{
    // Dropped only after it let go of its parts.
    const std::shared_ptr<IDevice> closed = open_devices_.take(device.GetID(), &device);
    close_device(device);
    return {};
}

std::optional<DeviceInfo> InterfaceImpl::selected_device() const
{
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the read, so the list cannot shrink in between.
    if (device_selector_ >= devices_.size())
        return std::nullopt;
    return devices_[device_selector_];
}

// Accepts any index, even one past the list; selected_device does the range check.
void InterfaceImpl::select_device(uint32_t index)
{
    std::lock_guard lock(mutex_);
    device_selector_ = index;
}

// Sends event ID 0x3001, whose payload is the bytes 0x01 and 0x30.
void InterfaceImpl::fire_device_list_changed()
{
    fire_list_changed(module_event_, device_list_changed_event_id);
}

std::shared_ptr<IDevice> InterfaceImpl::find_open_device(std::string_view id) const
{
    return open_devices_.find(id);
}

Util::XmlIdentity InterfaceImpl::xml_identity()
{
    return {producer_.vendor, producer_.model, producer_.display_name};
}

std::vector<DeviceInfo> InterfaceImpl::device_list() const
{
    std::lock_guard lock(mutex_);
    return devices_;
}

std::optional<DeviceInfo> InterfaceImpl::listed_device(std::string_view id) const
{
    std::lock_guard lock(mutex_);
    const DeviceInfo* record = find_listed_locked(id);
    if (record == nullptr)
        return std::nullopt;
    return *record;
}

bool InterfaceImpl::is_listed(std::string_view id) const
{
    std::lock_guard lock(mutex_);
    return find_listed_locked(id) != nullptr;
}

// The pointer leads into devices_ and is valid only while the caller keeps mutex_ locked, as the
// next update may replace the records.
const DeviceInfo* InterfaceImpl::find_listed_locked(std::string_view id) const
{
    const std::optional<std::size_t> position = device_positions_.first(id);
    return position ? &devices_[*position] : nullptr;
}

// The handle goes first, so the handle map no longer leads to the device while its streams are
// being closed.
void InterfaceImpl::close_device(IDevice& device)
{
    get_handle_map()->remove(handle_of(device));
    device.CloseAllDataStreams();
}

} // namespace GenTL::Producer
