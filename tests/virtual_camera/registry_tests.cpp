/*
 * Checks the process-wide registry that lists the virtual interfaces and their devices. Calls on
 * the one shared object change it, and a snapshot is then compared entry by entry with the
 * expected content. Expectations build on the load-time content, so a test that ran after another
 * in the same process would start from the wrong state.
 */
#include "virtual_camera/VirtualInterfaceRegistry.h"

#include <gtest/gtest.h>

namespace VirtualCamera {
namespace {

// Each test case runs in its own process, so every test starts from the load-time content.
registry_interface_entry interface_entry(std::string name, std::string type, std::vector<registry_device_entry> devices)
{
    return {std::move(name), std::move(type), std::move(devices)};
}

TEST(Registry, StartsWithOneCustomInterfaceHoldingOneDevice)
{
    const registry_snapshot snapshot = interface_registry().snapshot();
    EXPECT_FALSE(snapshot.test_mode);
    ASSERT_EQ(snapshot.interfaces.size(), 1u);
    EXPECT_EQ(snapshot.interfaces[0], interface_entry("", "Custom", {{"", "", "1.0", ""}}));
}

TEST(Registry, DevicesGoToTheFirstInterface)
{
    virtual_interface_registry& registry = interface_registry();
    registry.add_interface("A");
    registry.add_devices(3, {"X", {}, {}, {}});
    // With an interface present, a count of zero or less adds nothing: one load-time device and
    // three X make four.
    registry.add_devices(0, {"Y", {}, {}, {}});
    registry.add_devices(-2, {"Y", {}, {}, {}});
    const registry_snapshot snapshot = registry.snapshot();
    ASSERT_EQ(snapshot.interfaces.size(), 2u);
    EXPECT_EQ(snapshot.interfaces[0].devices.size(), 4u);
    EXPECT_EQ(snapshot.interfaces[0].devices[3].model_name, "X");
    // A has the default type, and it has no devices although they were added after it.
    EXPECT_EQ(snapshot.interfaces[1], interface_entry("A", "Custom", {}));
}

TEST(Registry, ResetSetsTheDefaultTypeAndEmptiesTheList)
{
    virtual_interface_registry& registry = interface_registry();
    registry.reset_enumeration("GEV");
    EXPECT_TRUE(registry.snapshot().interfaces.empty());
    // Even a count of zero creates the missing interface, with the type given to the last reset.
    registry.add_devices(0, {});
    EXPECT_EQ(registry.snapshot().interfaces, std::vector{interface_entry("", "GEV", {})});
    registry.reset_enumeration("");
    registry.add_interface("B");
    EXPECT_EQ(registry.snapshot().interfaces, std::vector{interface_entry("B", "", {})});
}

TEST(Registry, ResetForTestsLeavesOneGevInterfaceInTestMode)
{
    virtual_interface_registry& registry = interface_registry();
    // Added only to show that the test reset drops it.
    registry.add_interface("A");
    registry.reset_for_tests();
    const registry_snapshot snapshot = registry.snapshot();
    EXPECT_TRUE(snapshot.test_mode);
    EXPECT_EQ(snapshot.interfaces, std::vector{interface_entry("", "GEV", {registry_device_entry{}})});
    // A plain reset replaces the content but does not leave test mode.
    registry.reset_enumeration("Custom");
    EXPECT_TRUE(registry.snapshot().test_mode);
}

} // namespace
} // namespace VirtualCamera
