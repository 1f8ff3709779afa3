#include "pixel_convert/neon/neon_tables.h"
#include "yuv_blocks.h"

#include <pixel_convert/portable/plane_view.h>
#include <pixel_convert/portable/table_rows.h>

#include <img/image_copy.h>

// NEON conversions from "YU8p" to 8-bit Bayer, colour and "I420", and between "YU8p" and "YUY2".
namespace pixel_convert::neon {
namespace {

using namespace yuv;
using portable::table_row;

template <int Bytes>
void yu8p_to_bgr(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for_each_planar_row(src, dst, [&](int32_t, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out) {
        for_each_block<8>(dst.width, [&](int32_t x) {
            store_colour<Bytes>(out + Bytes * x, vld1_u8(y + x), vld1_u8(u + x), vld1_u8(v + x));
        });
    });
}

// Bayer sites: 0 blue, 1 green of a blue row, 2 green of a red row, 3 red. A row whose even columns are site
// Site has Site ^ 1 at its odd columns.
constexpr int channel_of_site(int site) noexcept
{
    return site == 0 ? blue : site == 3 ? red : green;
}

template <int Site>
void bayer8_row(uint8_t* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width) noexcept
{
    static constexpr uint8_t interleave[8] = {0, 9, 2, 11, 4, 13, 6, 15}; // even lanes of the first, odd of the second
    for_each_block<8>(width, [&](int32_t x) {
        const chroma_terms terms = chroma_terms::of(vld1_u8(u + x), vld1_u8(v + x));
        const uint8x8_t luma = vld1_u8(y + x);
        const uint8x16_t both = vcombine_u8(channel_of(luma, terms.channel[channel_of_site(Site)]),
                                            channel_of(luma, terms.channel[channel_of_site(Site ^ 1)]));
        vst1_u8(dst + x, vqtbl1_u8(both, vld1_u8(interleave)));
    });
}

// The phase is the site of pixel (0, 0); the descriptor's first row counts as even.
template <int Phase>
void yu8p_to_bayer8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for_each_planar_row(src, dst, [&](int32_t row, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out) {
        if (row % 2 == 0)
            bayer8_row<Phase>(out, y, u, v, dst.width);
        else
            bayer8_row<Phase ^ 2>(out, y, u, v, dst.width);
    });
}

// Each output sample is the truncating mean of a 2 x 2 block of the source plane; an odd last source row is not
// read. 16 source pixels (8 outputs) per block.
void neon_downsample_plane_2x2(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for (int32_t y = 0; y + 1 < src.height; y += 2) {
        const uint8_t* upper = plane_row(src, 0, y);
        const uint8_t* lower = plane_row(src, 0, y + 1);
        uint8_t* out = plane_row(dst, 0, y / 2);
        for_each_block<16>(src.width, [&](int32_t x) {
            const uint16x8_t sums = vpadalq_u8(vpaddlq_u8(vld1q_u8(upper + x)), vld1q_u8(lower + x));
            vst1_u8(out + x / 2, vshrn_n_u16(sums, 2));
        });
    }
}

void neon_yu8p_to_i420(img::img_descriptor dst, img::img_descriptor src)
{
    img::copy_image_if_same_format(get_plane_as_image(dst, 0), get_plane_as_image(src, 0));
    for (int plane = 1; plane <= 2; ++plane)
        neon_downsample_plane_2x2(get_plane_as_image(dst, plane), get_plane_as_image(src, plane));
}

constexpr conversion_fn neon_yu8p_to_bgr4 = yu8p_to_bgr<4>;
constexpr conversion_fn neon_yu8p_to_bgr3 = yu8p_to_bgr<3>;
constexpr conversion_fn neon_yuy2_to_yu8p = packed_to_planar<yuy2_layout>;
constexpr conversion_fn neon_yu8p_to_yuy2 = planar_to_packed<yuy2_layout>;

constexpr conversion_entry yu8p_to_bayer8_rows[] = {table_row("BA81", "YU8p", wide16_pairs, yu8p_to_bayer8<0>),
                                                    table_row("GBRG", "YU8p", wide16_pairs, yu8p_to_bayer8<1>),
                                                    table_row("RGGB", "YU8p", wide16_pairs, yu8p_to_bayer8<3>),
                                                    table_row("GRBG", "YU8p", wide16_pairs, yu8p_to_bayer8<2>)};
constexpr conversion_entry yu8p_to_bgr_rows[] = {table_row("BGR4", "YU8p", wide8, neon_yu8p_to_bgr4),
                                                 table_row("BGR3", "YU8p", wide8, neon_yu8p_to_bgr3)};
constexpr conversion_entry yu8p_to_i420_rows[] = {table_row("I420", "YU8p", wide16_row_pairs, neon_yu8p_to_i420)};
constexpr conversion_entry yu8p_yuy2_rows[] = {table_row("YU8p", "YUY2", wide16_pairs, neon_yuy2_to_yu8p),
                                               table_row("YUY2", "YU8p", wide8_pairs, neon_yu8p_to_yuy2)};

} // namespace

conversion_table neon_table_yu8p_to_bayer8()
{
    return yu8p_to_bayer8_rows;
}

conversion_table neon_table_yu8p_to_bgr()
{
    return yu8p_to_bgr_rows;
}

conversion_table neon_table_yu8p_to_i420()
{
    return yu8p_to_i420_rows;
}

conversion_table neon_table_yu8p_yuy2()
{
    return yu8p_yuy2_rows;
}

} // namespace pixel_convert::neon
