#include "img/overlay/draw_text.h"

#include "img/overlay/cp437_font.h"
#include "img/overlay/pixel_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace img_overlay {
namespace {

struct paint
{
    uint32_t value;
    bool drawn;
};

paint paint_of(const pixel_writer& writer, uint32_t colour) noexcept
{
    const uint32_t value = writer.native(colour);
    return {value, writer.drawn(value)};
}

// One image row of the box, from its left edge until the drawable width is reached. Neighbouring pixels of one
// colour go out as one run: a glyph row is a few runs, not one store per pixel.
class box_row
{
public:
    box_row(const pixel_writer& writer, uint8_t* row, int32_t x, int32_t limit) noexcept
        : writer_(writer), row_(row), column_(x), limit_(limit)
    {
    }

    // Adds `count` pixels of one colour; false once the row is full.
    bool add(const paint& colour, int32_t count) noexcept
    {
        if (&colour == run_colour_) {
            run_length_ += count;
            return true;
        }
        const bool room = finish();
        run_colour_ = &colour;
        run_length_ = count;
        return room;
    }

    // Stores the pending run, as much of it as fits; false once the row is full.
    bool finish() noexcept
    {
        if (run_colour_ == nullptr)
            return true;
        const auto stored = static_cast<int32_t>(std::min<int64_t>(run_length_, limit_ - column_));
        if (stored <= 0)
            return false;
        if (run_colour_->drawn)
            writer_.fill(row_, column_, stored, run_colour_->value);
        column_ += stored;
        return stored == run_length_;
    }

private:
    const pixel_writer& writer_;
    uint8_t* row_;
    int32_t column_;
    int32_t limit_;
    const paint* run_colour_ = nullptr;
    int64_t run_length_ = 0; // a long run at a large scale must not overflow
};

void draw_text_row(box_row row, std::string_view text, int glyph_row, int32_t scale, const paint& text_colour,
                   const paint& box_colour) noexcept
{
    row.add(box_colour, 1); // left border
    for (const char c : text)
    {
        const uint8_t bits = cp437_font_8x8[static_cast<uint8_t>(c)][static_cast<std::size_t>(glyph_row)];
        for (int bit = 7; bit >= 0; --bit)
            if (!row.add((bits >> bit & 1u) != 0 ? text_colour : box_colour, scale))
                return;
        if (!row.add(box_colour, 1)) // gap, or the right border after the last character
            return;
    }
    row.finish();
}

int32_t centred(int32_t requested, int64_t box_extent, int32_t image_extent) noexcept
{
    if (requested != -1)
        return requested;
    return box_extent < image_extent ? static_cast<int32_t>((image_extent - box_extent) / 2) : 0;
}

} // namespace

void draw_text(img::img_descriptor& image, text_position position, int32_t scale, std::string_view text,
               colour_pair colours, row_window rows) noexcept
{
    if (text.empty() || scale <= 0 || image.width <= 0 || image.height <= 0)
        return;
    if (position.x >= image.width || position.y >= image.height || position.x < -1 || position.y < -1)
        return;
    const pixel_writer* writer = find_pixel_writer(image.fourcc);
    if (writer == nullptr || image.planes[0].data == nullptr)
        return;

    // 64-bit: a long text at a large scale must not overflow the box size.
    const int64_t box_width = (8 * int64_t{scale} + 1) * static_cast<int64_t>(text.size()) + 1;
    const int64_t box_height = 8 * int64_t{scale} + 2;
    const int32_t x = centred(position.x, box_width, image.width);
    const int32_t y = centred(position.y, box_height, image.height);
    const int32_t limit = drawable_width(*writer, image.fourcc, image.width);
    if (x >= limit)
        return;
    const auto border_span = static_cast<int32_t>(std::min<int64_t>(box_width, limit - x));

    const paint fg = paint_of(*writer, static_cast<uint32_t>(colours));
    const paint bg = paint_of(*writer, static_cast<uint32_t>(colours >> 32));

    const auto row_at = [&](int32_t row) {
        return image.planes[0].data + static_cast<std::ptrdiff_t>(row) * image.planes[0].pitch;
    };
    const auto draw_border_row = [&](int32_t row) {
        if (bg.drawn)
            writer->fill(row_at(row), x, border_span, bg.value);
    };
    // The image rows of one glyph row are alike where every box pixel is written and each pixel has bytes of its
    // own: the first one drawn is copied onto the others.
    const bool rows_alike = fg.drawn && bg.drawn && writer->group_pixels == 1;
    const auto span_offset = static_cast<std::ptrdiff_t>(x) * writer->group_bytes;
    const auto span_bytes = static_cast<std::size_t>(border_span) * static_cast<std::size_t>(writer->group_bytes);

    const int32_t end = std::min(image.height, rows.end);
    const auto in_window = [&](int32_t row) { return row >= rows.first; };
    int32_t row = y; // inside the image: y was checked or centred above
    if (row >= end)
        return;
    if (in_window(row))
        draw_border_row(row);
    ++row;
    for (int glyph_row = 0; glyph_row < 8; ++glyph_row)
    {
        const uint8_t* drawn = nullptr;
        for (int32_t s = 0; s < scale; ++s, ++row)
        {
            if (row >= end)
                return;
            if (!in_window(row))
                continue;
            if (rows_alike && drawn != nullptr)
            {
                std::memcpy(row_at(row) + span_offset, drawn + span_offset, span_bytes);
                continue;
            }
            draw_text_row(box_row(*writer, row_at(row), x, limit), text, glyph_row, scale, fg, bg);
            drawn = row_at(row);
        }
    }
    if (row < end && in_window(row))
        draw_border_row(row);
}

} // namespace img_overlay
