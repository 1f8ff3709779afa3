/*
 * Checks draw_text by comparing image bytes with results worked out in a second way. One model,
 * text_bit_at, derives every pixel of a text box from the font and is used directly on Y800
 * images, where a pixel is one byte. For the other layouts the same model feeds store_box, which
 * writes pixel by pixel, and the two images must match byte for byte. Filled guard and padding
 * bytes around the pixels reveal writes outside the image. Further tests cover centring, clipping,
 * transparent colours, refused input and drawing in bands of rows.
 */
#include "overlay_test_image.h"

#include <img/img_type.h>
#include <img/overlay/cp437_font.h>
#include <img/overlay/draw_text.h>
#include <img/overlay/pixel_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

using img_overlay::draw_text;

// The upper 32 bits are the colour of the box and the lower 32 that of the text. In each half the
// top byte decides about drawing: 0xFF draws, and 0x00 leaves the image as it is.
constexpr img_overlay::colour_pair white_on_black = 0xFF000000'FFFFFFFFull;
constexpr uint8_t white = 255, black = 0;

// What the box should hold at a box-local pixel, from the font: border, gaps, glyph bits.
std::optional<bool> text_bit_at(std::string_view text, int32_t scale, int32_t dx, int32_t dy)
{
    // A cell is the glyph plus one gap column, and one border column stands in front. Three
    // characters at scale 1 give 9 * 3 + 1 = 28 columns and 8 + 2 = 10 rows.
    const int32_t width = (8 * scale + 1) * static_cast<int32_t>(text.size()) + 1;
    const int32_t height = 8 * scale + 2;
    // No value means outside the box, which callers must tell apart from false, a box pixel
    // without text.
    if (dx < 0 || dy < 0 || dx >= width || dy >= height)
        return std::nullopt;
    // Top, bottom and left border are handled here. The right border needs no case, since it is
    // the gap column of the last cell.
    if (dy == 0 || dy == height - 1 || dx == 0)
        return false;
    // Subtracting 1 skips the left border. At scale 3 a cell is 25 wide, so dx 30 gives cell 29 /
    // 25 = 1 and column 29 % 25 = 4 within it, which is glyph column 4 / 3 = 1.
    const int32_t cell = (dx - 1) / (8 * scale + 1);
    const int32_t within = (dx - 1) % (8 * scale + 1);
    if (within == 8 * scale)
        return false;
    // The cast to uint8_t is needed where char is signed: byte 0xDB would otherwise become a
    // negative index.
    const auto rows = img_overlay::cp437_font_8x8[static_cast<uint8_t>(text[static_cast<std::size_t>(cell)])];
    // The leftmost glyph column is the highest bit, so column 0 shifts by 7 and column 7 by 0. The
    // shift binds tighter than the &, so the bit is moved down first and then masked.
    return (rows[static_cast<std::size_t>((dy - 1) / scale)] >> (7 - within / scale) & 1) != 0;
}

// Compares a Y800 image with the expected box at (x, y): text white, box black, elsewhere the fill.
void expect_rendered(guarded_image& frame, std::string_view text, int32_t scale, int32_t x, int32_t y)
{
    // Goes over the whole image and not just the box, so pixels drawn beside the box fail too.
    for (int32_t py = 0; py < frame.image.height; ++py)
        for (int32_t px = 0; px < frame.image.width; ++px)
        {
            const auto bit = text_bit_at(text, scale, px - x, py - y);
            const uint8_t expected = !bit ? guarded_image::fill : (*bit ? white : black);
            ASSERT_EQ(frame.at(px, py), expected) << px << "," << py;
        }
}

struct box_bounds
{
    // The start values are beyond any pixel on the opposite side, so the first changed pixel sets
    // all four edges. If nothing changed, the width and height come out negative.
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
};

box_bounds changed_bounds(guarded_image& frame)
{
    // Reads one byte for each pixel, so it suits Y800 images only. The bounds are inclusive, which
    // is why width() and height() add 1.
    box_bounds b;
    for (int32_t py = 0; py < frame.image.height; ++py)
        for (int32_t px = 0; px < frame.image.width; ++px)
            if (frame.at(px, py) != guarded_image::fill)
                b = {std::min(b.left, px), std::min(b.top, py), std::max(b.right, px), std::max(b.bottom, py)};
    return b;
}

TEST(DrawText, ThreeCharacterBoxSizes)
{
    // Width is (8 * scale + 1) * 3 + 1 and height 8 * scale + 2. At scale 2 that is 17 * 3 + 1 =
    // 52 by 18, so the gaps and borders stay one pixel wide at any scale.
    const std::pair<int32_t, std::pair<int32_t, int32_t>> cases[] = {{1, {28, 10}}, {2, {52, 18}}, {3, {76, 26}}};
    for (const auto& [scale, size] : cases)
    {
        // The largest box ends at column 5 + 76 = 81 and row 3 + 26 = 29, so nothing is clipped
        // and the measured bounds are the full box.
        guarded_image frame(fourcc_of("Y800"), 100, 40);
        draw_text(frame.image, {5, 3}, scale, "A1:", white_on_black);
        const auto bounds = changed_bounds(frame);
        EXPECT_EQ(bounds.left, 5);
        EXPECT_EQ(bounds.top, 3);
        EXPECT_EQ(bounds.width(), size.first) << scale;
        EXPECT_EQ(bounds.height(), size.second) << scale;
        expect_rendered(frame, "A1:", scale, 5, 3);
    }
}

TEST(DrawText, EveryByteIsOneGlyph)
{
    // Above 127 the glyphs of the upper half, a newline the inverted ring, NUL a blank cell.
    const std::string_view text("\xDB\n\0\xB0" "a", 5);
    // The explicit length of 5 keeps the NUL inside the text, and the split literal stops the hex
    // escape from taking in the letter a. Five cells need 9 * 5 + 1 = 46 columns and fit.
    guarded_image frame(fourcc_of("Y800"), 60, 12);
    draw_text(frame.image, {0, 0}, 1, text, white_on_black);
    expect_rendered(frame, text, 1, 0, 0);
}

TEST(DrawText, CentresOnEitherAxis)
{
    guarded_image frame(fourcc_of("Y800"), 640, 480);
    // A coordinate of -1 asks for centring on that axis. The 19 characters at scale 3 give 25 * 19
    // + 1 = 476 columns and 26 rows, so the box starts at (640 - 476) / 2 = 82 and (480 - 26) / 2
    // = 227.
    draw_text(frame.image, {-1, -1}, 3, "Not yet implemented", white_on_black);
    const auto bounds = changed_bounds(frame);
    EXPECT_EQ(bounds.left, 82);
    EXPECT_EQ(bounds.top, 227);
    EXPECT_EQ(bounds.width(), 476);
    EXPECT_EQ(bounds.height(), 26);

    guarded_image column(fourcc_of("Y800"), 640, 480);
    // Just the horizontal axis is centred here, and the row 7 has to be kept as given.
    draw_text(column.image, {-1, 7}, 1, "x", white_on_black);
    EXPECT_EQ(changed_bounds(column).left, (640 - 10) / 2);
    EXPECT_EQ(changed_bounds(column).top, 7);
}

TEST(DrawText, WideBoxIsDrawnFromTheLeftEdgeAndClipped)
{
    guarded_image frame(fourcc_of("Y800"), 30, 12);
    // Nine characters need 82 columns and the image has 30. Centring would start at -26, so the
    // box begins at column 0 instead and loses its right part.
    draw_text(frame.image, {-1, 1}, 1, "WIDE TEXT", white_on_black);
    expect_rendered(frame, "WIDE TEXT", 1, 0, 1);
    for (int32_t py = 0; py < 12; ++py)
        for (int32_t b = frame.line_bytes; b < frame.pitch; ++b)
            EXPECT_EQ(frame.at(b, py), guarded_image::fill);
}

TEST(DrawText, LastRowGetsOnlyTheTopBorder)
{
    guarded_image frame(fourcc_of("Y800"), 40, 6);
    // Row 5 is the last of six, so of the ten box rows just the top border is visible and no glyph
    // row may be drawn.
    draw_text(frame.image, {2, 5}, 1, "ab", white_on_black);
    expect_rendered(frame, "ab", 1, 2, 5);
    EXPECT_EQ(changed_bounds(frame).height(), 1);
}

TEST(DrawText, TransparentColoursLeaveTheImage)
{
    // Each image leaves out one colour, and the pixels of that colour must keep the fill while the
    // others are drawn as usual.
    guarded_image no_box(fourcc_of("Y800"), 20, 12);
    draw_text(no_box.image, {0, 0}, 1, "A", 0x00000000'FFFFFFFFull);
    guarded_image no_text(fourcc_of("Y800"), 20, 12);
    draw_text(no_text.image, {0, 0}, 1, "A", 0xFF000000'00FFFFFFull);
    for (int32_t py = 0; py < 12; ++py)
        for (int32_t px = 0; px < 20; ++px)
        {
            const auto bit = text_bit_at("A", 1, px, py);
            EXPECT_EQ(no_box.at(px, py), bit && *bit ? white : guarded_image::fill) << px << "," << py;
            EXPECT_EQ(no_text.at(px, py), bit && !*bit ? black : guarded_image::fill) << px << "," << py;
        }
}

TEST(DrawText, DrawsNothingOutsideItsContract)
{
    struct refusal
    {
        const char* fourcc;
        img_overlay::text_position position;
        int32_t scale;
        std::string_view text;
    };
    // Covers empty text, scales below 1, starts exactly at the right or bottom edge, negative
    // positions other than the centring value -1, and formats that are not drawn to.
    const refusal cases[] = {
        {"Y800", {0, 0}, 1, ""},        {"Y800", {0, 0}, 0, "A"},  {"Y800", {0, 0}, -3, "A"},
        {"Y800", {40, 0}, 1, "A"},      {"Y800", {0, 20}, 1, "A"}, {"Y800", {-2, 0}, 1, "A"},
        {"Y800", {0, -7}, 1, "A"},      {"MJPG", {0, 0}, 1, "A"},  {"P180", {0, 0}, 1, "A"},
        {"Y800", {0, 0}, 1 << 30, "A"}, // a box this tall still starts inside: only its top rows are drawn
    };
    for (const auto& c : cases)
    {
        guarded_image frame(fourcc_of(c.fourcc), 40, 20);
        draw_text(frame.image, c.position, c.scale, c.text, white_on_black);
        // At scale 2^30 a glyph would be 2^33 rows tall, which no longer fits in 32 bits, so this
        // case also tests the size calculation.
        const bool draws = c.scale == (1 << 30);
        // Counts over the entire buffer, guards included: an untouched image has as many fill
        // bytes as it has bytes.
        EXPECT_EQ(std::ranges::count(frame.bytes, guarded_image::fill) == std::ssize(frame.bytes), !draws)
            << c.fourcc << " " << c.position.x << "," << c.position.y << " " << c.scale;
    }
    // There is no pixel buffer behind this descriptor, so there is nothing to compare; the call
    // just has to return without writing.
    img::img_descriptor without_data = img::make_img_descriptor(fourcc_of("Y800"), 40, 20, 800, 0, nullptr, 40);
    draw_text(without_data, {0, 0}, 1, "A", white_on_black);
    // Zero and negative sizes are combined with centring on both axes, so the position is
    // calculated from a size that has no pixels.
    for (const auto& [width, height] : {std::pair{0, 20}, std::pair{40, 0}, std::pair{-4, 20}, std::pair{40, -4}})
    {
        std::vector<uint8_t> bytes(64, guarded_image::fill);
        auto empty = img::make_img_descriptor(fourcc_of("Y800"), width, height, 0, 0, bytes.data(), 40);
        draw_text(empty, {-1, -1}, 1, "A", white_on_black);
        EXPECT_EQ(std::ranges::count(bytes, guarded_image::fill), 64) << width << "x" << height;
    }
}

// Bytes that the pixels of columns [first, last] of a row may occupy in a layout of the given group geometry.
std::pair<int32_t, int32_t> byte_range(const img_overlay::pixel_writer& writer, int32_t first, int32_t last)
{
    // Rounds outwards to whole groups, because pixels in a group can share bytes. With 2 pixels in
    // 4 bytes, columns 5 to 23 give the bytes from 5 / 2 * 4 = 8 up to, but not including, (23 / 2
    // + 1) * 4 = 48.
    return {first / writer.group_pixels * writer.group_bytes, (last / writer.group_pixels + 1) * writer.group_bytes};
}

TEST(DrawText, EveryLayoutChangesOnlyTheBoxBytes)
{
    constexpr int32_t width = 42, height = 14;
    // The first box lies fully inside at an odd column. The second starts 10 columns and 4 rows
    // before the corner, so its 19 by 10 pixels are clipped on both sides.
    const std::pair<int32_t, int32_t> positions[] = {{5, 1}, {width - 10, height - 4}};
    for (const char* name : drawable_layouts)
        for (const auto& [x, y] : positions)
        {
            const auto fourcc = fourcc_of(name);
            const auto& writer = *img_overlay::find_pixel_writer(fourcc);
            guarded_image frame(fourcc, width, height);
            draw_text(frame.image, {x, y}, 1, "Hi", 0xFF2040C0'FFE0D0A0ull);

            // "Hi" at scale 1 is 9 * 2 + 1 = 19 wide, and the last column is inclusive, so x 5
            // gives 23.
            const int32_t box_right = x + (9 * 2 + 1) - 1;
            const auto [first_byte, end_byte] = byte_range(writer, x, box_right);
            int changed_inside = 0;
            for (std::size_t i = 0; i < frame.bytes.size(); ++i)
            {
                // Offsets count from the first pixel byte, so bytes of the front guard are
                // negative. They get row -1 and are never inside.
                const auto offset = static_cast<int32_t>(i) - guarded_image::guard;
                const int32_t row = offset >= 0 ? offset / frame.pitch : -1;
                const int32_t column_byte = offset - row * frame.pitch;
                // The byte limit stops at line_bytes, which leaves the padding of each row
                // outside, and the row limit stops at the height, which does the same for the rear
                // guard.
                const bool inside = offset >= 0 && row >= y && row < std::min(height, y + 10) &&
                                    column_byte >= first_byte && column_byte < std::min(end_byte, frame.line_bytes);
                if (inside)
                    changed_inside += frame.bytes[i] != guarded_image::fill;
                else
                    ASSERT_EQ(frame.bytes[i], guarded_image::fill) << name << " at " << x << "," << y << " byte " << i;
            }
            // Without this a draw_text that does nothing would pass, since all the other checks
            // are about bytes that stay the same.
            EXPECT_GT(changed_inside, 0) << name;
        }
}

TEST(DrawText, PlanarImagesGetTheTextInTheirFirstPlaneOnly)
{
    for (const char* name : {"I420", "YV12", "SGB6", "YU8p", "YUGp"})
    {
        const img::img_type type{fourcc_of(name), 32, 16};
        // 0x3C serves as the background in all planes, so any other value was written by the call.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(type.size), 0x3C);
        auto image = img::allocate_image(type, bytes.data());
        // The box is 28 by 10 and fits into the 32 by 16 image.
        draw_text(image, {0, 0}, 1, "ABC", white_on_black);
        // The planes lie one after the other in the buffer, so the size of plane 0 is the offset
        // at which the remaining planes begin.
        const auto first_plane_end = static_cast<std::size_t>(img::plane_size(type.fourcc, 32, 16, 0));
        EXPECT_TRUE(std::any_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first_plane_end),
                                [](uint8_t b) { return b != 0x3C; }))
            << name;
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(first_plane_end), bytes.end(),
                                [](uint8_t b) { return b == 0x3C; }))
            << name;
    }
}

// The box drawn pixel by pixel through the writer's store, row by row and left to right, as far as the drawable
// width: what draw_text must give however it groups the pixels into runs and rows.
void store_box(guarded_image& frame, std::string_view text, int32_t scale, int32_t x, int32_t y,
               img_overlay::colour_pair colours)
{
    const auto& writer = *img_overlay::find_pixel_writer(frame.image.fourcc);
    // The cast keeps the lower half, the text colour, and the shift below fetches the box colour.
    // Both are converted once to the value the layout stores.
    const uint32_t text_value = writer.native(static_cast<uint32_t>(colours));
    const uint32_t box_value = writer.native(static_cast<uint32_t>(colours >> 32));
    // The drawable width depends on the layout as well as on the image width, so the reference
    // must stop at the same column as draw_text.
    const int32_t limit = img_overlay::drawable_width(writer, frame.image.fourcc, frame.image.width);
    for (int32_t py = y; py < frame.image.height; ++py)
        for (int32_t px = x; px < limit; ++px)
        {
            const auto bit = text_bit_at(text, scale, px - x, py - y);
            if (!bit)
                continue;
            const uint32_t value = *bit ? text_value : box_value;
            // A transparent colour is skipped here, so the background shows through at exactly
            // those pixels.
            if (writer.drawn(value))
                writer.store(frame.image.planes[0].data + py * frame.pitch, px, value);
        }
}

// A background whose every byte differs from its neighbours', so that a pixel left alone shows.
guarded_image busy_frame(const char* name, int32_t width, int32_t height)
{
    guarded_image frame(fourcc_of(name), width, height);
    for (int32_t py = 0; py < height; ++py)
        for (int32_t b = 0; b < frame.line_bytes; ++b)
            frame.at(b, py) = static_cast<uint8_t>(b * 29 + py * 7 + 1);
    return frame;
}

// Both colours drawn, then a transparent box, then transparent text.
constexpr img_overlay::colour_pair colour_cases[] = {0xFF2040C0'FFE0D0A0ull, 0x00000000'FFE0D0A0ull,
                                                     0xFF2040C0'00000000ull};

// Runs, rows copied within a glyph row and fills give the bytes of single stores, in every layout, at a scale
// that repeats rows, with either colour transparent, and clipped at the right edge.
TEST(DrawText, EveryLayoutGivesThePixelStores)
{
    // "Hi" at scale 3 is 25 * 2 + 1 = 51 wide and 26 tall. That is wider than the image, so both
    // start columns, 3 and 16, are clipped at the right, while the rows 2 to 27 fit.
    constexpr int32_t width = 46, height = 30, scale = 3;
    for (const char* name : drawable_layouts)
        for (const auto colours : colour_cases)
            for (const int32_t x : {3, width - 30})
            {
                auto drawn = busy_frame(name, width, height);
                draw_text(drawn.image, {x, 2}, scale, "Hi", colours);
                auto stored = busy_frame(name, width, height);
                store_box(stored, "Hi", scale, x, 2, colours);
                // Compares the complete buffers, so the padding and guard bytes have to agree as
                // well as the pixels.
                ASSERT_EQ(drawn.bytes, stored.bytes) << name << " colours " << std::hex << colours << std::dec
                                                     << " at " << x;
            }
}

// Drawn band by band through row windows, the text gives what one call over the whole image gives, whichever rows
// of a glyph row's repeats fall into a band.
TEST(DrawText, RowWindowsTogetherGiveTheWholeBox)
{
    // The box is 26 rows tall and starts at row 4, so it covers rows 4 to 29 with some background
    // above and below.
    constexpr int32_t width = 40, height = 33, scale = 3;
    for (const char* name : {"Y800", "BGR3", "RGB6", "YUY2", "Y10p"})
        for (const auto colours : colour_cases)
        {
            auto whole = busy_frame(name, width, height);
            draw_text(whole.image, {1, 4}, scale, "Ok", colours);
            // None of these band heights is a multiple of the scale 3, so band borders fall inside
            // the three repeats of a glyph row. A band then has to draw a repeat whose first row
            // it never saw.
            for (const int32_t band : {1, 2, 4, 5, 7})
            {
                auto banded = busy_frame(name, width, height);
                // The last window may reach past the image: with bands of 7 it is 28 to 35 for 33
                // rows. Such an end must be cut to the height.
                for (int32_t first = 0; first < height; first += band)
                    draw_text(banded.image, {1, 4}, scale, "Ok", colours, {first, first + band});
                ASSERT_EQ(banded.bytes, whole.bytes) << name << " bands of " << band;
            }
            // A window without box rows draws nothing.
            auto outside = busy_frame(name, width, height);
            const auto before = outside.bytes;
            // The end of a window is exclusive, so 0 to 4 stops just above the box and the window
            // from 30 starts just below its last row, 29.
            draw_text(outside.image, {1, 4}, scale, "Ok", colours, {0, 4});
            draw_text(outside.image, {1, 4}, scale, "Ok", colours, {30, height});
            EXPECT_EQ(outside.bytes, before) << name;
        }
}

} // namespace
