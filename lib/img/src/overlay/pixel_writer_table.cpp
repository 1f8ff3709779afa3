/*
 * Supplies the overlay code with a pixel writer for each supported FourCC: a colour conversion, a
 * test for whether to draw, and functions that store one pixel or fill a run. Each layout is a
 * struct that inherits its conversion and test from a colour kind and adds its group size and
 * store. make_writer turns it into a constant record and picks the fill, and the table maps codes
 * to these records. Stores check no bounds, so callers first limit x with drawable_width.
 */
#include "img/overlay/pixel_writer.h"

#include "img/fourcc.h"
#include "img/overlay/native_colour.h"
#include "img/pixel_format_info.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace img_overlay {
namespace {

// Layout traits: how one native value lands in a row. Multi-byte words are written byte by byte, little-endian.

uint8_t luma_of(uint32_t value) noexcept
{
    // luma_value keeps the alpha in bits 15..8, which must not reach the pixel.
    return static_cast<uint8_t>(value & 0xFFu);
}

// Bits above the given count of bytes are dropped; bgr24 relies on this to leave out the alpha.
void put_le(uint8_t* bytes, uint64_t word, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The inverse of put_le, so that a packed group can be changed as one integer whatever the byte
// order of the processor.
uint64_t get_le(const uint8_t* bytes, int count) noexcept
{
    uint64_t word = 0;
    for (int i = 0; i < count; ++i)
        word |= uint64_t{bytes[i]} << (8 * i);
    return word;
}

// The kinds pair a conversion with the test made for its result, because the alpha sits in
// different places: bits 15..8 of a luma value, bits 31..24 of a YUV or BGR value.
struct luma_kind
{
    static constexpr auto native = &luma_value;
    static constexpr auto drawn = &luma_drawn;
};

struct yuv_kind
{
    static constexpr auto native = &yuv_value;
    static constexpr auto drawn = &yuv_or_bgr_drawn;
};

struct bgr_kind
{
    static constexpr auto native = &bgr_value;
    static constexpr auto drawn = &yuv_or_bgr_drawn;
};

struct luma8 : luma_kind
{
    static constexpr int32_t group_pixels = 1, group_bytes = 1;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept { row[x] = luma_of(value); }
    static void fill(uint8_t* row, int32_t x, int32_t count, uint32_t value) noexcept
    {
        std::memset(row + x, luma_of(value), static_cast<std::size_t>(count));
    }
};

// 16-bit words holding the luma shifted up to the layout's bit depth.
template <int Shift>
struct luma16 : luma_kind
{
    static constexpr int32_t group_pixels = 1, group_bytes = 2;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        // With a shift of 2, luma 255 becomes 1020, stored as the bytes FC 03.
        put_le(row + 2 * static_cast<std::ptrdiff_t>(x), uint64_t{luma_of(value)} << Shift, 2);
    }
};

// Bits 9..2 of pixel k in byte k, bits 1..0 in bits 2k+1..2k of byte 4.
struct mipi10 : luma_kind
{
    static constexpr int32_t group_pixels = 4, group_bytes = 5;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        // Pixel 6 is pixel 2 of the group at byte 5: its luma goes to byte 7, and bits 5..4 of
        // byte 9 are cleared.
        uint8_t* group = row + static_cast<std::ptrdiff_t>(x / 4) * 5;
        const int k = x % 4;
        group[k] = luma_of(value);
        // The 10-bit sample is the luma times 4, so its two low bits are zero; the other three
        // pixels' bits in this byte stay.
        group[4] = static_cast<uint8_t>(group[4] & ~(3u << (2 * k)));
    }
};

// High bytes of pixels 0 and 1 at HighByte0 and HighByte1, their low nibbles in byte NibbleByte.
template <int HighByte0, int HighByte1, int NibbleByte>
struct packed12 : luma_kind
{
    static constexpr int32_t group_pixels = 2, group_bytes = 3;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        uint8_t* group = row + static_cast<std::ptrdiff_t>(x / 2) * 3;
        const bool second = (x % 2) != 0;
        group[second ? HighByte1 : HighByte0] = luma_of(value);
        // The low nibble belongs to the first pixel and the high one to the second. Clearing only
        // the pixel's own makes its sample the luma times 16 and leaves its neighbour intact.
        group[NibbleByte] = static_cast<uint8_t>(group[NibbleByte] & (second ? 0x0Fu : 0xF0u));
    }
};

// Pixels packed lowest bit first into a little-endian group.
template <int Bits, int GroupPixels>
struct lsb_packed : luma_kind
{
    // Bits * GroupPixels must be a multiple of 8 and at most 64, since the group is handled as one
    // uint64_t: 10 bits by 4 pixels gives 5 bytes, 12 by 2 gives 3.
    static constexpr int32_t group_pixels = GroupPixels, group_bytes = Bits * GroupPixels / 8;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        uint8_t* group = row + static_cast<std::ptrdiff_t>(x / GroupPixels) * group_bytes;
        const int shift = Bits * (x % GroupPixels);
        // For pixel 5 at 10 bits the group starts at byte 5, the shift is 10 and the mask covers
        // bits 19..10, so the group's other pixels survive the rewrite.
        const uint64_t mask = ((uint64_t{1} << Bits) - 1) << shift;
        const uint64_t sample = uint64_t{luma_of(value)} << (Bits - 8);
        put_le(group, (get_le(group, group_bytes) & ~mask) | sample << shift, group_bytes);
    }
};

// Subsampled YUV: a group of pixels shares one U and one V byte.
template <int GroupPixels, int GroupBytes, int UByte, int VByte, std::array<int, 4> YBytes>
struct yuv_group : yuv_kind
{
    // YBytes has four places for every layout; a group of two pixels reads only the first two, and
    // the rest are filler.
    static constexpr int32_t group_pixels = GroupPixels, group_bytes = GroupBytes;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        // With the Y411 positions, pixel 6 is pixel 2 of the group at byte 6, so its Y goes to
        // byte 6 + 4 = 10.
        uint8_t* group = row + static_cast<std::ptrdiff_t>(x / GroupPixels) * GroupBytes;
        group[YBytes[static_cast<std::size_t>(x % GroupPixels)]] = static_cast<uint8_t>(value);
        // Every store replaces the shared chroma, so a run that ends inside a group also tints the
        // group's remaining pixels, and the last store decides the colour.
        group[UByte] = static_cast<uint8_t>(value >> 8);
        group[VByte] = static_cast<uint8_t>(value >> 16);
    }
};

struct bgr24 : bgr_kind
{
    static constexpr int32_t group_pixels = 1, group_bytes = 3;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        put_le(row + 3 * static_cast<std::ptrdiff_t>(x), value, 3);
    }
};

struct bgra32 : bgr_kind
{
    static constexpr int32_t group_pixels = 1, group_bytes = 4;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        put_le(row + 4 * static_cast<std::ptrdiff_t>(x), value, 4);
    }
};

// Blue, green and red as 16-bit words scaled by 256, then an opaque alpha word.
struct bgra64 : bgr_kind
{
    static constexpr int32_t group_pixels = 1, group_bytes = 8;
    static void store(uint8_t* row, int32_t x, uint32_t value) noexcept
    {
        uint8_t* pixel = row + 8 * static_cast<std::ptrdiff_t>(x);
        // The native value has blue in its lowest byte, so channels 0, 1 and 2 come out as blue,
        // green and red; 255 is stored as 0xFF00.
        for (int channel = 0; channel < 3; ++channel)
            put_le(pixel + 2 * channel, uint64_t{(value >> (8 * channel)) & 0xFFu} << 8, 2);
        put_le(pixel + 6, 0xFFFFu, 2);
    }
};

// For layouts whose pixels share bytes: a run may start or end inside a group, where copying whole
// groups would overwrite pixels outside the run.
template <typename Layout>
void fill_by_store(uint8_t* row, int32_t x, int32_t count, uint32_t value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        Layout::store(row, x + i, value);
}

// Pixels of bytes of their own are alike: one is stored, then the filled part is copied onto the rest, doubling.
template <typename Layout>
void fill_by_copy(uint8_t* row, int32_t x, int32_t count, uint32_t value) noexcept
{
    if (count <= 0)
        return;
    Layout::store(row, x, value);
    uint8_t* first = row + static_cast<std::ptrdiff_t>(x) * Layout::group_bytes;
    const auto total = static_cast<std::size_t>(count) * Layout::group_bytes;
    // The copied length never exceeds the filled part, so source and destination do not overlap
    // and memcpy is allowed. Ten 3-byte pixels grow from 3 to 6, 12, 24 and then 30 bytes, the
    // last copy being cut to 6.
    for (std::size_t filled = Layout::group_bytes; filled < total;)
    {
        const std::size_t copied = std::min(filled, total - filled);
        std::memcpy(first + filled, first, copied);
        filled += copied;
    }
}

template <typename Layout>
constexpr pixel_writer make_writer() noexcept
{
    // True only for a layout with a fill of its own. A misspelt or differently typed fill would
    // not fail to compile; the layout would get one of the generic fills instead.
    constexpr bool has_fill = requires(uint8_t* row) { Layout::fill(row, 0, 0, 0u); };
    if constexpr (has_fill)
        return {Layout::native, Layout::drawn, &Layout::store, &Layout::fill, Layout::group_pixels,
                Layout::group_bytes};
    else if constexpr (Layout::group_pixels == 1)
        return {Layout::native, Layout::drawn, &Layout::store, &fill_by_copy<Layout>, Layout::group_pixels,
                Layout::group_bytes};
    else
        return {Layout::native, Layout::drawn, &Layout::store, &fill_by_store<Layout>, Layout::group_pixels,
                Layout::group_bytes};
}

// These constants have static storage, so the table can hold their addresses and find_pixel_writer
// can hand them out for the whole run of the program.
constexpr pixel_writer luma8_writer = make_writer<luma8>();
constexpr pixel_writer luma10_writer = make_writer<luma16<2>>();
constexpr pixel_writer luma12_writer = make_writer<luma16<4>>();
constexpr pixel_writer luma16_writer = make_writer<luma16<8>>();
constexpr pixel_writer mipi10_writer = make_writer<mipi10>();
// The two 12-bit packings differ only in byte order: here the shared nibbles lie between the high
// bytes, in the next one after them.
constexpr pixel_writer packed12_writer = make_writer<packed12<0, 2, 1>>();
constexpr pixel_writer mipi12_writer = make_writer<packed12<0, 1, 2>>();
constexpr pixel_writer lsb10_writer = make_writer<lsb_packed<10, 4>>();
constexpr pixel_writer lsb12_writer = make_writer<lsb_packed<12, 2>>();
constexpr pixel_writer yuy2_writer = make_writer<yuv_group<2, 4, 1, 3, std::array{0, 2, 0, 0}>>();
constexpr pixel_writer uyvy_writer = make_writer<yuv_group<2, 4, 0, 2, std::array{1, 3, 0, 0}>>();
constexpr pixel_writer y411_writer = make_writer<yuv_group<4, 6, 0, 3, std::array{1, 2, 4, 5}>>();
constexpr pixel_writer y412_writer = make_writer<yuv_group<4, 6, 2, 5, std::array{0, 1, 3, 4}>>();
constexpr pixel_writer bgr24_writer = make_writer<bgr24>();
constexpr pixel_writer bgra32_writer = make_writer<bgra32>();
constexpr pixel_writer bgra64_writer = make_writer<bgra64>();

struct writer_entry
{
    uint32_t fourcc;
    const pixel_writer* writer;
};

// The array of 5 takes exactly four characters and the terminator, so a code of another length
// does not compile; the space in a code such as Y10 counts as a character. The writer's address is
// kept, so it must not be a temporary.
constexpr writer_entry entry(const char (&fourcc)[5], const pixel_writer& writer) noexcept
{
    return {img::make_fourcc(fourcc), &writer};
}

// Planar layouts are drawn into their first (luma) plane; Bayer layouts get the luma at every position.
constexpr std::array writer_table = {
    entry("Y800", luma8_writer),    entry("BA81", luma8_writer),    entry("GBRG", luma8_writer),
    entry("GRBG", luma8_writer),    entry("RGGB", luma8_writer),    entry("I420", luma8_writer),
    entry("YV12", luma8_writer),    entry("YU8p", luma8_writer),    entry("SGB6", luma8_writer),
    entry("Y10 ", luma10_writer),   entry("BG10", luma10_writer),   entry("GB10", luma10_writer),
    entry("BA10", luma10_writer),   entry("RG10", luma10_writer),   entry("Y12 ", luma12_writer),
    entry("BG12", luma12_writer),   entry("GB12", luma12_writer),   entry("BA12", luma12_writer),
    entry("RG12", luma12_writer),   entry("Y16 ", luma16_writer),   entry("BG16", luma16_writer),
    entry("GB16", luma16_writer),   entry("BA16", luma16_writer),   entry("RG16", luma16_writer),
    entry("YUGp", luma16_writer),   entry("Y10P", mipi10_writer),   entry("BGAP", mipi10_writer),
    entry("GBAP", mipi10_writer),   entry("GRAP", mipi10_writer),   entry("RGAP", mipi10_writer),
    entry("Y12P", packed12_writer), entry("BGCP", packed12_writer), entry("GBCP", packed12_writer),
    entry("GRCP", packed12_writer), entry("RGCP", packed12_writer), entry("Y1DP", mipi12_writer),
    entry("BGDP", mipi12_writer),   entry("GBDP", mipi12_writer),   entry("GRDP", mipi12_writer),
    entry("RGDP", mipi12_writer),   entry("Y10p", lsb10_writer),    entry("BGAp", lsb10_writer),
    entry("GBAp", lsb10_writer),    entry("GRAp", lsb10_writer),    entry("RGAp", lsb10_writer),
    entry("Y12p", lsb12_writer),    entry("BGCp", lsb12_writer),    entry("GBCp", lsb12_writer),
    entry("GRCp", lsb12_writer),    entry("RGCp", lsb12_writer),    entry("YUY2", yuy2_writer),
    entry("UYVY", uyvy_writer),     entry("Y411", y411_writer),     entry("Y412", y412_writer),
    entry("BGR3", bgr24_writer),    entry("BGR4", bgra32_writer),   entry("RGB6", bgra64_writer),
};

} // namespace

// Null tells the caller that the format cannot be drawn on. The search is linear, so look the
// writer up once per drawing, as draw_text does, and not per pixel.
const pixel_writer* find_pixel_writer(uint32_t fourcc) noexcept
{
    const auto it = std::ranges::find(writer_table, fourcc, &writer_entry::fourcc);
    return it == writer_table.end() ? nullptr : it->writer;
}

int32_t drawable_width(const pixel_writer& writer, uint32_t fourcc, int32_t width) noexcept
{
    // Only whole groups count, because a store may touch any byte of its group, even for the
    // group's first pixel. If a line of six 10-bit packed pixels takes 8 bytes, 8 / 5 leaves one
    // group and 4 drawable pixels.
    const int32_t whole_groups = img::line_bytes(fourcc, width) / writer.group_bytes;
    // A line longer than its pixels need could hold more groups than the image is wide, hence the
    // upper bound. That bound is itself kept from going negative, since std::clamp needs its
    // limits in order.
    return std::clamp(whole_groups * writer.group_pixels, 0, std::max(width, 0));
}

} // namespace img_overlay
