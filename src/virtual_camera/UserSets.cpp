/*
 * Translates between user set numbers, names and stored sets. Both accessors go through
 * start_set_index, so the set and the name they return agree whatever UserSetDefault holds.
 */
#include "virtual_camera/UserSets.h"

namespace VirtualCamera {

namespace {

std::size_t start_set_index(int32_t value) noexcept
{
    // 2 stays 2, while 3 and -1 both become 0, the Default set, so the array index is in range.
    const bool in_range = value >= 0 && static_cast<std::size_t>(value) < user_set_count;
    return in_range ? static_cast<std::size_t>(value) : std::size_t{user_set_default};
}

} // namespace

std::optional<user_set_index> user_set_named(std::string_view name) noexcept
{
    for (std::size_t index = 0; index < user_set_names.size(); ++index)
        if (user_set_names[index] == name)
            return static_cast<user_set_index>(index);
    return std::nullopt;
}

const device_properties& user_set_slots::default_start_set() const noexcept
{
    return user_sets[start_set_index(UserSetDefault)];
}

std::string_view user_set_slots::default_start_set_name() const noexcept
{
    return user_set_names[start_set_index(UserSetDefault)];
}

} // namespace VirtualCamera
