/*
 * Turns numbers into locale-independent text. Each function picks a base or format and hands it to
 * one template, which lets std::to_chars fill a stack buffer and copies the used part into a
 * string.
 */
#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace genicam_gen::detail {
namespace {

// Large enough for any double in fixed notation with six decimals.
using number_buffer = std::array<char, 400>;

template <class... Format>
std::string to_text(const auto& value, Format... format) {
    // The longest fixed text takes 317 characters: a sign, 309 integer digits, the point and six
    // decimals.
    number_buffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string decimal_text(std::int64_t value) {
    return to_text(value);
}

std::string decimal_text(std::uint64_t value) {
    return to_text(value);
}

std::string hex_text(std::uint64_t value) {
    auto text = to_text(value, 16);
    // std::to_chars gives lower-case digits, so 2af becomes 2AF here.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c; });
    return text;
}

std::string prefixed_hex_text(std::uint64_t value) {
    return "0x" + hex_text(value);
}

std::string address_text(std::int64_t value) {
    // The sign is tested before the cast, which would otherwise turn -1 into sixteen F digits.
    return value < 0 ? decimal_text(value) : prefixed_hex_text(static_cast<std::uint64_t>(value));
}

std::string general_text(double value) {
    return to_text(value, std::chars_format::general, 17);
}

std::string fixed_text(double value) {
    return to_text(value, std::chars_format::fixed, 6);
}

}  // namespace genicam_gen::detail
