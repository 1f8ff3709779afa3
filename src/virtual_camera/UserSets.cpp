#include "virtual_camera/UserSets.h"

namespace VirtualCamera {

const device_properties& user_set_slots::default_start_set() const noexcept
{
    const bool in_range = UserSetDefault >= 0 && static_cast<std::size_t>(UserSetDefault) < user_sets.size();
    return user_sets[in_range ? static_cast<std::size_t>(UserSetDefault) : std::size_t{user_set_default}];
}

} // namespace VirtualCamera
