/*
 * Checks how a device's current properties are saved into its user set slots, how one slot is
 * chosen as the default, and what a renewed device starts with. Each test builds its own device,
 * edits the current properties through with_properties, calls user_set_save or
 * set_user_set_default, and reads the outcome back from user_sets(). A save copies the properties
 * as they are at that moment, so the order of edits and saves decides what a slot holds.
 */
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/RegisteredDevice.h"
#include "virtual_camera/UserSetCommands.h"

#include <gtest/gtest.h>

namespace VirtualCamera {
namespace {

std::shared_ptr<registered_device> make_device()
{
    return std::make_shared<registered_device>(make_custom_device_info({"Dev0"}));
}

struct refused_save {
    uint32_t selector;
    GenTL::GC_ERROR code;
    std::string_view message;
};

TEST(UserSets, RefusedSavesChangeNothing)
{
    // UserSetDefault is a known set that may not be overwritten, so it is denied access, while 3,
    // the first value past the sets, and the largest uint32_t are invalid selectors. The code
    // tells the two cases apart.
    for (const refused_save& save : {refused_save{user_set_default, GenTL::GC_ERR_ACCESS_DENIED,
                                                  "UserSetDefault is not overwrite able."},
                                     refused_save{3, GenTL::GC_ERR_INVALID_PARAMETER, "Invalid UserSet selected."},
                                     refused_save{0xFFFFFFFF, GenTL::GC_ERR_INVALID_PARAMETER,
                                                  "Invalid UserSet selected."}}) {
        auto device = make_device();
        // Moves the current set away from the defaults. Otherwise a save that wrongly went through
        // would copy default values, and the loop over the slots could not notice it.
        device->with_properties([](device_properties& p) { p.Width = 64; });
        const GenTL::Error result = user_set_save(save.selector, *device);
        EXPECT_EQ(result.code(), save.code);
        EXPECT_EQ(result.message(), save.message);
        const user_set_slots sets = device->user_sets();
        EXPECT_FALSE(sets.user_sets_dirty);
        for (const device_properties& set : sets.user_sets)
            EXPECT_EQ(set, device_properties{});
    }
}

TEST(UserSets, SaveCopiesTheCurrentSetIntoTheSelectedOne)
{
    auto device = make_device();
    device->with_properties([](device_properties& p) {
        p.Width = 64;
        p.VignetteParamAmount = 0.25f;
    });
    ASSERT_TRUE(user_set_save(user_set_1, *device).ok());
    const user_set_slots sets = device->user_sets();
    EXPECT_TRUE(sets.user_sets_dirty);
    EXPECT_EQ(sets.user_sets[user_set_1], device->properties());
    EXPECT_EQ(sets.user_sets[user_set_0], device_properties{});
    EXPECT_EQ(sets.user_sets[user_set_default], device_properties{});
}

TEST(UserSets, UserSetDefaultTakesOnlyTheThreeSets)
{
    auto device = make_device();
    for (const int32_t value : {3, -1, 1000})
        EXPECT_EQ(set_user_set_default(*device, value).code(), GenTL::GC_ERR_INVALID_VALUE) << value;
    EXPECT_EQ(device->user_sets().UserSetDefault, user_set_default);
    for (const int32_t value : {2, 1, 0}) {
        EXPECT_TRUE(set_user_set_default(*device, value).ok());
        EXPECT_EQ(device->user_sets().UserSetDefault, value);
    }
}

TEST(UserSets, RenewedDeviceStartsFromTheDefaultSet)
{
    auto device = make_device();
    device->with_properties([](device_properties& p) { p.Height = 99; });
    ASSERT_TRUE(user_set_save(user_set_1, *device).ok());
    // Gives the current set a third height, so that the source of the renewed one is clear: 99 can
    // come only from the saved slot, 5 would be the old device's current set.
    device->with_properties([](device_properties& p) { p.Height = 5; });
    ASSERT_TRUE(set_user_set_default(*device, user_set_1).ok());
    const auto renewed = device->renew();
    EXPECT_EQ(renewed->properties().Height, 99);
    // The slots go over to the renewed device with their dirty flag, so a save made before the
    // renewal still counts as a change.
    EXPECT_TRUE(renewed->user_sets().user_sets_dirty);
}

} // namespace
} // namespace VirtualCamera
