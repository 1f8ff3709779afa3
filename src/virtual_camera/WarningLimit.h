#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace VirtualCamera {

// Bounds the warnings one file or folder can make: of each kind, only the first few are printed, and the rest are
// counted for one closing line ("and 9,980 more unknown keys").
class warning_limit {
public:
    static constexpr std::size_t shown_per_kind = 5;

    explicit warning_limit(std::size_t shown = shown_per_kind) : shown_(shown) {}

    // Counts one warning of `kind` (a plural noun, "unknown keys"); true while it is still to be printed.
    bool admit(std::string_view kind);
    // Counts `count` warnings of `kind` at once, as that many calls of `admit` would, and prints none of them.
    void count_unprinted(std::string_view kind, std::size_t count);
    // One line for each kind that passed the limit, in the order of the kinds' names.
    std::vector<std::string> omitted() const;

private:
    std::size_t& count_of(std::string_view kind);

    std::size_t shown_;
    std::map<std::string, std::size_t, std::less<>> counts_;
};

} // namespace VirtualCamera
