#pragma once

#include <cstdint>

namespace img {

// A FourCC keeps its first character in the lowest byte ('Y800' == 0x30303859).
constexpr uint32_t make_fourcc(char c0, char c1, char c2, char c3) noexcept
{
    return static_cast<uint32_t>(static_cast<uint8_t>(c0)) | static_cast<uint32_t>(static_cast<uint8_t>(c1)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c2)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c3)) << 24;
}

constexpr uint32_t make_fourcc(const char (&text)[5]) noexcept
{
    return make_fourcc(text[0], text[1], text[2], text[3]);
}

} // namespace img
