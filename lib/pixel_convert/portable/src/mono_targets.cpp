#include "pixel_convert/portable/bgr_lanes.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/sample_encodings.h"
#include "pixel_convert/portable/table_rows.h"
#include <img/row_clones.h>

#include <cstring>
#include <string_view>

// Deep and packed mono: from colour images through the integer luma, and from "Y16 " by repacking.
namespace pixel_convert::portable {
namespace {

struct mono16_pixels // "Y16 "
{
    static constexpr uint32_t fourcc = img::make_fourcc("Y16 ");
    static constexpr bool from_colour = false;
    static uint16_t sample16(const uint8_t* row, int32_t x) noexcept { return load_u16(row + 2 * x); }
};

template <typename Bgr>
struct luma_of_bgr
{
    static constexpr uint32_t fourcc = Bgr::fourcc;
    static constexpr bool from_colour = true;
    static constexpr int bytes = Bgr::bytes;
    static uint16_t sample16(const uint8_t* row, int32_t x) noexcept
    {
        const uint8_t* pixel = row + Bgr::bytes * x;
        return integer_luma16(pixel[red], pixel[green], pixel[blue]);
    }
};

// The integer luma of a block of colour pixels, eight pixels per step.
template <int SrcBytes>
IMG_ROW_CLONES void integer_luma16_block(uint16_t* __restrict lumas, const uint8_t* __restrict src) noexcept
{
    constexpr u8x32 low_halves = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29,
                                  0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29};
    for (int32_t i = 0; i < encoded_block; i += 8) {
        u32x8 blues, greens, reds;
        split_bgr8_lanes<SrcBytes>(src + SrcBytes * i, blues, greens, reds);
        const u32x8 luma = reds * integer_luma_red + greens * integer_luma_green + blues * integer_luma_blue;
        const u8x32 narrowed = IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x32>(luma), low_halves);
        std::memcpy(lumas + i, &narrowed, 16);
    }
}

template <typename Samples, typename Encoding>
void mono_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    auto sample_at = [src](int32_t x, int32_t i) { return Samples::sample16(src, x + i); };
    if constexpr (Samples::from_colour) {
        write_encoded_row_in_blocks<Encoding>(
            dst, width,
            [src](uint16_t* lumas, int32_t x) { integer_luma16_block<Samples::bytes>(lumas, src + Samples::bytes * x); },
            sample_at);
    } else {
        write_encoded_row<Encoding>(dst, width, sample_at);
    }
}

struct mono_format
{
    std::string_view name;
    sample_encoding encoding;
};

constexpr mono_format mono_formats[] = {
    {"Y10 ", sample_encoding::bits10_in16}, {"Y12 ", sample_encoding::bits12_in16},
    {"Y16 ", sample_encoding::bits16},      {"Y10P", sample_encoding::mipi10},
    {"Y10p", sample_encoding::packed10},    {"Y12P", sample_encoding::packed12},
    {"Y1DP", sample_encoding::mipi12},      {"Y12p", sample_encoding::packed12_lsb},
};

constexpr sample_encoding encoding_named(std::string_view name)
{
    for (const auto& format : mono_formats) {
        if (format.name == name)
            return format.encoding;
    }
    throw "not a mono format"; // a compile-time error: the tables are constant
}

template <typename... Samples, size_t N>
constexpr auto to_mono_rows(const std::string_view (&names)[N], widths accepted = widths::any)
{
    return rows_for_each_source<Samples...>(
        names, [accepted]<typename Src>(std::type_identity<Src>, std::string_view name) {
            return with_encoding(encoding_named(name), [&]<typename Encoding>(std::type_identity<Encoding>) {
                return row_of_layout<Encoding>(fourcc_of(name), Src::fourcc,
                                               convert_rows<mono_row<Src, Encoding>>, accepted);
            });
        });
}

constexpr std::string_view deep_mono_names[] = {"Y10 ", "Y10p", "Y10P", "Y12 ", "Y12p", "Y12P", "Y1DP", "Y16 "};
constexpr std::string_view mono12_packed_names[] = {"Y12p", "Y1DP", "Y12P"};
constexpr std::string_view mono10_packed_names[] = {"Y10p", "Y10P"};

constexpr auto bgr_to_mono_deep_rows = to_mono_rows<luma_of_bgr<bgr24_pixels>, luma_of_bgr<bgra32_pixels>>(deep_mono_names);
constexpr auto mono16_to_mono12_packed_rows = to_mono_rows<mono16_pixels>(mono12_packed_names, widths::whole_groups);
constexpr auto mono16_to_mono10_packed_rows = to_mono_rows<mono16_pixels>(mono10_packed_names, widths::whole_groups);

} // namespace

conversion_table portable_bgr_to_mono_deep_table()
{
    return bgr_to_mono_deep_rows;
}

conversion_table portable_mono16_to_mono12_packed_table()
{
    return mono16_to_mono12_packed_rows;
}

conversion_table portable_mono16_to_mono10_packed_table()
{
    return mono16_to_mono10_packed_rows;
}

} // namespace pixel_convert::portable
