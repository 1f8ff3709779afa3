#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/pixel_groups.h"
#include "pixel_convert/portable/portable_tables.h"
#include <img/row_clones.h>
#include "pixel_convert/portable/yuv_layouts.h"

#include <img/fourcc.h>

// Colour images to the packed YUV layouts: per-pixel luma, chroma averaged over each group of one row.
namespace pixel_convert::portable {
namespace {

// Whole rows go in blocks of whole groups: the samples of every pixel first, in vectors, then the groups.
constexpr int32_t yuv_block = 64;

template <int SrcBytes, typename Layout>
IMG_ROW_CLONES void bgr8_to_yuv_block(uint8_t* __restrict dst, const uint8_t* __restrict src) noexcept
{
    yuv_samples<yuv_block> samples;
    samples.template compute<SrcBytes>(src, yuv_block);
    for (int32_t g = 0; g < yuv_block / Layout::group; ++g)
        place_group<Layout>(samples, g * Layout::group, Layout::group, dst + g * Layout::bytes);
}

template <int SrcBytes, typename Layout>
void bgr8_to_yuv_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    static_assert(yuv_block % Layout::group == 0);
    int32_t x = 0;
    for (; x + yuv_block <= width; x += yuv_block)
        bgr8_to_yuv_block<SrcBytes, Layout>(dst + x / Layout::group * Layout::bytes, src + SrcBytes * x);
    write_grouped_row<Layout::group, Layout::bytes, Layout::bits_per_pixel>(
        dst + x / Layout::group * Layout::bytes, width - x,
        [src = src + SrcBytes * x](int32_t first, int32_t count, uint8_t* out) {
            yuv_samples<Layout::group> samples;
            samples.template compute<SrcBytes>(src + SrcBytes * first, count);
            place_group<Layout>(samples, 0, count, out);
        });
}

template <int SrcBytes>
constexpr conversion_entry yuv_rows_from[] = {
    {.dst = img::make_fourcc("YUY2"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_row<SrcBytes, yuy2_layout>>},
    {.dst = img::make_fourcc("UYVY"), .src = bgr8_pixels<SrcBytes>::fourcc,
     .fn = convert_rows<bgr8_to_yuv_row<SrcBytes, uyvy_layout>>},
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
