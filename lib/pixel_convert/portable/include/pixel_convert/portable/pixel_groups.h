#pragma once

#include <cstdint>
#include <cstring>

namespace pixel_convert::portable {

// Writes a row of a layout that packs `Group` pixels into `Bytes` bytes. pack_group(x, count, out) writes
// the group of `count` pixels that starts at column x into out[0, Bytes). An incomplete last group is packed
// aside and only its bytes that lie inside the line (count x BitsPerPixel / 8, truncated) are stored, so a
// row of any width never writes past its line bytes.
template <int Group, int Bytes, int BitsPerPixel, typename PackGroup>
inline void write_grouped_row(uint8_t* dst, int32_t width, PackGroup&& pack_group) noexcept
{
    int32_t x = 0;
    for (; x + Group <= width; x += Group, dst += Bytes)
        pack_group(x, Group, dst);
    if (x < width) {
        const int32_t count = width - x;
        uint8_t last[Bytes] = {};
        pack_group(x, count, last);
        std::memcpy(dst, last, static_cast<size_t>(count * BitsPerPixel / 8));
    }
}

} // namespace pixel_convert::portable

namespace pixel_convert::portable {

// Reads a row of such a layout: unpack_group(x, count, in) reads the group of `count` pixels at column x from
// in[0, Bytes). An incomplete last group is copied aside from the bytes that lie inside the line, the rest
// of the group zero, so a row of any width never reads past its line bytes.
template <int Group, int Bytes, int BitsPerPixel, typename UnpackGroup>
inline void read_grouped_row(const uint8_t* src, int32_t width, UnpackGroup&& unpack_group) noexcept
{
    int32_t x = 0;
    for (; x + Group <= width; x += Group, src += Bytes)
        unpack_group(x, Group, src);
    if (x < width) {
        const int32_t count = width - x;
        uint8_t last[Bytes] = {};
        std::memcpy(last, src, static_cast<size_t>(count * BitsPerPixel / 8));
        unpack_group(x, count, last);
    }
}

} // namespace pixel_convert::portable
