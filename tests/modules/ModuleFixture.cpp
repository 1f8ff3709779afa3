/*
 * Implements the hooks of the generic modules over one global FixtureWorld, so that tests steer
 * enumerations, creations and failures by changing data. create_system_factory hands the library a
 * factory, which makes the system; the system makes interfaces and these make devices, each child
 * holding a reference to its parent. A device contains its stream and remote port and hands them
 * out as shared pointers to itself. The hooks look at the world when they are called, so a change
 * made in mid-test shows at the next call that runs them. reset_world must run between tests, as
 * the world outlives them.
 */
#include "ModuleFixture.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/RemoteDevicePortImpl.h"

#include <stdexcept>

namespace ModulesTest {

FixtureWorld& world()
{
    // Built at first use and kept until the process ends. Only the two counters are atomic, so the
    // other fields must not be changed while another thread may read them.
    static FixtureWorld instance;
    return instance;
}

InterfaceInfo make_interface(const std::string& id, const std::string& tl_type)
{
    InterfaceInfo info;
    info.id = id;
    info.display_name = id + " display";
    info.tl_type = tl_type;
    return info;
}

DeviceInfo make_device(const std::string& id)
{
    DeviceInfo info;
    info.id = id;
    info.model = "FixtureModel";
    info.vendor = "FixtureVendor";
    info.tl_type = "GEV";
    info.display_name = id + " display";
    info.serial_number = id + "-serial";
    info.version = "1.0";
    info.access_status = DEVICE_ACCESS_STATUS_READWRITE;
    return info;
}

void reset_world()
{
    // The fields are set one by one because the atomic counters make the struct non-assignable. A
    // field added to the struct needs its own line here, or its value leaks into the next test.
    FixtureWorld& w = world();
    w.interfaces = {make_interface("if0", "GEV"), make_interface("if1", "U3V")};
    w.enumerate_interfaces_error.reset();
    // "if1" has no entry, which makes it an interface without devices.
    w.devices = {{"if0", {make_device("dev0"), make_device("dev1")}}};
    w.enumerate_devices_error.reset();
    w.create_device_error.reset();
    w.stream_ids = {"stream0"};
    w.create_stream_error.reset();
    w.device_call_hook = nullptr;
    w.interface_call_hook = nullptr;
    w.streams_closed = 0;
    // No device may be alive at this point: its destructor would later take the count down to -1.
    w.devices_alive = 0;
}

namespace {

// Finds the module of the wanted type behind a raw handle. The reference it returns does not keep
// the module alive, so it may be used only while the handle stays open.
template <typename Module>
Module& module_behind(void* handle)
{
    const std::shared_ptr<IHandleTarget> target = get_handle_map()->lookup(handle).target;
    // dynamic_cast turns a null target into null, so an unknown handle and a handle of another
    // kind both end in the exception below.
    auto* module = dynamic_cast<Module*>(target.get());
    if (module == nullptr)
        throw std::logic_error("no such module behind the handle");
    return *module;
}

class FixtureDevice;

// A stream that only knows its ID, its parent and whether it was closed.
class FixtureStream final : public IDataStream, public Util::TrackedObject {
public:
    FixtureStream(IDevice& parent, std::string id) : TrackedObject("FixtureStream"), parent_(parent), id_(std::move(id)) {}

    // The operations on buffers, acquisition and stream info refuse without touching their out
    // parameters, so a stream here serves only for opening, closing and finding its parent.
    Error AnnounceBuffer(void*, size_t, void*, BUFFER_HANDLE*) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error AllocAndAnnouceBuffer(size_t, void*, BUFFER_HANDLE*) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error FlushQueue(ACQ_QUEUE_TYPE) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error StartAcquisition(ACQ_START_FLAGS, uint64_t) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error StopAcquisition(ACQ_STOP_FLAGS) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error GetInfo(STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error GetBufferID(uint32_t, BUFFER_HANDLE*) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error RevokeBuffer(BUFFER_HANDLE, void**, void**) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error QueueBuffer(BUFFER_HANDLE) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error GetBufferInfo(BUFFER_HANDLE, BUFFER_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
    Error GetBufferChunkData(BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
    // The handle is the address of the device's IHandleTarget part. The cast must come before the
    // conversion to void*, since another base of the same object may have another address.
    Error GetParentDev(DEV_HANDLE* phDevice) override
    {
        *phDevice = static_cast<IHandleTarget*>(&parent_);
        return {};
    }
    Error GetBufferInfoStacked(BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
    std::string GetID() override { return id_; }
    // Counts the calls and changes nothing else. A second close would count again, so a total of 1
    // shows that the stream was closed exactly once.
    void Close() override { ++world().streams_closed; }
    IDevice& GetParent() override { return parent_; }

private:
    // Refers to the device that contains this stream, so it is valid for as long as the stream
    // exists.
    IDevice& parent_;
    std::string id_;
};

class FixtureRemotePort final : public RemoteDevicePortImpl {
public:
    explicit FixtureRemotePort(const DeviceInfo& info)
        : RemoteDevicePortImpl(info.id, {info.vendor, info.model, info.tl_type, "0.1", "Device", ModuleType::Device})
    {
    }

protected:
    Util::XmlIdentity xml_identity() override { return {"VendorName", "ProducerName", ""}; }
    // Adds no registers of its own: the tests need the port as a handle target, not for its
    // contents.
    void build_register_map(Util::GenApiInterfaceBuilder&) override {}
};

// Hands out its stream and port as parts that share its own ownership.
class FixtureDevice final : public DeviceImpl {
public:
    // Needs at least one entry in stream_ids, as front() on an empty vector is undefined. Device
    // "dev0" gets the stream "dev0/stream0". The stream only stores the reference to the device,
    // which is still under construction here.
    FixtureDevice(IInterface& parent, const DeviceInfo& info, DEVICE_ACCESS_FLAGS access)
        : DeviceImpl(parent, info, access), stream_(*this, info.id + "/" + world().stream_ids.front()), port_(info)
    {
        ++world().devices_alive;
    }
    ~FixtureDevice() override { --world().devices_alive; }

protected:
    // A derived device may ask its interface while it answers.
    Expected<std::string> user_defined_name() override
    {
        if (world().device_call_hook) {
            world().device_call_hook();
            // The parent is read after the hook returns, so the interface must still exist even if
            // it was closed meanwhile. For a device of "if0" the answer is "if0 camera".
            return GetParent().GetID() + " camera";
        }
        return DeviceImpl::user_defined_name();
    }
    std::shared_ptr<IHandleTarget> remote_device_port() override
    {
        // The pointer leads to the port but shares the device's reference count, so whoever holds
        // the port keeps the whole device alive. shared_from_this needs the device to be owned by
        // a shared_ptr already.
        return std::shared_ptr<IHandleTarget>(shared_from_this(), static_cast<IHandleTarget*>(&port_));
    }
    std::vector<std::string> enumerate_data_streams() override
    {
        std::vector<std::string> ids;
        // The world is read at every call, so streams added after the device was opened are listed
        // too.
        for (const std::string& stream : world().stream_ids)
            ids.push_back(info().id + "/" + stream);
        return ids;
    }
    // Ignores the ID and hands out the one embedded stream, whatever name was asked for. As with
    // the port, the pointer shares ownership of the device.
    Expected<std::shared_ptr<IDataStream>> create_data_stream(const std::string&) override
    {
        if (world().create_stream_error)
            return *world().create_stream_error;
        return std::shared_ptr<IDataStream>(shared_from_this(), &stream_);
    }

private:
    FixtureStream stream_;
    FixtureRemotePort port_;
};

class FixtureInterface final : public InterfaceImpl {
public:
    FixtureInterface(ISystem& parent, const InterfaceInfo& info) : InterfaceImpl(parent, info) {}

protected:
    Expected<std::vector<DeviceInfo>> enumerate_devices(uint64_t) override
    {
        // The hook runs before the error check and the look at the parent, so whatever it changes
        // already counts for this call.
        if (world().interface_call_hook)
            world().interface_call_hook();
        if (world().enumerate_devices_error)
            return *world().enumerate_devices_error;
        // Reads through the parent on purpose: the enumeration depends on the system still being
        // there after the hook.
        if (GetParent().GetIdentity().tl_type.empty())
            return Error(GC_ERR_ERROR, "system without a TL type");
        // An interface ID without an entry gets an empty list, which operator[] adds to the map.
        return world().devices[info().id];
    }
    Expected<std::shared_ptr<IDevice>> create_device(const DeviceInfo& info, DEVICE_ACCESS_FLAGS flags) override
    {
        if (world().create_device_error)
            return *world().create_device_error;
        // make_shared gives the device the shared owner that its shared_from_this calls rely on.
        return std::shared_ptr<IDevice>(std::make_shared<FixtureDevice>(*this, info, flags));
    }
};

class FixtureSystem final : public SystemImpl {
public:
    FixtureSystem() : SystemImpl(producer_tl_info()) {}

protected:
    Expected<std::vector<InterfaceInfo>> enumerate_interfaces(uint64_t) override
    {
        if (world().enumerate_interfaces_error)
            return *world().enumerate_interfaces_error;
        return world().interfaces;
    }
    Expected<std::shared_ptr<IInterface>> create_interface(const InterfaceInfo& info) override
    {
        return std::shared_ptr<IInterface>(std::make_shared<FixtureInterface>(*this, info));
    }
};

class FixtureFactory final : public ISystemFactory {
public:
    const TransportLayerInfo& transport_layer_info() override { return producer_tl_info(); }
    // The setup is not used and is released when the call returns.
    Expected<std::shared_ptr<ISystem>> create_system(std::unique_ptr<SystemSetup>) override
    {
        return std::shared_ptr<ISystem>(std::make_shared<FixtureSystem>());
    }
    void reserved_hook() override {}
};

} // namespace

DeviceImpl& device_behind(DEV_HANDLE hDevice)
{
    return module_behind<DeviceImpl>(hDevice);
}

SystemImpl& system_behind(TL_HANDLE hTL)
{
    return module_behind<SystemImpl>(hTL);
}

InterfaceImpl& interface_behind(IF_HANDLE hIface)
{
    return module_behind<InterfaceImpl>(hIface);
}

} // namespace ModulesTest

// Each call returns a new factory, but they all draw on the same world, so closing and reopening
// the library does not reset what a test has set.
std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    init_logging("VirtualCamera");
    return std::make_unique<ModulesTest::FixtureFactory>();
}
