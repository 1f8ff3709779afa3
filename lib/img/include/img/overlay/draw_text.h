#pragma once

#include <img/img_descriptor.h>

#include <cstdint>
#include <string_view>

namespace img_overlay {

// Top-left pixel of the text box; -1 centres the box on that axis.
struct text_position
{
    int32_t x = 0;
    int32_t y = 0;
};

// Text colour in bits 0-31, box colour in bits 32-63; each colour is red 0-7, green 8-15, blue 16-23, alpha 24-31,
// and a colour with alpha 0 is not drawn.
using colour_pair = uint64_t;

inline constexpr colour_pair red_on_white = 0xFFFFFFFF'FF0000FFull;
inline constexpr colour_pair white_on_red = 0xFF0000FF'FFFFFFFFull;

// Rows first .. end - 1 of an image: a caller writing an image band by band draws the part of the text in each.
struct row_window
{
    int32_t first = 0;
    int32_t end = INT32_MAX;
};

// Draws one line of text in the 8x8 font, each glyph pixel magnified scale times, inside a box with a one-pixel
// border and one-pixel gaps, straight into the image; clipped at the right and bottom edges, and to the rows of
// the window (the box is placed in the whole image all the same). Images without a pixel writer, empty text,
// scales below 1 and positions outside the image draw nothing.
void draw_text(img::img_descriptor& image, text_position position, int32_t scale, std::string_view text,
               colour_pair colours, row_window rows = {}) noexcept;

} // namespace img_overlay
