#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/pixel_groups.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/x86_clones.h"

#include <img/fourcc.h>

// Colour images to the packed YUV layouts: per-pixel luma, chroma averaged over each group of one row.
namespace pixel_convert::portable {
namespace {

template <int Group, int Bytes, int BitsPerPixel>
struct yuv_layout_shape
{
    static constexpr int group = Group;
    static constexpr int bytes = Bytes;
    static constexpr int bits_per_pixel = BitsPerPixel;
};

struct yuy2_layout : yuv_layout_shape<2, 4, 16> // Y0 U Y1 V
{
    static void place(const uint8_t* y, uint8_t u, uint8_t v, uint8_t* out) noexcept
    {
        out[0] = y[0], out[1] = u, out[2] = y[1], out[3] = v;
    }
};

struct uyvy_layout : yuv_layout_shape<2, 4, 16> // U Y0 V Y1
{
    static void place(const uint8_t* y, uint8_t u, uint8_t v, uint8_t* out) noexcept
    {
        out[0] = u, out[1] = y[0], out[2] = v, out[3] = y[1];
    }
};

struct y411_layout : yuv_layout_shape<4, 6, 12> // U Y0 Y1 V Y2 Y3
{
    static void place(const uint8_t* y, uint8_t u, uint8_t v, uint8_t* out) noexcept
    {
        out[0] = u, out[1] = y[0], out[2] = y[1], out[3] = v, out[4] = y[2], out[5] = y[3];
    }
};

struct y412_layout : yuv_layout_shape<4, 6, 12> // Y0 Y1 U Y2 Y3 V
{
    static void place(const uint8_t* y, uint8_t u, uint8_t v, uint8_t* out) noexcept
    {
        out[0] = y[0], out[1] = y[1], out[2] = u, out[3] = y[2], out[4] = y[3], out[5] = v;
    }
};

// The samples of a run of pixels, one array per component.
template <int Count>
struct yuv_samples
{
    alignas(32) uint8_t y[Count];
    alignas(32) uint8_t u[Count];
    alignas(32) uint8_t v[Count];

    template <int SrcBytes>
    void compute(const uint8_t* src, int32_t count) noexcept
    {
        for (int32_t i = 0; i < Count && i < count; ++i) {
            const uint8_t* pixel = src + SrcBytes * i;
            const yuv_sample sample = yuv_of(pixel[red], pixel[green], pixel[blue]);
            y[i] = sample.y;
            u[i] = sample.u;
            v[i] = sample.v;
        }
    }
};

// The bytes of the group of `count` pixels from `first` on. The chroma is the truncating mean of the
// pixels' clamped values; an incomplete last group averages the pixels it has.
template <typename Layout, int Count>
inline void place_group(const yuv_samples<Count>& samples, int32_t first, int32_t count, uint8_t* out) noexcept
{
    uint8_t ys[Layout::group] = {};
    int32_t u_sum = 0;
    int32_t v_sum = 0;
    for (int32_t i = 0; i < Layout::group && i < count; ++i) {
        ys[i] = samples.y[first + i];
        u_sum += samples.u[first + i];
        v_sum += samples.v[first + i];
    }
    Layout::place(ys, static_cast<uint8_t>(u_sum / count), static_cast<uint8_t>(v_sum / count), out);
}

// Whole rows go in blocks of whole groups: the samples of every pixel first, in vectors, then the groups.
constexpr int32_t yuv_block = 64;

template <int SrcBytes, typename Layout>
PIXEL_CONVERT_INTEGER_CLONES void bgr8_to_yuv_block(uint8_t* __restrict dst, const uint8_t* __restrict src) noexcept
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
