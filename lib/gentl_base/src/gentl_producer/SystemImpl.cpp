/*
 * Keeps two separate sets: the records of the last enumeration and the interfaces now open, each
 * under its own mutex. UpdateInterfaceList fills the first, and OpenInterface turns one of its
 * records into an object with a handle, so an ID can be opened only after an update has listed it.
 * Closing, singly or all at once, takes entries out of the second set and drops the references
 * after the lock is released. Updating the list does not touch open interfaces, even when their
 * record disappears.
 */
#include "gentl_producer/SystemImpl.h"

#include "gentl_producer/HandleMap.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/ListChangedEvent.h"
#include "gentl_producer/ModuleReference.h"

#include <algorithm>

namespace GenTL::Producer {

namespace {

PortInfo system_port_info(const TransportLayerInfo& info)
{
    return {info.vendor, info.model, info.tl_type, info.version, "TLPort", ModuleType::TLSystem};
}

} // namespace

// The bases are built from the parameter because the members do not exist yet. Only a reference to
// info is kept, so the caller's object must outlive the system.
SystemImpl::SystemImpl(const TransportLayerInfo& info)
    : VirtualPortImpl(make_tl_id(info), system_port_info(info),
                      module_reference_xml(genicam_gen::reference_module::system), system_register_start),
      TrackedObject("SystemImpl"),
      module_event_(*this, EVENT_MODULE, [] { return std::make_shared<GenApiEvent>(EVENT_MODULE); }),
      info_(info)
{
}

// Open interfaces are closed while the mutexes, the maps and the port base still exist.
SystemImpl::~SystemImpl()
{
    CloseAllInterfaces();
}

Error SystemImpl::GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return get_tl_info(info_, iInfoCmd, piType, pBuffer, piSize);
}

Error SystemImpl::GetNumInterfaces(uint32_t* piNumIfaces)
{
    if (piNumIfaces == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumIfaces == nullptr");
    // The count may be outdated as soon as the lock is released, which is why GetInterfaceID
    // checks its index again.
    std::lock_guard lock(interface_list_mutex_);
    *piNumIfaces = static_cast<uint32_t>(interfaces_.size());
    return {};
}

Error SystemImpl::GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize)
{
    std::lock_guard lock(interface_list_mutex_);
    if (iIndex >= interfaces_.size())
        return Error(GC_ERR_INVALID_INDEX, "iIndex >= numIfaces");
    return write_string_value(sID, piSize, interfaces_[iIndex].id);
}

Error SystemImpl::GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
    if (sIfaceID == nullptr)
        return Error(GC_ERR_INVALID_ID, "sIfaceID == nullptr");
    std::lock_guard lock(interface_list_mutex_);
    const InterfaceInfo* listed = find_listed(sIfaceID);
    if (listed == nullptr)
        return Error(GC_ERR_INVALID_ID, "Unknown sIfaceID");
    return get_interface_info(*listed, iInfoCmd, piType, pBuffer, piSize);
}

Error SystemImpl::OpenInterface(const char* sIfaceID, IF_HANDLE* phIface)
{
    if (sIfaceID == nullptr)
        return Error(GC_ERR_INVALID_ID, "sIfaceID == nullptr");
    if (phIface == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phInterface == nullptr");
    // Both mutexes are taken together, without a deadlock over their order. The first keeps the
    // listed record in place, the second makes the check for an open interface and the later
    // insertion one step.
    std::scoped_lock lock(interface_list_mutex_, open_interfaces_mutex_);
    // An open that found this system before its close must not leave an interface nothing can reach.
    if (interfaces_closed_)
        return Error(GC_ERR_ABORT, "The system was closed");
    const InterfaceInfo* listed = find_listed(sIfaceID);
    if (listed == nullptr)
        return Error(GC_ERR_INVALID_ID, "Unknown sIfaceID");
    if (open_interfaces_.contains(listed->id))
        return Error(GC_ERR_RESOURCE_IN_USE, "Interface already opened");
    Expected<std::shared_ptr<IInterface>> created = create_interface(*listed);
    if (!created)
        return std::move(created).error();
    std::shared_ptr<IInterface> iface = std::move(created).value();
    if (iface == nullptr)
        return Error(GC_ERR_ERROR, "Internal Error: interface == nullptr");
    // Done before the handle and the map entry are made, so a failure leaves neither behind and
    // the same ID can be tried again.
    if (Error updated = iface->UpdateDeviceList(nullptr, 0); updated.failed())
        return updated;
    *phIface = get_handle_map()->add(listed->id, iface);
    // The reference is moved only here, after the handle map has been given it.
    open_interfaces_.emplace(listed->id, std::move(iface));
    return {};
}

Error SystemImpl::UpdateInterfaceList(bool8_t* pbChanged, uint64_t iTimeout)
{
    // Enumeration may take up to its timeout, so it runs before the lock and readers keep the old
    // list meanwhile. On failure that list stays as it was.
    Expected<std::vector<InterfaceInfo>> enumerated = enumerate_interfaces(iTimeout);
    if (!enumerated)
        return std::move(enumerated).error();
    std::vector<InterfaceInfo> replaced; // the old records go after the lock is released
    bool changed = false;
    {
        std::lock_guard lock(interface_list_mutex_);
        // Vectors compare element by element, so the same interfaces in another order count as a
        // change.
        changed = *enumerated != interfaces_;
        if (changed) {
            replaced = std::exchange(interfaces_, std::move(enumerated).value());
        }
    }
    if (pbChanged != nullptr)
        *pbChanged = changed;
    return {};
}

void SystemImpl::CloseAllInterfaces()
{
    OpenInterfaces closing;
    {
        std::lock_guard lock(open_interfaces_mutex_);
        // Setting the flag and emptying the map under one lock leaves no gap: an open either
        // finished before and is closed below, or sees the flag and fails.
        interfaces_closed_ = true;
        closing.swap(open_interfaces_);
    }
    // The interfaces are closed and dropped with no lock held, so that closing them may reach
    // back into this system.
    const std::shared_ptr<HandleMap> handles = get_handle_map();
    for (auto& [id, iface] : closing) {
        // The handle goes first, so that it no longer leads to an interface whose devices are
        // being closed.
        handles->remove(static_cast<IHandleTarget*>(iface.get()));
        iface->CloseAllDevices();
    }
}

// May release the last reference to iface on return, so a caller without its own must not use it
// afterwards. During CloseAllInterfaces the map is already empty, and only the handle removal
// applies.
Error SystemImpl::OnInterfaceClosed(IInterface& iface)
{
    get_handle_map()->remove(static_cast<IHandleTarget*>(&iface));
    const std::string id = iface.GetID();
    std::shared_ptr<IInterface> closed; // dropped after the lock is released
    {
        std::lock_guard lock(open_interfaces_mutex_);
        const auto entry = open_interfaces_.find(id);
        // A newer interface opened under the same ID stays open.
        if (entry != open_interfaces_.end() && entry->second.get() == &iface) {
            closed = std::move(entry->second);
            open_interfaces_.erase(entry);
        }
    }
    return {};
}

SystemIdentity SystemImpl::GetIdentity()
{
    return {info_.tl_type, info_.version, info_.vendor, info_.model, info_.display_name};
}

// The returned reference keeps the interface alive even if it is closed right after the lock is
// released. The map's transparent comparison lets a string_view be looked up without building a
// string.
std::shared_ptr<IInterface> SystemImpl::find_open_interface(std::string_view id) const
{
    std::lock_guard lock(open_interfaces_mutex_);
    const auto entry = open_interfaces_.find(id);
    return entry == open_interfaces_.end() ? nullptr : entry->second;
}

void SystemImpl::fire_interface_list_changed()
{
    fire_list_changed(module_event_, interface_list_changed_event_id);
}

Util::XmlIdentity SystemImpl::xml_identity()
{
    return {info_.vendor, info_.model, info_.display_name};
}

std::vector<InterfaceInfo> SystemImpl::interface_list() const
{
    std::lock_guard lock(interface_list_mutex_);
    return interfaces_;
}

// The pointer leads into the vector, so it is valid only until the caller releases the mutex; the
// next update may replace the records.
const InterfaceInfo* SystemImpl::find_listed(std::string_view id) const
{
    const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                    [&](const InterfaceInfo& info) { return info.id == id; });
    return found == interfaces_.end() ? nullptr : &*found;
}

} // namespace GenTL::Producer
