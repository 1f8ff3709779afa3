#pragma once
#include "gentl_producer/TransportLayerInfo.h"
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <memory>
#include <string>
#include <string_view>

// The abstract module interfaces through which the C API reaches every module object. The
// exports pass the GenTL arguments through unchanged; the operations test what the exports
// leave to them. Slot order matters to nobody but is kept stable for readers.
namespace GenTL::Producer {

// What a handle names: a handle is the address of this part of the object.
class IHandleTarget {
public:
    virtual ~IHandleTarget() = default;
};

class IInterface;
class IDevice;
class IDataStream;

// The five texts of the system's identity, viewed in the producer's identity record.
struct SystemIdentity {
    std::string_view tl_type;
    std::string_view version;
    std::string_view vendor;
    std::string_view model;
    std::string_view display_name;
};

class ISystem : public IHandleTarget {
public:
    virtual Error GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error GetNumInterfaces(uint32_t* piNumIfaces) = 0;
    virtual Error GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize) = 0;
    virtual Error GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize) = 0;
    // Registers the opened interface in the handle map and writes its handle.
    virtual Error OpenInterface(const char* sIfaceID, IF_HANDLE* phIface) = 0;
    virtual Error UpdateInterfaceList(bool8_t* pbChanged, uint64_t iTimeout) = 0;
    // Closes every open interface and removes its handle.
    virtual void CloseAllInterfaces() = 0;
    // Removes the interface's handle and forgets it.
    virtual Error OnInterfaceClosed(IInterface& iface) = 0;
    virtual SystemIdentity GetIdentity() = 0;
    // An owning reference to this system, which an interface keeps so that a call still running
    // on it never meets a system that a close on another thread dropped. Empty when no shared
    // pointer owns the system.
    virtual std::shared_ptr<ISystem> shared_system() { return nullptr; }
};

class IInterface : public IHandleTarget {
public:
    virtual Error GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error GetNumDevices(uint32_t* piNumDevices) = 0;
    virtual Error GetDeviceID(uint32_t iIndex, char* sIDeviceID, size_t* piSize) = 0;
    virtual Error UpdateDeviceList(bool8_t* pbChanged, uint64_t iTimeout) = 0;
    virtual Error GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                size_t* piSize) = 0;
    // Registers the opened device in the handle map and writes its handle.
    virtual Error OpenDevice(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice) = 0;
    virtual Error GetParentTL(TL_HANDLE* phSystem) = 0;
    virtual std::string GetID() = 0;
    // The system that opened this interface; the interface keeps it alive.
    virtual ISystem& GetParent() = 0;
    virtual void CloseAllDevices() = 0;
    virtual Error OnDeviceClosed(IDevice& device) = 0;
    // An owning reference to this interface, kept by its devices for the same reason.
    virtual std::shared_ptr<IInterface> shared_interface() { return nullptr; }
};

class IDevice : public IHandleTarget {
public:
    // Registers the remote device port in the handle map on first use and writes its handle.
    virtual Error GetPort(PORT_HANDLE* phRemoteDevice) = 0;
    virtual Error GetNumDataStreams(uint32_t* piNumDataStreams) = 0;
    virtual Error GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize) = 0;
    // Registers the opened stream in the handle map and writes its handle.
    virtual Error OpenDataStream(const char* sDataStreamID, DS_HANDLE* phDataStream) = 0;
    virtual Error GetInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error GetParentIF(IF_HANDLE* phIface) = 0;
    virtual std::string GetID() = 0;
    virtual IInterface& GetParent() = 0;
    virtual Error OnDataStreamClosed(IDataStream& stream) = 0;
    // Closes every open stream and removes the remote device port's handle: the device's
    // parts may share its ownership, so it must let go of them before it can be dropped.
    virtual void CloseAllDataStreams() = 0;
};

// Buffer handles are not in the handle map: the stream validates them itself.
class IDataStream : public IHandleTarget {
public:
    virtual Error AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer) = 0;
    virtual Error AllocAndAnnouceBuffer(size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer) = 0;
    virtual Error FlushQueue(ACQ_QUEUE_TYPE iOperation) = 0;
    virtual Error StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire) = 0;
    virtual Error StopAcquisition(ACQ_STOP_FLAGS iStopFlags) = 0;
    virtual Error GetInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer) = 0;
    virtual Error RevokeBuffer(BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate) = 0;
    virtual Error QueueBuffer(BUFFER_HANDLE hBuffer) = 0;
    virtual Error GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                size_t* piSize) = 0;
    virtual Error GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks) = 0;
    virtual Error GetParentDev(DEV_HANDLE* phDevice) = 0;
    virtual Error GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                       size_t iNumInfos) = 0;
    virtual std::string GetID() = 0;
    virtual void Close() = 0;
    virtual IDevice& GetParent() = 0;
};

// Every module is its own port; the remote device port is one too.
class IPort {
public:
    virtual ~IPort() = default;
    virtual Error Read(uint64_t iAddress, void* pBuffer, size_t* piSize) = 0;
    virtual Error Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) = 0;
    virtual Error GetURL(char* sURL, size_t* piSize) = 0;
    virtual Error GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error GetNumURLs(uint32_t* piNumURLs) = 0;
    virtual Error GetURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                             size_t* piSize) = 0;
    virtual Error ReadStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries) = 0;
    virtual Error WriteStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries) = 0;
};

class IEventSource {
public:
    virtual ~IEventSource() = default;
    // Registers the new event in the handle map and writes its handle.
    virtual Error RegisterEvent(EVENT_TYPE iEventID, EVENT_HANDLE* phEvent) = 0;
    virtual Error UnregisterEvent(EVENT_TYPE iEventID) = 0;
};

class IEvent : public IHandleTarget {
public:
    virtual Error GetData(void* pBuffer, size_t* piSize, uint64_t iTimeout) = 0;
    virtual Error GetDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                              INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) = 0;
    virtual Error GetInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual Error Flush() = 0;
    virtual Error Kill() = 0;
    // The event source drops the event; every waiter wakes.
    virtual void close_by_parent() = 0;
};

// What a factory reads for a new system before the system is made; each factory derives its own.
class SystemSetup {
public:
    virtual ~SystemSetup() = default;
};

// Makes the transport layer; the core owns one.
class ISystemFactory {
public:
    virtual ~ISystemFactory() = default;
    // Lives as long as the library.
    virtual const TransportLayerInfo& transport_layer_info() = 0;
    // Reads what the next system starts from, such as a file the user names. Runs without the core mutex,
    // so a slow or blocking file holds up no other caller; null when there is nothing to read.
    virtual std::unique_ptr<SystemSetup> read_system_setup() { return nullptr; }
    // A new system, not yet opened, from the setup read just before. Runs under the core mutex.
    virtual Expected<std::shared_ptr<ISystem>> create_system(std::unique_ptr<SystemSetup> setup) = 0;
    virtual void reserved_hook() = 0;
};

} // namespace GenTL::Producer
