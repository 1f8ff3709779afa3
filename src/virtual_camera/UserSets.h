#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace VirtualCamera {

// Entry values of UserSetSelector and UserSetDefault; they index `user_set_slots::user_sets`.
enum user_set_index : int32_t {
    user_set_default = 0,
    user_set_0 = 1,
    user_set_1 = 2,
};
inline constexpr std::size_t user_set_count = 3;

// The stored property sets of one device and which of them a re-created device starts from.
struct user_set_slots {
    int32_t UserSetDefault = user_set_default;
    bool user_sets_dirty = false; // a set was saved or read from a configuration file
    std::array<device_properties, user_set_count> user_sets{}; // element 0 always holds the defaults

    // The set that UserSetDefault names; a value outside the three sets counts as Default.
    const device_properties& default_start_set() const noexcept;
};

} // namespace VirtualCamera
