#include "pixel_convert/portable/bgr_lanes.h"
#include "pixel_convert/vector_types.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/sample_encoding_vectors.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/sample_encodings.h"
#include "pixel_convert/portable/table_rows.h"
#include <img/row_levels.h>

#include <algorithm>
#include <cstring>
#include <string_view>

// Deep and packed mono: from colour images through the integer luma, and from "Y16 " by repacking.
namespace pixel_convert::portable {
namespace {

// Repacking goes group by group: the samples are already there, and the vector packings, built for AVX2, would
// be slower than that on processors without it.
struct mono16_pixels // "Y16 "
{
    static constexpr uint32_t fourcc = img::make_fourcc("Y16 ");
    static constexpr bool in_vectors = false;
    static uint16_t sample16(const uint8_t* row, int32_t x) noexcept { return load_u16(row + 2 * x); }
};

// The integer luma of sixteen colour pixels as sample pairs.
template <int SrcBytes>
[[gnu::always_inline]] inline void integer_luma16_pairs(const uint8_t* src, sample_pairs16& pairs) noexcept
{
    u32x8 luma[2];
    for (int h = 0; h < 2; ++h) {
        u32x8 words;
        bgr8_words<SrcBytes>(src + SrcBytes * 8 * h, words);
        integer_luma_high(words, luma[h]);
    }
    // As float lanes, each is one shuffle of 32-bit elements within 16-byte halves.
    const f32x8 first = reinterpret_cast<f32x8>(luma[0]);
    const f32x8 second = reinterpret_cast<f32x8>(luma[1]);
    pairs.even = reinterpret_cast<u32x8>(__builtin_shufflevector(first, second, 0, 2, 8, 10, 4, 6, 12, 14));
    pairs.odd = reinterpret_cast<u32x8>(__builtin_shufflevector(first, second, 1, 3, 9, 11, 5, 7, 13, 15));
}

template <typename Bgr>
struct luma_of_bgr
{
    static constexpr uint32_t fourcc = Bgr::fourcc;
    static constexpr bool in_vectors = true;
    static uint16_t sample16(const uint8_t* row, int32_t x) noexcept
    {
        const uint8_t* pixel = row + Bgr::bytes * x;
        return integer_luma16(pixel[red], pixel[green], pixel[blue]);
    }
    [[gnu::always_inline]] static void samples16(const uint8_t* row, int32_t x, sample_pairs16& pairs) noexcept
    {
        integer_luma16_pairs<Bgr::bytes>(row + Bgr::bytes * x, pairs);
    }
};

// Colour rows go sixteen pixels a step while the pixels after them take the bytes a packed store writes past
// its own. The pixels after the last step and rows too short for a step go group by group.
template <typename Samples, typename Encoding>
[[gnu::always_inline]] inline void mono_row_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                 int32_t width) noexcept
{
    constexpr int bits = Encoding::bits_per_pixel;
    const auto sample_from = [src](int32_t first) {
        return [src, first](int32_t g, int32_t i) { return Samples::sample16(src, first + g + i); };
    };
    int32_t x = 0;
    if constexpr (Samples::in_vectors) {
        using vectors = encoded16<Encoding>;
        constexpr int32_t reserve = (8 * vectors::spare + bits - 1) / bits;
        for (uint8_t* out = dst; x + 16 + reserve <= width; x += 16, out += 2 * bits) {
            sample_pairs16 pairs;
            Samples::samples16(src, x, pairs);
            vectors::store(out, pairs);
        }
    }
    write_encoded_row<Encoding>(dst + x * bits / 8, width - x, sample_from(x));
}

template <typename Samples, typename Encoding>
constexpr auto mono_row = img::leveled_row<&mono_row_body<Samples, Encoding>>;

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

constexpr auto bgr_to_mono_deep_rows =
    to_mono_rows<luma_of_bgr<bgr24_pixels>, luma_of_bgr<bgra32_pixels>>(deep_mono_names);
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
