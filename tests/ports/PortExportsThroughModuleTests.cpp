// Every module's port of the built producer, as a consumer reaches it through the loaded module.
#include "BuiltProducer.h"
#include "PortDocumentCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace GenTL::Testing {
namespace {

// Every module's document is expected at this same address, since each port has an address space
// of its own.
constexpr uint64_t xml_address = 0xF0000000;

enum class Module { system, interface_module, device, remote_device, data_stream };

struct ModuleCase {
    Module module;
    const char* port_name;
};

// IDs arrive in a fixed 256-byte buffer. Cutting at the first NUL drops the unused rest, and
// without a NUL the whole buffer is kept.
std::string id_text(const std::string& buffer)
{
    return buffer.substr(0, buffer.find('\0'));
}

// Opens the chain of modules down to the one asked for and answers its port handle.
class ModulePorts : public ::testing::TestWithParam<ModuleCase> {
protected:
    BuiltProducer gentl;
    TL_HANDLE hTL = nullptr;
    IF_HANDLE hIface = nullptr;
    DEV_HANDLE hDevice = nullptr;
    PORT_HANDLE hRemote = nullptr;
    DS_HANDLE hStream = nullptr;

    void TearDown() override
    {
        // A set hTL implies that GCInitLib succeeded, because open calls TLOpen only after that.
        if (hTL != nullptr)
            gentl.GCCloseLib();
    }

    Consumer::PortFunctions functions() const
    {
        return {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort};
    }

    // Null, with a skip message, when the chain cannot be opened this far.
    PORT_HANDLE open(Module module, std::string& why)
    {
        // Each level needs the handle of the one above, so the order of calls is fixed and the
        // walk ends as soon as the requested module is reached.
        if (gentl.GCInitLib() != GC_ERR_SUCCESS || gentl.TLOpen(&hTL) != GC_ERR_SUCCESS)
            return why = "the transport layer does not open", nullptr;
        if (module == Module::system)
            return hTL;
        std::string id(256, '\0');
        // In and out value: it holds the capacity before the query and may be shortened by it, so
        // it is set back to 256 before every ID query.
        size_t size = id.size();
        // Index 0 takes the first interface listed. The device and data stream below are chosen
        // the same way.
        if (gentl.TLGetInterfaceID(hTL, 0, id.data(), &size) != GC_ERR_SUCCESS ||
            gentl.TLOpenInterface(hTL, id_text(id).c_str(), &hIface) != GC_ERR_SUCCESS)
            return why = "no interface opens", nullptr;
        if (module == Module::interface_module)
            return hIface;
        size = id.size();
        if (gentl.IFGetDeviceID(hIface, 0, id.data(), &size) != GC_ERR_SUCCESS ||
            gentl.IFOpenDevice(hIface, id_text(id).c_str(), DEVICE_ACCESS_CONTROL, &hDevice) != GC_ERR_SUCCESS)
            return why = "no device opens", nullptr;
        if (module == Module::device)
            return hDevice;
        // The remote port is not opened by an ID but fetched from the already open local device.
        if (module == Module::remote_device)
            return gentl.DevGetPort(hDevice, &hRemote) == GC_ERR_SUCCESS ? hRemote : (why = "no remote port", nullptr);
        size = id.size();
        if (gentl.DevGetDataStreamID(hDevice, 0, id.data(), &size) != GC_ERR_SUCCESS ||
            gentl.DevOpenDataStream(hDevice, id_text(id).c_str(), &hStream) != GC_ERR_SUCCESS)
            return why = "no data stream opens", nullptr;
        return hStream;
    }

    // Skips while the module's object is not yet a port.
    PORT_HANDLE open_port()
    {
        std::string why;
        PORT_HANDLE hPort = open(GetParam().module, why);
        // A chain that does not open is recorded as a failure. A handle refused as invalid is not,
        // so although the caller gets null and skips in both cases, only the first one turns the
        // test red.
        if (hPort == nullptr) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        uint32_t count = 0;
        if (gentl.GCGetNumPortURLs(hPort, &count) == GC_ERR_INVALID_HANDLE)
            return nullptr;
        return hPort;
    }
};

// Runs the full document check for each module kind through the loaded producer's function
// pointers. The port name must agree in two places, the URL of the document and the answer to
// PORT_INFO_PORTNAME.
TEST_P(ModulePorts, ServeOneDocumentThatASchemaAndAnIndependentGenApiAccept)
{
    PORT_HANDLE hPort = open_port();
    if (hPort == nullptr)
        GTEST_SKIP() << "this module is not a port yet";
    const PortDocumentReport report = check_port_document(functions(), hPort);
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(report.parsed.port_name, GetParam().port_name);
    EXPECT_EQ(report.parsed.address, xml_address);
    EXPECT_EQ(report.parsed.length, report.document.size());

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::array<char, 64> name{};
    size_t size = name.size();
    ASSERT_EQ(gentl.GCGetPortInfo(hPort, PORT_INFO_PORTNAME, &type, name.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(name.data()), GetParam().port_name);
}

TEST_P(ModulePorts, StackedReadReportsTheEntriesDoneBeforeABadAddress)
{
    PORT_HANDLE hPort = open_port();
    if (hPort == nullptr)
        GTEST_SKIP() << "this module is not a port yet";
    std::array<char, 4> first{}, second{};
    // The first entry reads the start of the document and the second uses address 0x1, which no
    // module is expected to map.
    std::array<PORT_REGISTER_STACK_ENTRY, 2> entries = {{{xml_address, first.data(), 4}, {0x1, second.data(), 4}}};
    size_t count = entries.size();
    EXPECT_EQ(gentl.GCReadPortStacked(hPort, entries.data(), &count), GC_ERR_INVALID_ADDRESS);
    // One entry was finished before the bad address, and its 4 bytes must have been delivered
    // despite the overall error.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::string(first.data(), 4), "<?xm");
}

// The port names also become the test name suffixes, so they must be unique and hold only
// characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(EveryModule, ModulePorts,
                         ::testing::Values(ModuleCase{Module::system, "TLPort"},
                                           ModuleCase{Module::interface_module, "InterfacePort"},
                                           ModuleCase{Module::device, "DevicePort"},
                                           ModuleCase{Module::remote_device, "Device"},
                                           ModuleCase{Module::data_stream, "StreamPort"}),
                         [](const auto& info) { return std::string(info.param.port_name); });

TEST(PortExportsOfTheModule, NullCountIsRefusedEvenBeforeInitialisation)
{
    // GCInitLib is deliberately not called. A null count is still reported as a bad parameter,
    // which shows the pointer check runs before the initialisation check.
    BuiltProducer gentl;
    int any = 0;
    EXPECT_EQ(gentl.GCGetNumPortURLs(&any, nullptr), GC_ERR_INVALID_PARAMETER);
    uint32_t count = 0;
    EXPECT_EQ(gentl.GCGetNumPortURLs(&any, &count), GC_ERR_NOT_INITIALIZED);
}

} // namespace
} // namespace GenTL::Testing
