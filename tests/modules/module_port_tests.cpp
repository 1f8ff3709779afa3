// Every module handle is also a port handle; the remote device port has its own.
#include "ApiTest.h"

namespace ModulesTest {
namespace {

class ModulePorts : public ApiTest {
protected:
    // Takes void* because the port export accepts the handle of a system, interface, device or
    // remote port alike.
    std::string port_text(void* hPort, PORT_INFO_CMD command)
    {
        return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
            return GCGetPortInfo(hPort, command, type, buffer, size);
        });
    }
};

// Compares all identity texts of the four kinds of port. The remote port shares id, vendor and
// model with the device module, so type, version, port name and module are what tell the two
// apart.
TEST_F(ModulePorts, EachModuleAnswersItsPortIdentityAndOneUrl)
{
    const IF_HANDLE hIface = open_interface("if0");
    const DEV_HANDLE hDevice = open_device(hIface, "dev0");
    PORT_HANDLE hRemote = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
    const TransportLayerInfo& producer = producer_tl_info();
    struct Case {
        void* handle;
        std::string id, vendor, model, tl_type, version, port_name, module;
    };
    // The modules report the type and version of the producer, even for the device. The remote
    // port instead reports those of the device itself, "GEV" and "0.1".
    const Case cases[] = {
        {hTL, make_tl_id(producer), producer.vendor, producer.model, producer.tl_type, producer.version, "TLPort",
         "TLSystem"},
        {hIface, "if0", producer.vendor, producer.model, producer.tl_type, producer.version, "InterfacePort",
         "TLInterface"},
        {hDevice, "dev0", "FixtureVendor", "FixtureModel", producer.tl_type, producer.version, "DevicePort",
         "TLDevice"},
        {hRemote, "dev0", "FixtureVendor", "FixtureModel", "GEV", "0.1", "Device", "Device"},
    };
    for (const Case& c : cases) {
        // Names the port in a failure message, since the checks are the same lines for all four
        // cases.
        SCOPED_TRACE(c.port_name);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_ID), c.id);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_VENDOR), c.vendor);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_MODEL), c.model);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_TLTYPE), c.tl_type);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_VERSION), c.version);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_PORTNAME), c.port_name);
        EXPECT_EQ(port_text(c.handle, PORT_INFO_MODULE), c.module);
        uint32_t urls = 0;
        EXPECT_EQ(GCGetNumPortURLs(c.handle, &urls), GC_ERR_SUCCESS);
        EXPECT_EQ(urls, 1u);
    }
}

TEST_F(ModulePorts, RemotePortHandleIsAPortHandleOnly)
{
    const DEV_HANDLE hDevice = open_device(open_interface("if0"), "dev0");
    PORT_HANDLE hRemote = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
    // The handle is live, but it is not a device handle, so it must not close the device it
    // belongs to.
    EXPECT_EQ(DevClose(hRemote), GC_ERR_INVALID_HANDLE);
    EVENT_HANDLE hEvent = nullptr;
    // Events belong to modules, and the remote port is not one, although its handle works for port
    // calls.
    EXPECT_EQ(GCRegisterEvent(hRemote, EVENT_ERROR, &hEvent), GC_ERR_INVALID_HANDLE);
    // Closing the device has to remove the remote port's handle as well. The query below would
    // otherwise reach a port whose device is gone.
    ASSERT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetPortInfo(hRemote, PORT_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hPort");
}

} // namespace
} // namespace ModulesTest
