#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace text::detail {

struct code_point {
    char32_t value;
    std::size_t length; // bytes
};

// The UTF-8 character at the front of a non-empty `text`, when it is one: no overlong form, no surrogate,
// nothing past U+10FFFF. ASCII is left to the caller.
std::optional<code_point> leading_character(std::string_view text);

} // namespace text::detail
