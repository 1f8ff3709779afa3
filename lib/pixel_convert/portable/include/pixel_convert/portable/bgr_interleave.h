#pragma once

#include "pixel_convert/portable/byte_vectors.h"
#include <img/vector_shuffle.h>

#include <cstdint>

// Sixteen colour pixels from three planes of bytes into "BGR3" or "BGR4", as the demosaic rows write them.
namespace pixel_convert::portable {

struct colour_vectors
{
    u8x16 r, g, b;
};

// Byte masks that interleave 16 pixels of three planes into "BGR3" (Bytes 3) or "BGR4" (Bytes 4) in two
// shuffles per output vector: blue and green first, then red merged in (and the alpha bytes ORed in).
template <int Bytes>
struct interleave_masks
{
    uint8_t first[Bytes][16];  // from (blue, green); red and alpha bytes arbitrary
    uint8_t second[Bytes][16]; // from (first result, red)
    uint8_t alpha[16];         // 255 on the alpha bytes of "BGR4"
};

template <int Bytes>
constexpr interleave_masks<Bytes> make_interleave_masks() noexcept
{
    interleave_masks<Bytes> m{};
    for (int k = 0; k < Bytes; ++k) {
        for (int j = 0; j < 16; ++j) {
            const int byte = 16 * k + j, pixel = byte / Bytes, channel = byte % Bytes;
            m.first[k][j] = static_cast<uint8_t>(channel == 0 ? pixel : channel == 1 ? 16 + pixel : 0);
            m.second[k][j] = static_cast<uint8_t>(channel == 2 ? 16 + pixel : j);
        }
    }
    for (int j = 0; j < 16; ++j)
        m.alpha[j] = Bytes == 4 && j % 4 == 3 ? 255 : 0;
    return m;
}

template <int Bytes>
[[gnu::always_inline]] inline void interleave_16(uint8_t* out, const colour_vectors& p) noexcept
{
    static constexpr interleave_masks<Bytes> masks = make_interleave_masks<Bytes>();
    for (int k = 0; k < Bytes; ++k) {
        const u8x16 blue_green = IMG_VECTOR_SHUFFLE(p.b, p.g, load_u8x16(masks.first[k]));
        const u8x16 merged = IMG_VECTOR_SHUFFLE(blue_green, p.r, load_u8x16(masks.second[k]));
        store_u8x16(out + 16 * k, merged | load_u8x16(masks.alpha));
    }
}

} // namespace pixel_convert::portable
