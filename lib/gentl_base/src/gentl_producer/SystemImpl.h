#pragma once
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"
#include "gentl_producer/InterfaceInfo.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/ObjectTracker.h"
#include "gentl_producer/TransportLayerInfo.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenTL::Producer {

// The generic transport-layer module. A derived system says which interfaces exist and makes
// their objects; this class keeps the list of the last enumeration and the open interfaces. The
// system is its own port and event source.
class SystemImpl : public ISystem,
                   public VirtualPortImpl,
                   public EventSourceImpl,
                   public Util::TrackedObject,
                   public std::enable_shared_from_this<SystemImpl> {
public:
    ~SystemImpl() override;

    Error GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error GetNumInterfaces(uint32_t* piNumIfaces) override;
    Error GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize) override;
    Error GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                           size_t* piSize) override;
    Error OpenInterface(const char* sIfaceID, IF_HANDLE* phIface) override;
    Error UpdateInterfaceList(bool8_t* pbChanged, uint64_t iTimeout) override;
    void CloseAllInterfaces() override;
    Error OnInterfaceClosed(IInterface& iface) override;
    SystemIdentity GetIdentity() override;
    std::shared_ptr<ISystem> shared_system() override { return weak_from_this().lock(); }

    // The open interface with exactly this ID, or nothing.
    std::shared_ptr<IInterface> find_open_interface(std::string_view id) const;
    // Tells a registered EVENT_MODULE event that the derived system changed its interface set.
    void fire_interface_list_changed();

protected:
    explicit SystemImpl(const TransportLayerInfo& info);

    // The complete list of interfaces the system offers now. Runs with no lock of this class held.
    virtual Expected<std::vector<InterfaceInfo>> enumerate_interfaces(uint64_t iTimeout) = 0;
    // A new interface object for a listed record. Runs with both mutexes held: it must not call
    // back into this system's list or open-interface operations.
    virtual Expected<std::shared_ptr<IInterface>> create_interface(const InterfaceInfo& info) = 0;

    Util::XmlIdentity xml_identity() override;
    // The transport layer's features (SystemFeatures.cpp).
    void build_register_map(Util::GenApiInterfaceBuilder& builder) override;

    // A copy of the interface list, for the selector features.
    std::vector<InterfaceInfo> interface_list() const;

private:
    using OpenInterfaces = std::map<std::string, std::shared_ptr<IInterface>, std::less<>>;

    // The first listed record with exactly this ID. Caller holds the interface-list mutex.
    const InterfaceInfo* find_listed(std::string_view id) const;
    // Runs `read` on the selected record under the interface-list mutex; -1017 when none is selected.
    Error read_selected_interface(const std::function<Error(const InterfaceInfo&)>& read) const;

    mutable std::mutex interface_list_mutex_;
    std::vector<InterfaceInfo> interfaces_;
    mutable std::mutex open_interfaces_mutex_;
    OpenInterfaces open_interfaces_;
    bool interfaces_closed_ = false; // set for good by the close of all interfaces
    event_ptr<GenApiEvent> module_event_;
    const TransportLayerInfo& info_;
    std::atomic<uint32_t> selected_interface_{0}; // written by the selector register, read by the features
};

} // namespace GenTL::Producer
