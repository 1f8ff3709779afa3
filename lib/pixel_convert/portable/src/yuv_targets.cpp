#include "pixel_convert/portable/bgr_lanes.h"
#include "pixel_convert/vector_types.h"
#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/pixel_groups.h"
#include "pixel_convert/portable/portable_tables.h"
#include <img/row_levels.h>
#include "pixel_convert/portable/yuv_layouts.h"

#include <img/fourcc.h>
#include <img/vector_shuffle.h>

#include <algorithm>
#include <array>
#include <cstring>

// Colour images to the packed YUV layouts: per-pixel luma, chroma averaged over each group of one row.
namespace pixel_convert::portable {
namespace {

// Rows of groups of four (and of pairs, on processors without AVX2) go in blocks of whole groups: the samples
// of every pixel first, then the groups.
constexpr int32_t yuv_block = 64;

template <int SrcBytes, typename Layout>
[[gnu::always_inline]] inline void bgr8_to_yuv_block_body(uint8_t* __restrict dst,
                                                          const uint8_t* __restrict src) noexcept
{
    yuv_samples<yuv_block> samples;
    samples.template compute<SrcBytes>(src, yuv_block);
    for (int32_t g = 0; g < yuv_block / Layout::group; ++g)
        place_group<Layout>(samples, g * Layout::group, Layout::group, dst + g * Layout::bytes);
}

template <int SrcBytes, typename Layout>
constexpr auto bgr8_to_yuv_block = img::leveled_row<&bgr8_to_yuv_block_body<SrcBytes, Layout>>;

// Groups from `first` on, group by group.
template <int SrcBytes, typename Layout>
void bgr8_to_yuv_groups(uint8_t* dst, const uint8_t* src, int32_t first, int32_t width) noexcept
{
    write_grouped_row<Layout::group, Layout::bytes, Layout::bits_per_pixel>(
        dst + first / Layout::group * Layout::bytes, width - first,
        [src = src + SrcBytes * first](int32_t x, int32_t count, uint8_t* out) {
            yuv_samples<Layout::group> samples;
            samples.template compute<SrcBytes>(src + SrcBytes * x, count);
            place_group<Layout>(samples, 0, count, out);
        });
}

// The forward transform of eight pixels in 32-bit lanes: the luma as integer_luma_high gives it (in byte 3 of
// each lane of `luma`), and the chroma numerators two products a multiply in the same way: blue | red << 16
// (`pair`) times a + (b << 16) is a blue + ((b blue + a red) << 16), and green times c + (d << 16) is c green
// + (d green << 16), modulo 2^32. Offsets keep the low halves non-negative and below 2^16, so that the high
// halves read back exactly: 131 blue - 44 red - 638 (signed), 131 red - 21 blue + 5355 (unsigned) and
// 27413 - 109 green (signed) in high halves, 33406 - 86 green in a low half, add up to the rule's numerators
// with their + 32768. `chroma` gets u | v << 16, clamped in 16-bit lanes.
[[gnu::always_inline]] inline void yuv_lanes(const u32x8& words, u32x8& luma, u32x8& chroma) noexcept
{
    integer_luma_high(words, luma);
    const u32x8 pair = words & 0x00FF00FF;
    const u32x8 green = words >> 8 & 0xFF;
    const u32x8 u_blue_red = pair * ((131u << 16) - 44u) + ((0u - (638u << 16)) + 11220u);
    const u32x8 v_blue_red = pair * (131u - (21u << 16)) + (5355u << 16);
    const u32x8 greens = green * (0u - (109u << 16) - 86u) + ((27413u << 16) + 33406u);
    const i32x8 u = (reinterpret_cast<i32x8>(u_blue_red) >> 16) + reinterpret_cast<i32x8>(greens & 0xFFFF);
    const i32x8 v = reinterpret_cast<i32x8>(v_blue_red >> 16) + (reinterpret_cast<i32x8>(greens) >> 16);
    const i16x16 both = reinterpret_cast<i16x16>((u >> 8 & 0xFFFF) | (v >> 8) << 16);
    const i16x16 low = both < 0 ? 0 : both;
    chroma = reinterpret_cast<u32x8>(low > 255 ? 255 : low);
}

template <int SrcBytes, typename Layout>
void bgr8_to_yuv_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    static_assert(yuv_block % Layout::group == 0);
    int32_t x = 0;
    for (; x + yuv_block <= width; x += yuv_block)
        bgr8_to_yuv_block<SrcBytes, Layout>(dst + x / Layout::group * Layout::bytes, src + SrcBytes * x);
    bgr8_to_yuv_groups<SrcBytes, Layout>(dst, src, x, width);
}

// Layouts of pairs, eight pixels a step: each pair's chroma is averaged in its 64-bit lane, then the four
// bytes of each pair are picked from the lumas and the chroma by one shuffle per 16-byte half. The pixels
// after the last step go group by group. The step is built of 32-byte shuffles: processors without AVX2 take the blocks.
template <int SrcBytes, typename Layout>
[[gnu::always_inline]] inline void bgr8_to_yuv_pairs_row_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                             int32_t width) noexcept
{
    if (!wide_vector_registers()) {
        bgr8_to_yuv_row<SrcBytes, Layout>(dst, src, width);
        return;
    }
    constexpr auto pair_bytes = [] {
        std::array<uint8_t, 32> mask{};
        for (int i = 0; i < 32; ++i) {
            const int half = i / 16, pair = i % 16 / 4, at = i % 4;
            const int lane = 16 * half + 8 * pair;
            // Byte 3 of each pixel's luma lane; bytes 0 (u) and 2 (v) of the pair's chroma lane, which is in
            // the second operand. The 8 bytes after a half's two pairs take any byte of the same half.
            const int luma = at == Layout::y_at[0] ? lane + 3 : at == Layout::y_at[1] ? lane + 7 : -1;
            const int chroma = 32 + lane + (at == Layout::u_at ? 0 : 2);
            mask[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 16 >= 8 ? 16 * half : luma >= 0 ? luma : chroma);
        }
        return mask;
    }();
    constexpr u8x32 order = constant_vector<u8x32, pair_bytes>::value;
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        u32x8 words, luma, chroma;
        bgr8_words<SrcBytes>(src + SrcBytes * x, words);
        yuv_lanes(words, luma, chroma);
        const u64x4 pairs = reinterpret_cast<u64x4>(chroma);
        const u64x4 means = (pairs + (pairs >> 32)) >> 1;
        const u64x4 bytes = reinterpret_cast<u64x4>(
            IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x32>(luma), reinterpret_cast<u8x32>(means), order));
        const u64x4 packed = __builtin_shufflevector(bytes, bytes, 0, 2, 1, 3);
        std::memcpy(dst + 2 * x, &packed, 16);
    }
    bgr8_to_yuv_groups<SrcBytes, Layout>(dst, src, x, width);
}

template <int SrcBytes, typename Layout>
constexpr auto bgr8_to_yuv_pairs_row = img::leveled_row<&bgr8_to_yuv_pairs_row_body<SrcBytes, Layout>>;

template <int SrcBytes>
constexpr conversion_entry yuv_rows_from[] = {
    {.dst = img::make_fourcc("YUY2"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_pairs_row<SrcBytes, yuy2_layout>>},
    {.dst = img::make_fourcc("UYVY"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_pairs_row<SrcBytes, uyvy_layout>>},
    {.dst = img::make_fourcc("Y412"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_row<SrcBytes, y412_layout>>},
    {.dst = img::make_fourcc("Y411"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_row<SrcBytes, y411_layout>>},
};

constexpr conversion_entry bgr_to_yuv_packed_rows[] = {
    yuv_rows_from<3>[0], yuv_rows_from<3>[1], yuv_rows_from<3>[2], yuv_rows_from<3>[3],
    yuv_rows_from<4>[0], yuv_rows_from<4>[1], yuv_rows_from<4>[2], yuv_rows_from<4>[3],
};

} // namespace

conversion_table portable_bgr_to_yuv_packed_table()
{
    return bgr_to_yuv_packed_rows;
}

} // namespace pixel_convert::portable
