#pragma once

#include "laid_image.h"

#include <cstdint>
#include <functional>

// Source images that each adjustment changes: most change any varied image, while the empia fix and the pixel fix
// need the uneven cells or blocks they level.
using image_fill = std::function<void(laid_image&)>;

// Bytes that differ from byte to byte and start at 100, not 0, which most adjustments keep.
inline void varied(laid_image& image)
{
    image.fill_pattern(100u << 13);
}

// Each position of the 2 x 2 cells at a level of its own, for the empia fix to level.
inline void uneven_cells(laid_image& image)
{
    image.fill_samples([](int32_t x, int32_t y) { return static_cast<uint8_t>(60 + 40 * (x % 2) + 70 * (y % 2)); });
}

// One position of the 2 x 4 blocks dimmer than the others, for the pixel fix to raise.
inline void dim_position(laid_image& image)
{
    image.fill_samples([](int32_t x, int32_t y) { return static_cast<uint8_t>(y % 4 == 1 && x % 2 == 1 ? 50 : 100); });
}
