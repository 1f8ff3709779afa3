#pragma once

#include <cstdint>

// How the 10- and 12-bit Bayer and mono formats store their samples, and the Bayer phase of a format.
namespace pixel_convert {

enum class packing : uint32_t {
    bits10_in16 = 0,   // one little-endian word per sample, value in bits 9..0
    mipi10 = 1,        // four samples in five bytes, the low bits last
    packed10_lsb = 2,  // four samples in one little-endian 40-bit number
    bits12_in16 = 3,   // one little-endian word per sample, value in bits 11..0
    mipi12 = 4,        // two high bytes, then the low nibbles
    packed12 = 5,      // the low nibbles in the middle byte
    packed12_lsb = 6,  // two samples in one little-endian 24-bit number
    none = 7,          // not a 10- or 12-bit layout
};

struct packing_info
{
    uint32_t packing_class = static_cast<uint32_t>(packing::none);
    bool is_mono = false;
    uint32_t bayer_phase = 3; // 0 blue-green, 1 green-blue, 2 green-red, 3 red-green first
};

packing_info packing_class_of(uint32_t fourcc) noexcept;

// The phase of pixel (0, 0): 0 blue-green, 1 green-blue, 2 green-red, 3 red-green; 1 for every non-Bayer format.
int32_t bayer_phase_of(uint32_t fourcc) noexcept;

// The phase of row y's first pixel: odd rows have the partner phase.
inline int32_t bayer_row_phase(uint32_t fourcc, int32_t y) noexcept
{
    const int32_t phase = bayer_phase_of(fourcc);
    return (y & 1) != 0 ? phase ^ 2 : phase;
}

} // namespace pixel_convert
