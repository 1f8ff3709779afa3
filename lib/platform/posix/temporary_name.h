#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

// The hidden names under which a new file stands beside the one it replaces: ".<name>.<process>.<count>.tmp".
namespace platform::temporary_name {

// Tries fresh names for a new file standing for `name` until `make` takes one (returns true) or fails (false,
// with errno set) for another reason than a name already taken. `made` is then the name taken.
std::error_code make_under_new_name(std::string_view name, const std::function<bool(const std::string&)>& make,
                                    std::string& made);

// Whether `entry` is a name this naming gave a new file of `name`, in a process that has ended.
bool left_by_ended_process(std::string_view entry, std::string_view name);

} // namespace platform::temporary_name
