#pragma once
#include "gentl_producer/DeviceInfo.h"
#include "gentl_producer/ErrorEvent.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/ObjectTracker.h"
#include "gentl_producer/OpenChildren.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenTL::Producer {

// The generic device module. A derived device makes its remote device port and its data
// streams; this class hands them out, registers them and closes them. Its locks are never held
// while a hook, the handle map or a stream's close runs. The device is its own port and event
// source; the remote device port is a separate object.
class DeviceImpl : public IDevice,
                   public VirtualPortImpl,
                   public EventSourceImpl,
                   public Util::TrackedObject,
                   public std::enable_shared_from_this<DeviceImpl> {
public:
    ~DeviceImpl() override;

    Error GetPort(PORT_HANDLE* phRemoteDevice) override;
    Error GetNumDataStreams(uint32_t* piNumDataStreams) override;
    Error GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize) override;
    Error OpenDataStream(const char* sDataStreamID, DS_HANDLE* phDataStream) override;
    Error GetInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error GetParentIF(IF_HANDLE* phIface) override;
    std::string GetID() override;
    IInterface& GetParent() override;
    Error OnDataStreamClosed(IDataStream& stream) override;
    void CloseAllDataStreams() override;

    // Marks the device lost for good and reports it, the first time, to a registered EVENT_ERROR event.
    void signal_device_lost();
    bool is_device_lost() const noexcept { return device_lost_.load(); }

    const DeviceInfo& info() const noexcept { return info_; }
    DEVICE_ACCESS_FLAGS access_flags() const noexcept { return access_flags_; }

protected:
    DeviceImpl(IInterface& parent, const DeviceInfo& info, DEVICE_ACCESS_FLAGS access);

    // The device's remote device port (derived from RemoteDevicePortImpl). The device keeps only
    // a weak reference, so the maker keeps the port alive as long as the device lives.
    virtual std::shared_ptr<IHandleTarget> remote_device_port() = 0;
    // The IDs of the device's data streams in index order.
    virtual std::vector<std::string> enumerate_data_streams() = 0;
    // A new data stream for a listed ID.
    virtual Expected<std::shared_ptr<IDataStream>> create_data_stream(const std::string& id) = 0;
    // DEVICE_INFO_USER_DEFINED_NAME of the open device; the record's name by default.
    virtual Expected<std::string> user_defined_name();

    Util::XmlIdentity xml_identity() override;
    // The device module's features (DeviceFeatures.cpp).
    void build_register_map(Util::GenApiInterfaceBuilder& builder) override;

    // The producer's TL type and version, copied at construction: the parents may go first.
    const std::string& producer_tl_type() const noexcept { return producer_tl_type_; }
    const std::string& producer_version() const noexcept { return producer_version_; }

private:
    // Removes the stream's handle and closes it.
    static void close_stream(IDataStream& stream);

    // Owns the interface while this device lives; the interface closes its devices before it
    // lets go of them, which ends the cycle.
    const std::shared_ptr<IInterface> parent_owner_;
    IInterface& parent_;
    const DeviceInfo info_;
    const std::string producer_tl_type_;
    const std::string producer_version_;
    std::mutex remote_port_mutex_;
    std::weak_ptr<IHandleTarget> remote_port_;
    void* remote_port_handle_ = nullptr; // registered handle, so that it can be removed after the port died
    OpenChildren<IDataStream> open_streams_;
    event_ptr<ErrorEvent> error_event_;
    event_ptr<GenApiEvent> module_event_;
    std::atomic<bool> device_lost_{false};
    const DEVICE_ACCESS_FLAGS access_flags_;
};

} // namespace GenTL::Producer
