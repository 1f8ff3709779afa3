// The virtual system, its interfaces and the registry exports, through the shipped module.
// Every test case runs in a process of its own: the registry and the device numbers start fresh.
#include "VirtualProducer.h"

#include <platform/environment.h>
#include <platform/utf8_path.h>
#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace VirtualCameraTest {
namespace {

using namespace GenTL;

// Expected from an event registered on a system; the device list ID below comes from one
// registered on an interface.
constexpr uint64_t interface_list_changed = 0x4001;
constexpr uint64_t device_list_changed = 0x3001;

class VirtualSystem : public testing::Test, public VirtualProducer {
protected:
    void SetUp() override { ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS); }
    // Tests may still have systems and interfaces open here; only the type table test closes its
    // own system.
    void TearDown() override { gentl.GCCloseLib(); }

    TL_HANDLE open_system()
    {
        TL_HANDLE hTL = nullptr;
        EXPECT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
        return hTL;
    }
};

TEST_F(VirtualSystem, DefaultEnumerationHasOneCustomInterfaceWithOneDevice)
{
    const TL_HANDLE hTL = open_system();
    // The local variable hides the method of the same name from its own initialiser on, so the
    // call needs this->. The same holds for devices below and in the later tests.
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].id, "HCYVirt/Custom0");
    EXPECT_EQ(interfaces[0].display_name, "HCY Virtual Custom Interface #0");
    EXPECT_EQ(interfaces[0].tl_type, "Custom");

    const IF_HANDLE hIface = open_interface(hTL, "HCYVirt/Custom0");
    const std::vector<DeviceView> devices = this->devices(hIface);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "HCyVirtualDevice/0");
    EXPECT_EQ(devices[0].model, "Virtual Camera");
    EXPECT_EQ(devices[0].display_name, "Virtual Camera");
    EXPECT_EQ(devices[0].serial_number, "ser_0");
    EXPECT_EQ(devices[0].vendor, "Halcyra");
    EXPECT_EQ(devices[0].tl_type, "Custom");
    // The version comes from the registry's load-time entry, as the test gives none itself.
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
                  return gentl.IFGetDeviceInfo(hIface, "HCyVirtualDevice/0", DEVICE_INFO_VERSION, type, buffer, size);
              }),
              "1.0");
}

TEST_F(VirtualSystem, DevicesAddedWhileOpenAnnounceThemselvesOnTheirInterface)
{
    const TL_HANDLE hTL = open_system();
    const IF_HANDLE hIface = open_interface(hTL, this->interfaces(hTL).at(0).id);
    ASSERT_EQ(this->devices(hIface).size(), 1u);
    // Registered after the first listing, so that only the additions below are counted.
    const EVENT_HANDLE hEvent = register_module_event(hIface);

    gentl.DoAddDevices(3, "X");
    // Each device raises its own event: one call adding three gives three events, not one.
    EXPECT_EQ(drain_event_ids(hEvent), std::vector<uint64_t>(3, device_list_changed));
    const std::vector<DeviceView> devices = this->devices(hIface);
    ASSERT_EQ(devices.size(), 4u);
    // Device 0 came with the registry, so the new ones continue at 1, and ID and serial number use
    // the same count.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(devices[i].id, "HCyVirtualDevice/" + std::to_string(i));
        EXPECT_EQ(devices[i].serial_number, "ser_" + std::to_string(i));
        EXPECT_EQ(devices[i].model, "X");
    }
}

TEST_F(VirtualSystem, AddedInterfaceAnnouncesItselfOnTheSystemAndTakesLaterDevices)
{
    const TL_HANDLE hTL = open_system();
    const EVENT_HANDLE hEvent = register_module_event(hTL);
    gentl.DoAddInterface("A");
    // Exactly one event is expected for one added interface.
    EXPECT_EQ(drain_event_ids(hEvent), std::vector<uint64_t>{interface_list_changed});
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 2u);
    // The given name replaces only the display name; the ID is still made from the type and the
    // index.
    EXPECT_EQ(interfaces[1].id, "HCYVirt/Custom1");
    EXPECT_EQ(interfaces[1].display_name, "A");

    // An open system puts the device on its newest interface, so it must appear on Custom1. The
    // registry itself would keep it with its first interface, where a system opened later would
    // find it.
    gentl.DoAddDevice("M", "S", "2.0", "U");
    const IF_HANDLE hIface = open_interface(hTL, "HCYVirt/Custom1");
    const std::vector<DeviceView> devices = this->devices(hIface);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].model, "M");
    EXPECT_EQ(devices[0].serial_number, "S");
}

TEST_F(VirtualSystem, RegistryChangesBeforeInitialisationReachTheNextSystem)
{
    // Undoes SetUp so that the registry calls run with the library uninitialised. It is
    // initialised again below, which also gives TearDown something to close.
    gentl.GCCloseLib();
    gentl.DoAddDevices(2, nullptr);
    gentl.DoAddInterface(nullptr);
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    const TL_HANDLE hTL = open_system();
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[1].display_name, "HCY Virtual Custom Interface #1");
    // The load-time device and the two added ones are together on the first interface, because the
    // system copied the registry's arrangement when it opened.
    EXPECT_EQ(this->devices(open_interface(hTL, interfaces[0].id)).size(), 3u);
}

TEST_F(VirtualSystem, ResetEnumerationEmptiesOpenSystemsUntilDevicesComeBack)
{
    const TL_HANDLE hTL = open_system();
    // Opened before the reset so that its handle can be used afterwards, when the system no longer
    // lists the interface.
    const IF_HANDLE hOld = open_interface(hTL, "HCYVirt/Custom0");
    const EVENT_HANDLE hEvent = register_module_event(hTL);
    gentl.DoResetEnumeration("GEV");
    EXPECT_TRUE(this->interfaces(hTL).empty());
    EXPECT_EQ(this->devices(hOld).size(), 1u); // the open interface keeps its record

    // A count of zero adds no device and its model name goes unused, but the empty system still
    // gets an interface of the new default type. Its index starts again at 0.
    gentl.DoAddDevices(0, "ignored");
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].id, "HCYVirt/GEV0");
    EXPECT_EQ(interfaces[0].tl_type, "GEV");
    // One event is for the reset and one for the new interface; both waited in the queue since
    // registration.
    EXPECT_EQ(drain_event_ids(hEvent), std::vector<uint64_t>(2, interface_list_changed));
    EXPECT_TRUE(this->devices(open_interface(hTL, "HCYVirt/GEV0")).empty());
}

TEST_F(VirtualSystem, ResetForTestsGivesTheNextSystemAGigEVisionInterface)
{
    // Comes before the system is opened, which then finds the single GigE Vision interface left in
    // the registry.
    gentl.DoResetForTests();
    const TL_HANDLE hTL = open_system();
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].id, "HCYVirt/GEV0");
    EXPECT_EQ(interfaces[0].display_name, "HCY Virtual GEV Interface #0");
    const std::vector<DeviceView> devices = this->devices(open_interface(hTL, "HCYVirt/GEV0"));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].tl_type, "GEV");
    EXPECT_EQ(devices[0].model, "Virtual GEV Camera");
}

// The type string as passed to the reset, followed by what the interface and its device must
// report for it.
struct TypeCase {
    const char* tl_type;
    const char* interface_type;
    const char* device_type;
    const char* model;
};

TEST_F(VirtualSystem, TypeStringsDecideInterfaceAndDeviceTypes)
{
    const TypeCase cases[] = {
        {"gev", "Unknown", "Custom", "Virtual Camera"},   {"U3V", "U3V", "U3V", "Virtual U3V Camera"},
        {"CL", "CL", "Custom", "Virtual Camera"},         {"Mixed", "Mixed", "Custom", "Virtual Camera"},
        {"", "Unknown", "Custom", "Virtual Camera"},      {"PCI", "PCI", "Custom", "Virtual Camera"},
        {"GEV", "GEV", "GEV", "Virtual GEV Camera"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.tl_type);
        // Each pass starts from an empty registry with the row's type as default; adding a device
        // then creates the interface along with it.
        gentl.DoResetEnumeration(c.tl_type);
        gentl.DoAddDevice(nullptr, nullptr, nullptr, nullptr);
        const TL_HANDLE hTL = open_system();
        const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
        ASSERT_EQ(interfaces.size(), 1u);
        // The ID uses the string as given, even when it is not a known type: "gev" gives
        // HCYVirt/gev0, while the reported type is Unknown.
        EXPECT_EQ(interfaces[0].id, std::string("HCYVirt/") + c.tl_type + "0");
        EXPECT_EQ(interfaces[0].tl_type, c.interface_type);
        const std::vector<DeviceView> devices = this->devices(open_interface(hTL, interfaces[0].id));
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].tl_type, c.device_type);
        EXPECT_EQ(devices[0].model, c.model);
        // Closed in every pass so that the next reset and addition meet no system left over from
        // an earlier row.
        EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
    }
}

TEST_F(VirtualSystem, DevicesOfAnInterfaceOpen)
{
    const TL_HANDLE hTL = open_system();
    const IF_HANDLE hIface = open_interface(hTL, "HCYVirt/Custom0");
    // Listing comes before opening, since GenTL opens devices from the interface's updated list.
    ASSERT_EQ(this->devices(hIface).size(), 1u);
    DEV_HANDLE hDevice = nullptr;
    ASSERT_EQ(gentl.IFOpenDevice(hIface, "HCyVirtualDevice/0", DEVICE_ACCESS_READONLY, &hDevice), GC_ERR_SUCCESS);
    // Starts at 0 so that a call that leaves it untouched cannot pass as one stream.
    uint32_t streams = 0;
    EXPECT_EQ(gentl.DevGetNumDataStreams(hDevice, &streams), GC_ERR_SUCCESS);
    EXPECT_EQ(streams, 1u);
    EXPECT_EQ(gentl.DevClose(hDevice), GC_ERR_SUCCESS);
}

TEST_F(VirtualSystem, ConfigurationFileVariableGivesOneCustomInterface)
{
    // The file does not exist, and the system must still open, with one interface and no devices.
    ASSERT_TRUE(platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, "/nonexistent/virtual.json"));
    gentl.DoAddDevices(2, nullptr); // not read while the variable is set
    const TL_HANDLE hTL = open_system();
    const std::vector<InterfaceView> interfaces = this->interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].id, "HCYVirt/Custom0");
    // Neither the two added devices nor the registry's load-time one may show up.
    EXPECT_TRUE(this->devices(open_interface(hTL, "HCYVirt/Custom0")).empty());
    // An empty optional removes the variable again.
    platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, std::nullopt);
}

// Entries that share an Id all load, in the file's order; the ID reaches the first of them, for its info and
// for its opening.
TEST_F(VirtualSystem, EntriesSharingAnIdListInFileOrderAndTheIdReachesTheFirst)
{
    // The process ID keeps the file names of test processes running side by side apart.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qrv_twins_" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // the system reads it.
    std::ofstream(path) << R"({"Devices":[{"Device":{"Id":"a","ModelName":"First"}},{"Device":{"Id":"b"}},)"
                           R"({"Device":{"Id":"a","ModelName":"Second"}},{"Device":{"Id":"c"}}]})";
    ASSERT_TRUE(platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, platform::utf8_of(path)));
    const TL_HANDLE hTL = open_system();
    // The configuration has been read by the time TLOpen returns, so the variable and the file can
    // go at once, before a failed assertion could end the test and leave them behind.
    platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, std::nullopt);
    std::filesystem::remove(path);
    const IF_HANDLE hIface = open_interface(hTL, "HCYVirt/Custom0");

    std::vector<std::pair<std::string, std::string>> listed; // ID and the model that ID answers
    for (const DeviceView& device : this->devices(hIface))
        listed.emplace_back(device.id, device.model);
    // All four entries keep their places. The third is the second "a" entry, yet its model reads
    // First, because the query goes by ID and the first match answers. Entries without a model
    // name get the default one.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"a", "First"}, {"b", "Virtual Camera"}, {"a", "First"}, {"c", "Virtual Camera"}}));
    DEV_HANDLE hDevice = nullptr;
    ASSERT_EQ(gentl.IFOpenDevice(hIface, "a", DEVICE_ACCESS_READONLY, &hDevice), GC_ERR_SUCCESS);
    // Asked of the opened device itself, this shows which of the two "a" entries the open call
    // picked.
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
                  return gentl.DevGetInfo(hDevice, DEVICE_INFO_MODEL, type, buffer, size);
              }),
              "First");
    EXPECT_EQ(gentl.DevClose(hDevice), GC_ERR_SUCCESS);
}

} // namespace
} // namespace VirtualCameraTest
