#pragma once

#include <img/fourcc.h>

#include <bit>
#include <cstdint>
#include <cstring>

// How the interleaved colour formats lay out one pixel: blue, green, red (and alpha), multi-byte samples
// little-endian.
namespace pixel_convert::portable {

static_assert(std::endian::native == std::endian::little, "samples are stored in host order");

enum channel : int { blue = 0, green = 1, red = 2 };

// Unaligned loads and stores of samples and vectors, in host order.
template <typename T>
inline T load_as(const uint8_t* p) noexcept
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void store_as(uint8_t* p, T v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

inline uint16_t load_u16(const uint8_t* p) noexcept
{
    return load_as<uint16_t>(p);
}

inline void store_u16(uint8_t* p, uint16_t v) noexcept
{
    store_as(p, v);
}

// A source pixel's channel as the 16-bit sample of the deep encodings: 8-bit channels enter as c << 8.
template <int BytesPerPixel>
struct bgr8_pixels
{
    static constexpr int bytes = BytesPerPixel;
    static constexpr uint32_t fourcc = img::make_fourcc(BytesPerPixel == 3 ? "BGR3" : "BGR4");
    static uint16_t sample16(const uint8_t* pixel, int channel) noexcept
    {
        return static_cast<uint16_t>(pixel[channel] << 8);
    }
};

using bgr24_pixels = bgr8_pixels<3>; // "BGR3"
using bgra32_pixels = bgr8_pixels<4>; // "BGR4"

struct rgb64_pixels // "RGB6": four uint16 samples, blue, green, red, alpha
{
    static constexpr int bytes = 8;
    static constexpr uint32_t fourcc = img::make_fourcc("RGB6");
    static uint16_t sample16(const uint8_t* pixel, int channel) noexcept { return load_u16(pixel + 2 * channel); }
};

} // namespace pixel_convert::portable
