#pragma once

#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/portable/luma.h"
#include <img/vector_shuffle.h>

#include <cstdint>
#include <cstring>

namespace pixel_convert::portable {

// Eight 8-bit colour pixels ("BGR3" or "BGR4") as one vector of zero-extended 32-bit lanes per channel: the
// bytes are shuffled straight into the lanes, four pixels from each 16-byte half. With 3-byte pixels the
// second half is loaded 4 bytes early, so that no load reads past the eight pixels. The vectors are
// returned through references: these helpers run inside functions built for several x86 levels.
template <int SrcBytes>
inline void split_bgr8_lanes(const uint8_t* pixels, u32x8& blues, u32x8& greens, u32x8& reds) noexcept
{
    constexpr uint8_t z = 32; // a byte of the zero vector
    constexpr int late = SrcBytes == 3 ? 4 : 0; // the second half's bytes start this much into its load
    constexpr int half = SrcBytes == 3 ? 8 : 16; // where the second half is loaded
    constexpr int s = SrcBytes;
    constexpr u8x32 blue_bytes = {0 * s + 0, z, z, z, 1 * s + 0, z, z, z, 2 * s + 0, z, z, z, 3 * s + 0, z, z, z,
                                  16 + late + 0 * s + 0, z, z, z, 16 + late + 1 * s + 0, z, z, z,
                                  16 + late + 2 * s + 0, z, z, z, 16 + late + 3 * s + 0, z, z, z};
    constexpr u8x32 green_bytes = {0 * s + 1, z, z, z, 1 * s + 1, z, z, z, 2 * s + 1, z, z, z, 3 * s + 1, z, z, z,
                                   16 + late + 0 * s + 1, z, z, z, 16 + late + 1 * s + 1, z, z, z,
                                   16 + late + 2 * s + 1, z, z, z, 16 + late + 3 * s + 1, z, z, z};
    constexpr u8x32 red_bytes = {0 * s + 2, z, z, z, 1 * s + 2, z, z, z, 2 * s + 2, z, z, z, 3 * s + 2, z, z, z,
                                 16 + late + 0 * s + 2, z, z, z, 16 + late + 1 * s + 2, z, z, z,
                                 16 + late + 2 * s + 2, z, z, z, 16 + late + 3 * s + 2, z, z, z};
    const u8x32 zero{};
    const u8x16 first = load_u8x16(pixels);
    const u8x16 second = load_u8x16(pixels + half);
    const u8x32 both = __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    blues = reinterpret_cast<u32x8>(IMG_VECTOR_SHUFFLE(both, zero, blue_bytes));
    greens = reinterpret_cast<u32x8>(IMG_VECTOR_SHUFFLE(both, zero, green_bytes));
    reds = reinterpret_cast<u32x8>(IMG_VECTOR_SHUFFLE(both, zero, red_bytes));
}

// Eight 8-bit colour pixels as 32-bit lanes with blue, green and red in bytes 0 to 2; byte 3 is not cleared (it
// holds the alpha of "BGR4"), so a caller masks the channel it takes. 3-byte pixels are taken in two 16-byte
// loads, the second 8 bytes in, so that each half holds four whole pixels and no byte outside the eight is read:
// the last pixels of a row may end a buffer.
template <int SrcBytes>
[[gnu::always_inline]] inline void bgr8_words(const uint8_t* pixels, u32x8& words) noexcept
{
    if constexpr (SrcBytes == 4) {
        std::memcpy(&words, pixels, sizeof words);
    } else {
        constexpr u8x32 spread = {0,  1,  2,  0,  3,  4,  5,  0,  6,  7,  8,  0,  9,  10, 11, 0,
                                  20, 21, 22, 16, 23, 24, 25, 16, 26, 27, 28, 16, 29, 30, 31, 16};
        const u8x16 first = load_u8x16(pixels);
        const u8x16 second = load_u8x16(pixels + 8);
        const u8x32 bytes = __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        words = reinterpret_cast<u32x8>(IMG_VECTOR_SHUFFLE(bytes, spread));
    }
}

// The integer luma (76 red + 150 green + 29 blue) of the pixels of bgr8_words in the high half of each lane,
// two products a multiply: blue | red << 16 times 76 + (29 << 16) is 76 blue + ((29 blue + 76 red) << 16),
// and green times (150 << 16) + 1 adds 150 green to the high half and green to the low one, which stays below
// 2^16. The + 1 also keeps the compiler from trading that multiply for shifts and adds.
[[gnu::always_inline]] inline void integer_luma_high(const u32x8& words, u32x8& luma) noexcept
{
    constexpr uint32_t blue_red = integer_luma_red + (integer_luma_blue << 16);
    constexpr uint32_t green = (integer_luma_green << 16) + 1;
    luma = (words & 0x00FF00FF) * blue_red + (words >> 8 & 0xFF) * green;
}

} // namespace pixel_convert::portable
