// The virtual system in this process: interface identities and numbers, and its hooks.
#include "virtual_camera/Interface.h"
#include "virtual_camera/System.h"
#include "virtual_camera/VirtualInterfaceRegistry.h"

#include <gtest/gtest.h>

namespace VirtualCamera {
namespace {

// Each test case runs in its own process: the registry holds its load-time content.
class VirtualSystemInProcess : public testing::Test {
protected:
    // Closed as TLClose closes it: its open interfaces share its ownership until then.
    ~VirtualSystemInProcess() override { system->CloseAllInterfaces(); }

    // A system takes the registry's interfaces when it is built, so each test starts with
    // HCYVirt/Custom0, which has used up number 0.
    std::shared_ptr<System> system = std::make_shared<System>();

    // The record of an interface, through the open interface object.
    const GenTL::Producer::InterfaceInfo& opened(const std::string& id)
    {
        // An interface that is already open is reused, so a test can ask for the same ID
        // repeatedly.
        std::shared_ptr<Interface> iface = system->find_open_virtual_interface(id);
        if (iface == nullptr) {
            // OpenInterface looks in the list made by the last update, so interfaces added since
            // then need this first.
            EXPECT_TRUE(system->UpdateInterfaceList(nullptr, 0).ok());
            GenTL::IF_HANDLE hIface = nullptr;
            const GenTL::Error opened = system->OpenInterface(id.c_str(), &hIface);
            EXPECT_TRUE(opened.ok()) << id << ": " << opened.text();
            iface = system->find_open_virtual_interface(id);
        }
        // The function returns a reference and has nothing to refer to here; GoogleTest reports
        // the exception as a failure.
        if (iface == nullptr)
            throw std::runtime_error("not open: " + id);
        // The reference outlasts the local pointer because the system keeps the interface open.
        return iface->registered().info;
    }

    uint32_t interface_count()
    {
        // The count comes from the list of the last update, so without this it would miss recent
        // changes.
        EXPECT_TRUE(system->UpdateInterfaceList(nullptr, 0).ok());
        uint32_t count = 0;
        EXPECT_TRUE(system->GetNumInterfaces(&count).ok());
        return count;
    }
};

// Third octet of a virtual GigE Vision interface's address: its number.
uint32_t interface_number(const GenTL::Producer::InterfaceInfo& info)
{
    return info.gev.default_ip_address >> 8 & 0xFF;
}

TEST_F(VirtualSystemInProcess, InterfaceNumbersWrapBefore255)
{
    // The additions get the IDs GEV1 to GEV256. Their numbers run from 1 to 254, then start again
    // at 0, so GEV255 has number 0 and GEV256 number 1, while the index in the ID does not wrap.
    for (int i = 0; i < 256; ++i) // the registry's interface took number 0
        system->add_interface({}, {}, "GEV", false);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV1")), 1u);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV254")), 254u);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV255")), 0u);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV256")), 1u);
    EXPECT_EQ(opened("HCYVirt/GEV254").gev.mac_address & 0xFFFFFF, 0xA000FEu);
}

TEST_F(VirtualSystemInProcess, OnlyIfEmptyAddsNothingAndCountsNothing)
{
    // The last argument asks for an interface only if the system has none. It has one, so neither
    // the index nor the number may advance, and the next addition still gets 1 for both.
    system->add_interface({}, {}, "GEV", true);
    EXPECT_EQ(interface_count(), 1u);
    system->add_interface({}, {}, "GEV", false);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV1")), 1u);
}

TEST_F(VirtualSystemInProcess, IndexRestartsAfterResetButNumbersGoOn)
{
    // Takes number 1. The reset restarts the index at 0 but not the number, so the next interface
    // is GEV0 with number 2.
    system->add_interface({}, {}, "GEV", false);
    system->reset_enumeration();
    EXPECT_EQ(interface_count(), 0u);
    system->add_device_record({"M", {}, {}, {}}); // no interface: nothing happens
    system->add_interface({}, {}, "GEV", false);
    const GenTL::Producer::InterfaceInfo& info = opened("HCYVirt/GEV0");
    EXPECT_EQ(info.display_name, "HCY Virtual GEV Interface #0");
    EXPECT_EQ(interface_number(info), 2u);
}

TEST_F(VirtualSystemInProcess, EmptyTypeGivesUnknownInterface)
{
    // Removes the registry's interface so that the one added next gets index 0.
    system->reset_enumeration();
    system->add_interface({}, {}, "", false);
    const GenTL::Producer::InterfaceInfo& info = opened("HCYVirt/0");
    EXPECT_EQ(info.display_name, "HCY Virtual  Interface #0");
    EXPECT_EQ(info.tl_type, "Unknown");
}

TEST_F(VirtualSystemInProcess, TestModeGivesEveryInterfaceNumberZero)
{
    interface_registry().reset_for_tests();
    // Replaces the fixture's system, which was built before the registry entered test mode and
    // would still number its interfaces.
    system = std::make_shared<System>();
    system->add_interface({}, {}, "GEV", false);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV0")), 0u);
    EXPECT_EQ(interface_number(opened("HCYVirt/GEV1")), 0u);
    const std::shared_ptr<Interface> first = system->find_open_virtual_interface("HCYVirt/GEV0");
    ASSERT_EQ(first->registered().devices.size(), 1u);
    EXPECT_TRUE(first->registered().devices[0]->test_values());
    // A system puts a new device on its newest interface, here GEV1, whereas the registry uses its
    // first. Devices added this way do not carry the test values, even in test mode.
    system->add_device_record({});
    EXPECT_FALSE(system->find_open_virtual_interface("HCYVirt/GEV1")->registered().devices.at(0)->test_values());
}

TEST_F(VirtualSystemInProcess, InterfaceThatLeftTheSystemCannotBeOpened)
{
    // The count also updates the list, so the ID is known to the system when the open below is
    // refused.
    EXPECT_EQ(interface_count(), 1u);
    system->reset_enumeration(); // listed until the next update
    GenTL::IF_HANDLE hIface = nullptr;
    const GenTL::Error error = system->OpenInterface("HCYVirt/Custom0", &hIface);
    EXPECT_EQ(error.code(), GenTL::GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(error.message(), "Failed to find interface 'HCYVirt/Custom0' in running list.");
}

TEST_F(VirtualSystemInProcess, InterfaceIdentifiersCompareExactly)
{
    // This ID differs from the registry's interface only in case. Both must open, each with its
    // own record.
    system->add_interface("hcyvirt/custom0", "lower", "Custom", false);
    EXPECT_EQ(opened("hcyvirt/custom0").display_name, "lower");
    EXPECT_EQ(opened("HCYVirt/Custom0").display_name, "HCY Virtual Custom Interface #0");
}

} // namespace
} // namespace VirtualCamera
