/*
 * Hands out a device's remote port and data streams, answers its info queries and takes everything
 * down again. Streams are checked against the list from the derived device, created through its
 * hook and kept in open_streams_ until they are closed one by one or together. The remote port is
 * made on first request and published under remote_port_mutex_, while the hook and the handle map
 * are called outside that lock. Once the device is marked lost, GetInfo fails for every command,
 * but closing still works.
 */
#include "gentl_producer/DeviceImpl.h"

#include "gentl_producer/HandleMap.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/ModuleReference.h"

#include <algorithm>

namespace GenTL::Producer {

namespace {

// Vendor and model come from the device, type and version from the producer, so the port describes
// the camera while naming the library that serves it.
PortInfo device_port_info(const DeviceInfo& info, const SystemIdentity& producer)
{
    return {info.vendor, info.model, std::string(producer.tl_type), std::string(producer.version), "DevicePort",
            ModuleType::TLDevice};
}

} // namespace

// The port base is built before the members, so it has to read the info argument; info_ does not
// exist yet at that point. The producer's identity is read through parent here and copied into
// members for later use.
DeviceImpl::DeviceImpl(IInterface& parent, const DeviceInfo& info, DEVICE_ACCESS_FLAGS access)
    : VirtualPortImpl(info.id, device_port_info(info, parent.GetParent().GetIdentity()),
                      module_reference_xml(genicam_gen::reference_module::device), device_register_start),
      TrackedObject("DeviceImpl"),
      parent_owner_(parent.shared_interface()),
      parent_(parent),
      info_(info),
      producer_tl_type_(parent.GetParent().GetIdentity().tl_type),
      producer_version_(parent.GetParent().GetIdentity().version),
      error_event_(*this, EVENT_ERROR, [] { return std::make_shared<ErrorEvent>(); }),
      module_event_(*this, EVENT_MODULE, [] { return std::make_shared<GenApiEvent>(EVENT_MODULE); }),
      access_flags_(access)
{
}

// The derived part is already destroyed here, so this relies on CloseAllDataStreams calling none
// of the device hooks.
DeviceImpl::~DeviceImpl()
{
    CloseAllDataStreams();
}

Error DeviceImpl::GetPort(PORT_HANDLE* phRemoteDevice)
{
    if (phRemoteDevice == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "ppRemoteDevice == nullptr");
    {
        // Quick path for a port that was published earlier and is still alive. If its maker has
        // let it go, the weak reference yields null and a new port is requested below.
        std::lock_guard lock(remote_port_mutex_);
        if (const std::shared_ptr<IHandleTarget> port = remote_port_.lock()) {
            *phRemoteDevice = port.get();
            return {};
        }
    }
    const std::shared_ptr<IHandleTarget> port = remote_device_port();
    if (port == nullptr)
        return Error(GC_ERR_ERROR, "Internal Error: remote device port == nullptr");
    // Registered before it is published, so that no thread hands out an unregistered handle.
    const std::shared_ptr<HandleMap> handles = get_handle_map();
    void* const handle = handles->add(info_.id + "_remotePortId", port, handle_kind_remote_device_port);
    std::shared_ptr<IHandleTarget> published;
    {
        // Looks again because the lock was free during the hook and the registration. If two
        // threads both found no port, the first to get here stores its own and the second answers
        // with the stored one.
        std::lock_guard lock(remote_port_mutex_);
        published = remote_port_.lock();
        if (published == nullptr) {
            remote_port_ = port;
            remote_port_handle_ = handle;
        }
    }
    if (published != nullptr) { // another thread registered it first
        handles->remove(handle);
        *phRemoteDevice = published.get();
        return {};
    }
    *phRemoteDevice = handle;
    return {};
}

Error DeviceImpl::GetNumDataStreams(uint32_t* piNumDataStreams)
{
    if (piNumDataStreams == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumDataStreams == nullptr");
    *piNumDataStreams = static_cast<uint32_t>(enumerate_data_streams().size());
    return {};
}

Error DeviceImpl::GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    // The list is fetched anew on each call, so an index is only meaningful while the derived
    // device keeps its order. With one stream, index 0 succeeds and index 1 gives
    // GC_ERR_INVALID_INDEX.
    const std::vector<std::string> ids = enumerate_data_streams();
    if (iIndex >= ids.size())
        return Error(GC_ERR_INVALID_INDEX, "iIndex >= numDataStreams");
    return write_string_value(sDataStreamID, piSize, ids[iIndex]);
}

Error DeviceImpl::OpenDataStream(const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    if (phDataStream == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phDataStream == nullptr");
    if (sDataStreamID == nullptr)
        return Error(GC_ERR_INVALID_ID, "Unknown sDataStreamID");
    const std::string id(sDataStreamID);
    const std::vector<std::string> ids = enumerate_data_streams();
    // Checked before anything is opened, so the creation hook sees only IDs that the device itself
    // listed.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        return Error(GC_ERR_INVALID_ID, "Unknown sDataStreamID");
    // Creation and closing are passed in as callbacks, so the bookkeeping of open streams stays in
    // open_streams_. The caller's handle is written only after success.
    Expected<void*> opened = open_streams_.open(
        id, Error(GC_ERR_RESOURCE_IN_USE), [&] { return create_data_stream(id); },
        [](IDataStream& stream) { close_stream(stream); });
    if (!opened)
        return std::move(opened).error();
    *phDataStream = *opened;
    return {};
}

Error DeviceImpl::GetInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // Comes before the switch, so even values held in the record, such as the ID, are refused
    // after a loss. GetID does not pass through here and keeps answering.
    if (device_lost_.load())
        return Error(GC_ERR_CUSTOM_ID, "Device lost");
    switch (iInfoCmd) {
    // Answered from the flags this device was opened with, not from the record, whose status dates
    // from the listing. Read-only access reports OPEN_READONLY and any other mode, such as
    // control, reports OPEN_READWRITE.
    case DEVICE_INFO_ACCESS_STATUS:
        return write_info_int32(piType, pBuffer, piSize,
                                access_flags_ == DEVICE_ACCESS_READONLY ? DEVICE_ACCESS_STATUS_OPEN_READONLY
                                                                        : DEVICE_ACCESS_STATUS_OPEN_READWRITE);
    case DEVICE_INFO_USER_DEFINED_NAME: {
        Expected<std::string> name = user_defined_name();
        if (!name)
            return std::move(name).error();
        return write_info_string(piType, pBuffer, piSize, *name);
    }
    default:
        return get_device_info(info_, iInfoCmd, piType, pBuffer, piSize);
    }
}

Error DeviceImpl::GetParentIF(IF_HANDLE* phIface)
{
    if (phIface == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phIface == nullptr");
    *phIface = static_cast<IHandleTarget*>(&parent_);
    return {};
}

std::string DeviceImpl::GetID()
{
    return info_.id;
}

IInterface& DeviceImpl::GetParent()
{
    return parent_;
}

Error DeviceImpl::OnDataStreamClosed(IDataStream& stream)
{
    // Closing comes before the entry is dropped, because giving up that entry could end the
    // stream's lifetime while the reference is still in use.
    close_stream(stream);
    open_streams_.take(stream.GetID(), &stream);
    return {};
}

void DeviceImpl::CloseAllDataStreams()
{
    void* port_handle = nullptr;
    {
        std::lock_guard lock(remote_port_mutex_);
        // Takes the handle and clears the member in one step under the lock, so a second call
        // finds null and removes nothing twice. The removal itself waits until the streams are
        // closed and the lock is released. A later GetPort would ask the hook for a port again.
        port_handle = std::exchange(remote_port_handle_, nullptr);
        remote_port_.reset();
    }
    for (auto& [id, stream] : open_streams_.take_all()) {
        if (stream != nullptr)
            close_stream(*stream);
    }
    if (port_handle != nullptr)
        get_handle_map()->remove(port_handle);
}

void DeviceImpl::signal_device_lost()
{
    // The exchange returns the old value, so of several threads reporting a loss only one goes on.
    // An event registered after that moment does not receive the error, since nothing is stored
    // for it.
    if (device_lost_.exchange(true))
        return; // reported once
    if (const std::shared_ptr<ErrorEvent> event = error_event_.get())
        event->push_error(Error(GC_ERR_CUSTOM_ID, "Device lost"));
}

Util::XmlIdentity DeviceImpl::xml_identity()
{
    return {info_.vendor, info_.model, info_.display_name};
}

Expected<std::string> DeviceImpl::user_defined_name()
{
    if (!info_.user_defined_name)
        return Error(GC_ERR_NOT_IMPLEMENTED);
    return *info_.user_defined_name;
}

void DeviceImpl::close_stream(IDataStream& stream)
{
    // The handle goes first, so that no new call can look the stream up while it closes. The cast
    // matters because the map works with untyped addresses, and a class with several bases can
    // have a different address for each.
    get_handle_map()->remove(static_cast<IHandleTarget*>(&stream));
    stream.Close();
}

} // namespace GenTL::Producer
