/*
 * Tests the device list of an interface: how records are added, marked, refreshed and looked up by
 * identifier. Marking a record as removed or awaiting reset leaves it in the list; refresh_devices
 * later drops the removed ones and puts new records in place of the reset ones. Several records
 * may share an identifier in the meantime, so the lookup has to choose among them. Tests hold the
 * interface's mutex around direct calls to the lookup and to mark_devices_removed.
 */
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/RegisteredInterface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VirtualCamera {
namespace {

// Interfaces made here share one identifier and name and differ only in type.
std::shared_ptr<registered_interface> make_interface(interface_tl_type type)
{
    return std::make_shared<registered_interface>(make_interface_info("HCYVirt/T0", "T", type, 0));
}

// Keeps list order and duplicates, so comparing the result checks both.
std::vector<std::string> ids(registered_interface& iface)
{
    std::vector<std::string> result;
    for (const GenTL::Producer::DeviceInfo& info : device_infos(iface))
        result.push_back(info.id);
    return result;
}

// Without arguments all four fields are empty, which leaves model and serial number to be filled
// in by add_registered_device.
registry_device_entry entry(std::string model = {}, std::string serial = {})
{
    return {std::move(model), std::move(serial), {}, {}};
}

// Every test runs in a process of its own, so device numbers start at 0.
TEST(DeviceList, DevicesAreNumberedAcrossInterfaces)
{
    auto gev = make_interface(interface_tl_type::GEV);
    auto custom = make_interface(interface_tl_type::Custom);
    add_registered_device(*gev, entry(), false);
    add_registered_device(*custom, {"Cam", "S7", "1.0", "user"}, false);
    // The third device in all but the second of this interface. It gets number 2, since number 1
    // went to the other interface.
    add_registered_device(*gev, entry(), false);

    const auto gev_devices = device_infos(*gev);
    ASSERT_EQ(gev_devices.size(), 2u);
    EXPECT_EQ(gev_devices[0].id, "HCyVirtualDevice/0");
    // An empty serial number is made from the device number and an empty model from the interface
    // type, while an empty version stays empty.
    EXPECT_EQ(gev_devices[0].serial_number, "ser_0");
    EXPECT_EQ(gev_devices[0].model, "Virtual GEV Camera");
    EXPECT_EQ(gev_devices[0].version, "");
    EXPECT_EQ(gev_devices[1].id, "HCyVirtualDevice/2");

    const auto custom_devices = device_infos(*custom);
    ASSERT_EQ(custom_devices.size(), 1u);
    EXPECT_EQ(custom_devices[0].id, "HCyVirtualDevice/1");
    // Given values are kept; only the identifier still comes from the shared numbering.
    EXPECT_EQ(custom_devices[0].serial_number, "S7");
    EXPECT_EQ(custom_devices[0].model, "Cam");
    EXPECT_EQ(custom_devices[0].version, "1.0");
    EXPECT_EQ(custom_devices[0].user_defined_name, std::optional<std::string>("user"));
}

TEST(DeviceList, TestDevicesCarryTestValuesWithoutTransform)
{
    auto iface = make_interface(interface_tl_type::GEV);
    // The last argument asks for test values, which also switches the generator transform off.
    add_registered_device(*iface, entry(), true);
    add_registered_device(*iface, entry(), false);
    EXPECT_TRUE(iface->devices[0]->test_values());
    EXPECT_FALSE(iface->devices[0]->properties().GeneratorTransformEnable);
    EXPECT_FALSE(iface->devices[1]->test_values());
    EXPECT_TRUE(iface->devices[1]->properties().GeneratorTransformEnable);
}

TEST(DeviceList, RefreshDropsRemovedAndRenewsResetDevicesAtTheEnd)
{
    auto iface = make_interface(interface_tl_type::Custom);
    // Only device 1 gets test values, so that the renewed record can be seen to lose them.
    for (int i = 0; i < 4; ++i)
        add_registered_device(*iface, entry(), i == 1);
    const std::shared_ptr<registered_device> reset = iface->devices[1];
    // Slot 2 differs from the defaults in its height and is named as the default set, so a height
    // of 480 after renewal proves where the values came from.
    reset->with_user_sets([](user_set_slots& slots, device_properties&) {
        slots.user_sets[2].Height = 480;
        slots.UserSetDefault = 2;
    });
    reset->mark_reset_pending();
    iface->devices[2]->mark_removed();
    iface->devices[3]->mark_reset_pending();
    iface->devices[3]->mark_removed(); // removed wins: not renewed

    // Device 0 stays, 2 and 3 are dropped, and 1 is replaced by a new record with the same
    // identity.
    refresh_devices(*iface);
    EXPECT_EQ(ids(*iface), (std::vector<std::string>{"HCyVirtualDevice/0", "HCyVirtualDevice/1"}));
    const std::shared_ptr<registered_device> renewed = iface->devices[1];
    // Compares pointers: renewal makes a new object, and the old record lives on here through the
    // reset pointer.
    EXPECT_NE(renewed, reset);
    EXPECT_EQ(renewed->info(), reset->info());
    EXPECT_EQ(renewed->properties().Height, 480);
    EXPECT_FALSE(renewed->test_values());
    EXPECT_TRUE(renewed->live());
    // Lookups by ID follow the new order.
    std::lock_guard lock(iface->mutex);
    EXPECT_EQ(find_device_to_open(*iface, renewed->info().id), renewed);
    EXPECT_EQ(find_device_to_open(*iface, "HCyVirtualDevice/0"), iface->devices[0]);
    // Once the refresh has dropped a removed record, its identifier is unknown.
    EXPECT_EQ(find_device_to_open(*iface, "HCyVirtualDevice/2"), nullptr);
}

// A raw UserSetDefault past the three sets renews the device from the defaults.
TEST(DeviceList, RenewalWithOutOfRangeUserSetDefaultStartsFromDefaults)
{
    auto iface = make_interface(interface_tl_type::Custom);
    add_registered_device(*iface, entry(), false);
    // The slots have indices 0 to 2, so 7 names none. The width of 8 in the current set shows that
    // current values are not carried over either.
    iface->devices[0]->with_user_sets([](user_set_slots& slots, device_properties& current) {
        slots.UserSetDefault = 7;
        current.Width = 8;
    });
    iface->devices[0]->mark_reset_pending();
    refresh_devices(*iface);
    ASSERT_EQ(iface->devices.size(), 1u);
    // The defaults, with the automatic exposure limit that the default frame rate gives.
    device_properties defaults;
    // In microseconds: 1e6 divided by the default 30 frames per second is about 33333.
    defaults.ExposureAutoUpperLimit = 1e6f / defaults.AcquisitionFrameRate;
    EXPECT_EQ(iface->devices[0]->properties(), defaults);
}

TEST(DeviceList, ConfigDevicesReplaceTheirNamesakes)
{
    auto iface = make_interface(interface_tl_type::Custom);
    add_registered_device(*iface, entry(), false);
    add_registered_device(*iface, entry(), false);
    const std::string id = iface->devices[0]->info().id;
    GenTL::Producer::DeviceInfo info = iface->devices[0]->info();
    // Both new records carry the identifier of device 0 and so are namesakes of each other as
    // well.
    add_config_devices(*iface, {std::make_shared<registered_device>(info), std::make_shared<registered_device>(info)});
    ASSERT_EQ(iface->devices.size(), 4u);
    // Only the record already in the list is marked. The first new record is not removed by the
    // second, and the old one stays in the list until the refresh, hence four entries.
    EXPECT_TRUE(iface->devices[0]->removed());
    EXPECT_FALSE(iface->devices[1]->removed());
    EXPECT_FALSE(iface->devices[2]->removed());
    refresh_devices(*iface);
    EXPECT_EQ(ids(*iface), (std::vector<std::string>{"HCyVirtualDevice/1", id, id}));
    std::lock_guard lock(iface->mutex);
    // Of the two live records with this identifier, the earlier one in the list is found.
    EXPECT_EQ(find_device_to_open(*iface, id), iface->devices[1]);
}

TEST(DeviceList, MarkRemovedHitsEveryNamesake)
{
    auto iface = make_interface(interface_tl_type::Custom);
    add_registered_device(*iface, entry(), false);
    const GenTL::Producer::DeviceInfo info = iface->devices[0]->info();
    // Added to the list directly, since add_config_devices would mark the existing namesake as
    // removed.
    iface->devices.push_back(std::make_shared<registered_device>(info));
    std::lock_guard lock(iface->mutex);
    mark_devices_removed(*iface, info.id);
    EXPECT_TRUE(std::all_of(iface->devices.begin(), iface->devices.end(), [](auto& d) { return d->removed(); }));
}

// States of two records with the same identifier. A record is live when it is neither removed nor
// awaiting reset.
struct OpenCase {
    bool first_removed;
    bool first_reset;
    bool second_removed;
    int expected; // index of the record opened
};

class DeviceToOpen : public ::testing::TestWithParam<OpenCase> {};

// Two records with one identifier: the first live one opens; with none live, the first.
TEST_P(DeviceToOpen, FirstLiveRecordWins)
{
    const OpenCase& c = GetParam();
    auto iface = make_interface(interface_tl_type::Custom);
    add_registered_device(*iface, entry(), false);
    const GenTL::Producer::DeviceInfo info = iface->devices[0]->info();
    iface->devices.push_back(std::make_shared<registered_device>(info));
    if (c.first_removed)
        iface->devices[0]->mark_removed();
    if (c.first_reset)
        iface->devices[0]->mark_reset_pending();
    if (c.second_removed)
        iface->devices[1]->mark_removed();
    std::lock_guard lock(iface->mutex);
    // Compares pointers, because both records hold equal information and only the object tells
    // them apart.
    EXPECT_EQ(find_device_to_open(*iface, info.id), iface->devices[c.expected]);
    EXPECT_EQ(find_device_to_open(*iface, "HCyVirtualDevice/99"), nullptr);
    // Identifiers are matched with regard to case.
    EXPECT_EQ(find_device_to_open(*iface, "hcyvirtualdevice/0"), nullptr);
}

// A removed or reset first record gives way to a live second one. In the last case both are
// removed, and the lookup falls back to index 0 instead of returning null.
INSTANTIATE_TEST_SUITE_P(Flags, DeviceToOpen,
                         ::testing::Values(OpenCase{false, false, false, 0}, OpenCase{true, false, false, 1},
                                           OpenCase{false, true, false, 1}, OpenCase{true, false, true, 0}));

} // namespace
} // namespace VirtualCamera
