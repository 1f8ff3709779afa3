#pragma once

#include <array>
#include <cstdint>

namespace img_overlay {

// Row r of a glyph is byte r, top row first; bit 7 is the leftmost column.
using glyph_rows = std::array<uint8_t, 8>;

// The 8x8 glyphs of code page 437, indexed by the character's byte value.
extern const std::array<glyph_rows, 256> cp437_font_8x8;

} // namespace img_overlay
