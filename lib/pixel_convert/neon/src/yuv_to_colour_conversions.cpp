/*
 * Turns YUV images into interleaved colour or 8-bit mono, with row kernels for the packed layouts,
 * a row-pair kernel for "I420" and a 16-bit kernel for "YUGp". The kernels walk a row in fixed
 * blocks, load samples into vector lanes, and then either compute and store colour or write the
 * luma directly. Template arguments carry the layout and the destination's bytes per pixel,
 * aliases fix the combinations, and constant tables tie them to format pairs and size conditions.
 * The functions at the end return those tables, and the kernels share no mutable state.
 */
#include "pixel_convert/neon/neon_tables.h"
#include "yuv_blocks.h"

#include <pixel_convert/portable/table_rows.h>

#include <array>

// NEON conversions from the packed YUV layouts and "I420" to colour and mono by the integer rule, and from
// "YUGp" to colour by its 16-bit fixed-point form.
namespace pixel_convert::neon {
namespace {

using namespace yuv;
using portable::convert_rows;
using portable::row_of;
using portable::table_row;

// 8 pixels per block for pairs (16 source bytes), 16 for quads (24 bytes).
template <typename Layout, int Bytes>
void packed_to_bgr_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    constexpr int32_t pixels = Layout::group == 2 ? 8 : 16;
    for_each_block<pixels>(width, [&](int32_t x) {
        const auto block = packed_block<Layout, pixels>::at(src, x);
        // The lane count of the vectors picks the store_colour overload, so 16-pixel blocks are
        // stored as two halves of eight. For example Y = 100, U = 128, V = 200 gives red (6400 +
        // 88 x 72 + 32) >> 6 = 199 and blue 100.
        store_colour<Bytes>(dst + Bytes * x, block.template get<component::y>(), block.template get<component::u>(),
                            block.template get<component::v>());
    });
}

// The Y of 16 pixels per block; chroma is not read.
template <typename Layout>
void packed_to_mono8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    // Luma needs no widening, so pairs also go 16 pixels at a time here, against 8 in the colour
    // rows; this is why the "YUY2" and "UYVY" tables below use a different width condition for
    // mono.
    for_each_block<16>(width, [&](int32_t x) {
        const uint8x16_t luma = packed_block<Layout, 16>::at(src, x).template get<component::y>();
        vst1q_u8(dst + x, luma);
    });
}

// Rows in pairs that share one chroma row; each block's chroma terms serve both rows.
template <int Bytes>
void i420_to_bgr(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    // Only whole pairs are converted: a height of 5 would run y = 0 and 2 and leave row 4
    // unwritten, so heights have to be even.
    for (int32_t y = 0; y + 1 < dst.height; y += 2) {
        const uint8_t* luma[] = {plane_row(src, 0, y), plane_row(src, 0, y + 1)};
        const uint8_t* cb = plane_row(src, 1, y / 2);
        const uint8_t* cr = plane_row(src, 2, y / 2);
        uint8_t* out[] = {row_of(dst, y), row_of(dst, y + 1)};
        for_each_block<16>(dst.width, [&](int32_t x) {
            // Eight chroma bytes cover the 16 pixels, and x has to be even for x / 2 to address
            // the right pair: x = 16 reads chroma bytes 8 to 15.
            const uint8x8_t u = vld1_u8(cb + x / 2);
            const uint8x8_t v = vld1_u8(cr + x / 2);
            // Zipping a vector with itself doubles its samples: the low half becomes u0 u0 u1 u1
            // u2 u2 u3 u3 for pixels 0 to 7, and the high half serves pixels 8 to 15 in the same
            // way.
            const chroma_terms halves[] = {chroma_terms::of(vzip1_u8(u, u), vzip1_u8(v, v)),
                                           chroma_terms::of(vzip2_u8(u, u), vzip2_u8(v, v))};
            for (int r = 0; r < 2; ++r)
                for (int h = 0; h < 2; ++h)
                    store_colour<Bytes>(out[r] + Bytes * (x + 8 * h), vld1_u8(luma[r] + x + 8 * h), halves[h]);
        });
    }
}

// "YUGp": with Y' = 16384 Y, U' = U - 32768 and V' = V - 32768 in 32-bit lanes, a channel is
// (Y' + coefficients . (U', V') + 8192) >> 14 saturated to 16 bits. No sum leaves the signed 32-bit range.
struct colour16
{
    // Full 16-bit samples of eight pixels, already rounded and saturated; the caller decides
    // whether to keep them or narrow them to bytes.
    uint16x8_t b;
    uint16x8_t g;
    uint16x8_t r;
};

inline int32x4_t centred(uint16x4_t chroma) noexcept
{
    // The unsigned widening subtraction wraps for chroma below 32768, and reading the bits as
    // signed restores the negative value: 0 becomes -32768.
    return vreinterpretq_s32_u32(vsubl_u16(chroma, vdup_n_u16(32768)));
}

// The products need 32-bit lanes, so the eight pixels are worked in two halves of four and joined
// at the end. For Y = U = 32768 and V = 49152, V' is 16384, which gives red 32768 + 22986 = 55754,
// green 32768 - 11698 = 21070 and blue 32768.
inline colour16 yugp_to_colour16(uint16x8_t y, uint16x8_t u, uint16x8_t v) noexcept
{
    uint16x4_t channels[3][2];
    for (int h = 0; h < 2; ++h) {
        const int32x4_t luma = vreinterpretq_s32_u32(vshll_n_u16(h == 0 ? vget_low_u16(y) : vget_high_u16(y), 14));
        const int32x4_t cb = centred(h == 0 ? vget_low_u16(u) : vget_high_u16(u));
        const int32x4_t cr = centred(h == 0 ? vget_low_u16(v) : vget_high_u16(v));
        // Blue has the largest coefficient, and its highest sum, 65535 x 16384 + 32767 x 28999 +
        // 8192 = 2023943865, still fits a signed lane. The narrowing shift adds the 8192 itself
        // and clamps negative results to 0 and large ones to 65535.
        channels[blue][h] = vqrshrun_n_s32(vmlaq_n_s32(luma, cb, 28999), 14);
        channels[green][h] = vqrshrun_n_s32(vmlsq_n_s32(vmlsq_n_s32(luma, cr, 11698), cb, 5636), 14);
        channels[red][h] = vqrshrun_n_s32(vmlaq_n_s32(luma, cr, 22986), 14);
    }
    return {vcombine_u16(channels[blue][0], channels[blue][1]), vcombine_u16(channels[green][0], channels[green][1]),
            vcombine_u16(channels[red][0], channels[red][1])};
}

// 8 pixels per block; "RGB6" (Bytes 8) keeps the 16-bit channels with alpha 65535, "BGR3" and "BGR4" their
// high bytes.
template <int Bytes>
void yugp_to_colour_row(uint8_t* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width) noexcept
{
    // The cast comes before the addition, so x counts 16-bit samples: x = 8 starts 16 bytes into
    // the row.
    const auto samples = [](const uint8_t* row, int32_t x) {
        return vld1q_u16(reinterpret_cast<const uint16_t*>(row) + x);
    };
    for_each_block<8>(width, [&](int32_t x) {
        const colour16 c = yugp_to_colour16(samples(y, x), samples(u, x), samples(v, x));
        // The byte formats drop the low 8 bits without rounding again, so 65535 becomes 255 and
        // 255 becomes 0.
        if constexpr (Bytes == 8)
        {
            // The offset is in 16-bit units here: 4 * x samples are the same 8 * x bytes that
            // Bytes * x would give.
            const uint16x8x4_t pixels = {{c.b, c.g, c.r, vdupq_n_u16(65535)}};
            vst4q_u16(reinterpret_cast<uint16_t*>(dst) + 4 * x, pixels);
        } else
            store_bgr<Bytes>(dst + Bytes * x, vshrn_n_u16(c.b, 8), vshrn_n_u16(c.g, 8), vshrn_n_u16(c.r, 8));
    });
}

template <int Bytes>
void yugp_to_colour(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    // The source descriptor goes first in this call, the reverse of the kernel's own parameter
    // order; the row index is not needed.
    for_each_planar_row(src, dst, [&](int32_t, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out) {
        yugp_to_colour_row<Bytes>(out, y, u, v, dst.width);
    });
}

constexpr conversion_fn neon_yugp_to_rgb64 = yugp_to_colour<8>;
constexpr conversion_fn neon_yugp_to_bgra32 = yugp_to_colour<4>;
constexpr conversion_fn neon_yugp_to_bgr24 = yugp_to_colour<3>;
// convert_rows wraps a single-row kernel into a whole-image conversion_fn, while the "YUGp" and
// "I420" kernels take the descriptors themselves because they read several planes.
constexpr conversion_fn neon_y411_to_mono8 = convert_rows<packed_to_mono8_row<y411_layout>>;
constexpr conversion_fn neon_y412_to_mono8 = convert_rows<packed_to_mono8_row<y412_layout>>;
constexpr conversion_fn neon_yuy2_to_mono8 = convert_rows<packed_to_mono8_row<yuy2_layout>>;
constexpr conversion_fn neon_uyvy_to_mono8 = convert_rows<packed_to_mono8_row<uyvy_layout>>;
constexpr conversion_fn neon_y411_to_bgra32 = convert_rows<packed_to_bgr_row<y411_layout, 4>>;
constexpr conversion_fn neon_y412_to_bgra32 = convert_rows<packed_to_bgr_row<y412_layout, 4>>;
constexpr conversion_fn neon_y411_to_bgr24 = convert_rows<packed_to_bgr_row<y411_layout, 3>>;
constexpr conversion_fn neon_y412_to_bgr24 = convert_rows<packed_to_bgr_row<y412_layout, 3>>;
constexpr conversion_fn neon_uyvy_to_bgra32 = convert_rows<packed_to_bgr_row<uyvy_layout, 4>>;
constexpr conversion_fn neon_yuy2_to_bgra32 = convert_rows<packed_to_bgr_row<yuy2_layout, 4>>;
constexpr conversion_fn neon_uyvy_to_bgr24 = convert_rows<packed_to_bgr_row<uyvy_layout, 3>>;
constexpr conversion_fn neon_yuy2_to_bgr24 = convert_rows<packed_to_bgr_row<yuy2_layout, 3>>;
constexpr conversion_fn neon_i420_to_bgra32 = i420_to_bgr<4>;
constexpr conversion_fn neon_i420_to_bgr24 = i420_to_bgr<3>;

// As in the tables that follow, the destination format comes first, and the kernel's Bytes
// argument has to match its pixel size: 8 for "RGB6", 4 for "BGR4", 3 for "BGR3".
constexpr conversion_entry yugp_to_bgr_rows[] = {table_row("RGB6", "YUGp", wide8, neon_yugp_to_rgb64),
                                                 table_row("BGR4", "YUGp", wide8, neon_yugp_to_bgra32),
                                                 table_row("BGR3", "YUGp", wide8, neon_yugp_to_bgr24)};
constexpr conversion_entry yuv411_to_mono8_rows[] = {table_row("Y800", "Y411", wide16_quads, neon_y411_to_mono8),
                                                     table_row("Y800", "Y412", wide16_quads, neon_y412_to_mono8)};
constexpr conversion_entry yuv411_to_bgr_rows[] = {table_row("BGR4", "Y411", wide16_quads, neon_y411_to_bgra32),
                                                   table_row("BGR4", "Y412", wide16_quads, neon_y412_to_bgra32),
                                                   table_row("BGR3", "Y411", wide16_quads, neon_y411_to_bgr24),
                                                   table_row("BGR3", "Y412", wide16_quads, neon_y412_to_bgr24)};
// The kernel writes two rows per step from one chroma row, so the condition has to cover the
// height as well as the width.
constexpr conversion_entry i420_to_bgr_rows[] = {table_row("BGR4", "I420", wide16_row_pairs, neon_i420_to_bgra32),
                                                 table_row("BGR3", "I420", wide16_row_pairs, neon_i420_to_bgr24)};
constexpr conversion_entry yuv422_to_bgr_rows[] = {table_row("BGR4", "UYVY", wide8_pairs, neon_uyvy_to_bgra32),
                                                   table_row("BGR4", "YUY2", wide8_pairs, neon_yuy2_to_bgra32),
                                                   table_row("BGR3", "UYVY", wide8_pairs, neon_uyvy_to_bgr24),
                                                   table_row("BGR3", "YUY2", wide8_pairs, neon_yuy2_to_bgr24)};
constexpr conversion_entry yuv422_to_mono8_rows[] = {table_row("Y800", "YUY2", wide16_pairs, neon_yuy2_to_mono8),
                                                     table_row("Y800", "UYVY", wide16_pairs, neon_uyvy_to_mono8)};

} // namespace

conversion_table neon_table_yugp_to_bgr()
{
    return yugp_to_bgr_rows;
}

conversion_table neon_table_yuv411_to_mono8()
{
    return yuv411_to_mono8_rows;
}

conversion_table neon_table_yuv411_to_bgr()
{
    return yuv411_to_bgr_rows;
}

conversion_table neon_table_i420_to_bgr()
{
    return i420_to_bgr_rows;
}

conversion_table neon_table_yuv422_to_bgr()
{
    return yuv422_to_bgr_rows;
}

conversion_table neon_table_yuv422_to_mono8()
{
    return yuv422_to_mono8_rows;
}

} // namespace pixel_convert::neon
