#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace VirtualCamera {

// Entry values of UserSetSelector and UserSetDefault; they index `user_set_slots::user_sets`.
enum user_set_index : int32_t {
    user_set_default = 0,
    user_set_0 = 1,
    user_set_1 = 2,
};
inline constexpr std::size_t user_set_count = 3;

// The entry names of UserSetSelector and UserSetDefault, by their values.
inline constexpr std::array<std::string_view, user_set_count> user_set_names{"Default", "UserSet0", "UserSet1"};

// The value of the entry of this name; none for another name.
std::optional<user_set_index> user_set_named(std::string_view name) noexcept;

// The stored property sets of one device and which of them a re-created device starts from.
struct user_set_slots {
    int32_t UserSetDefault = user_set_default;
    bool user_sets_dirty = false; // a set was saved or read from a configuration file
    std::array<device_properties, user_set_count> user_sets{}; // element 0 always holds the defaults

    // The set that UserSetDefault names; a value outside the three sets counts as Default.
    const device_properties& default_start_set() const noexcept;
    // The entry name of UserSetDefault, counted as default_start_set counts it.
    std::string_view default_start_set_name() const noexcept;
};

} // namespace VirtualCamera
