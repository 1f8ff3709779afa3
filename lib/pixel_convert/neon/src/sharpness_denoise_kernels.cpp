#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_blocks.h"
#include "pixel_convert/neon/neon_intrinsics.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/plane_view.h>
#include <pixel_convert/sharpness_denoise.h>

#include <img/fourcc.h>

#include <cstddef>
#include <cstring>

// The edge-aware 5 x 5 luma filter and the chroma box mean on NEON: 8-bit samples in 16-bit lanes, 8 outputs per
// step; 16-bit samples as floats, 4 outputs per step. Each step sums five rows per column and shifts the column
// sums into place, and the last step of a row ends exactly at column width - 3.
namespace pixel_convert::neon {
namespace {

using portable::samples_of_row;

template <typename T>
const T* row_at(const T* row, ptrdiff_t pitch, int dy) noexcept
{
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(row) + dy * pitch);
}

// ---- The window of one step, for both sample sizes: the columns x0 - 2 .. of the outputs x0 .. in two vectors,
// 8-bit samples in 16-bit lanes (8 outputs), 16-bit samples in 32-bit lanes (4 outputs).
inline int16x8_t add(int16x8_t a, int16x8_t b) noexcept { return vaddq_s16(a, b); }
inline int32x4_t add(int32x4_t a, int32x4_t b) noexcept { return vaddq_s32(a, b); }
inline int16x8_t sub(int16x8_t a, int16x8_t b) noexcept { return vsubq_s16(a, b); }
inline int32x4_t sub(int32x4_t a, int32x4_t b) noexcept { return vsubq_s32(a, b); }
inline int16x8_t abs_of(int16x8_t v) noexcept { return vabsq_s16(v); }
inline int32x4_t abs_of(int32x4_t v) noexcept { return vabsq_s32(v); }
inline int16x8_t twice(int16x8_t v) noexcept { return vshlq_n_s16(v, 1); }
inline int32x4_t twice(int32x4_t v) noexcept { return vshlq_n_s32(v, 1); }

template <typename V>
struct columns
{
    V low, high;
};

template <typename V>
inline columns<V> operator+(columns<V> a, columns<V> b) noexcept
{
    return {add(a.low, b.low), add(a.high, b.high)};
}

template <typename V>
inline columns<V> operator-(columns<V> a, columns<V> b) noexcept
{
    return {sub(a.low, b.low), sub(a.high, b.high)};
}

// The columns of the outputs moved by D (-2 .. 2).
template <int D>
inline int16x8_t at(columns<int16x8_t> c) noexcept
{
    return vextq_s16(c.low, c.high, D + 2);
}

template <int D>
inline int32x4_t at(columns<int32x4_t> c) noexcept
{
    if constexpr (D == 2)
        return c.high; // an extraction starts at lane 3 at most
    else
        return vextq_s32(c.low, c.high, D + 2);
}

// 8-bit samples: `low` holds x0 - 2 .. x0 + 5, lanes 0-3 of `high` hold x0 + 6 .. x0 + 9. Both loads stay inside
// the row.
inline columns<int16x8_t> load_columns(const uint8_t* row, int32_t x0) noexcept
{
    const uint16x8_t high = vmovl_u8(vld1_u8(row + x0 + 2));
    return {vreinterpretq_s16_u16(vmovl_u8(vld1_u8(row + x0 - 2))), vreinterpretq_s16_u16(vextq_u16(high, high, 4))};
}

// 16-bit samples: x0 - 2 .. x0 + 1 and x0 + 2 .. x0 + 5.
inline columns<int32x4_t> load_columns(const uint16_t* row, int32_t x0) noexcept
{
    const uint16x8_t v = vld1q_u16(row + x0 - 2);
    return {vreinterpretq_s32_u32(vmovl_u16(vget_low_u16(v))), vreinterpretq_s32_u32(vmovl_u16(vget_high_u16(v)))};
}

// The five source rows around one output row.
template <typename V>
struct window
{
    columns<V> rows[5];
};

template <typename T>
inline auto load_window(const T* row, ptrdiff_t pitch, int32_t x0) noexcept
{
    window<decltype(load_columns(row, x0).low)> w;
    for (int i = 0; i < 5; ++i)
        w.rows[i] = load_columns(row_at(row, pitch, i - 2), x0);
    return w;
}

// The sum of the 25 samples around each output.
template <typename V>
inline V window_total(const window<V>& w) noexcept
{
    const columns<V> sums = w.rows[0] + w.rows[1] + w.rows[2] + w.rows[3] + w.rows[4];
    return add(add(add(at<-2>(sums), at<-1>(sums)), add(at<0>(sums), at<1>(sums))), at<2>(sums));
}

// Twice the sum of the absolute 3 x 3 gradients, not yet capped.
template <typename V>
inline V gradient_strength(const window<V>& w) noexcept
{
    const columns<V> middle_three = w.rows[1] + w.rows[2] + w.rows[3];
    const columns<V> down = w.rows[3] - w.rows[1];
    const V gx = sub(at<1>(middle_three), at<-1>(middle_three));
    const V gy = add(add(at<-1>(down), at<0>(down)), at<1>(down));
    return twice(add(abs_of(gx), abs_of(gy)));
}

using window_8 = window<int16x8_t>;
using window_16 = window<int32x4_t>;

// ---- 8-bit samples.
inline int16x8_t edge_strength_8(const window_8& w) noexcept
{
    return vminq_s16(gradient_strength(w), vdupq_n_s16(255));
}

// The mean of 25 samples as a multiplication by 1310 and a shift by 15.
inline int16x8_t divide_by_25(int16x8_t total) noexcept
{
    return vqdmulhq_n_s16(total, 1310);
}

// (a x b) >> 12 of 16-bit lanes, the product in 32 bits and the quotient saturated to 16 bits.
inline int16x8_t product_shift_12(int16x8_t a, int16x8_t b) noexcept
{
    return vcombine_s16(vqshrn_n_s32(vmull_s16(vget_low_s16(a), vget_low_s16(b)), 12),
                        vqshrn_n_s32(vmull_s16(vget_high_s16(a), vget_high_s16(b)), 12));
}

// (x x (255 - w) >> 8) + (y x w >> 8), products of unsigned 16-bit lanes.
inline int16x8_t blend_8(int16x8_t x, int16x8_t y, int16x8_t w) noexcept
{
    const uint16x8_t keep = vreinterpretq_u16_s16(vsubq_s16(vdupq_n_s16(255), w));
    const uint16x8_t from_x = vshrq_n_u16(vmulq_u16(vreinterpretq_u16_s16(x), keep), 8);
    const uint16x8_t from_y = vshrq_n_u16(vmulq_u16(vreinterpretq_u16_s16(y), vreinterpretq_u16_s16(w)), 8);
    return vreinterpretq_s16_u16(vaddq_u16(from_x, from_y));
}

// The curve as 16-bit lane constants; every value fits (g <= 96, o >= -112, a <= 26912, b <= 928).
struct lanes_8
{
    int16x8_t g, o, a, b;

    explicit lanes_8(const sharpness_curve& c) noexcept
        : g(vdupq_n_s16(static_cast<int16_t>(c.g))), o(vdupq_n_s16(static_cast<int16_t>(c.o))),
          a(vdupq_n_s16(static_cast<int16_t>(c.a))), b(vdupq_n_s16(static_cast<int16_t>(c.b)))
    {}
};

template <bool Denoise, bool Sharpen>
void filter_row_8(uint8_t* out, const uint8_t* src, int32_t width, ptrdiff_t pitch, const lanes_8& k) noexcept
{
    for_each_inner_block<8>(width, [&](int32_t x0) {
        const window_8 w = load_window(src, pitch, x0);
        const int16x8_t total = window_total(w);
        const int16x8_t e = edge_strength_8(w);
        int16x8_t c = at<0>(w.rows[2]);
        if constexpr (Denoise) {
            const int16x8_t weight = vshrq_n_s16(vmulq_s16(vsubq_s16(vdupq_n_s16(255), e), k.g), 6);
            const int16x8_t kd = vminq_s16(vmaxq_s16(vaddq_s16(k.o, weight), vdupq_n_s16(0)), vdupq_n_s16(255));
            const int16x8_t mean = divide_by_25(vaddq_s16(total, vdupq_n_s16(12)));
            c = blend_8(c, mean, kd);
        }
        if constexpr (Sharpen) {
            const int16x8_t boosted = vsubq_s16(product_shift_12(c, k.a), product_shift_12(total, k.b));
            const int16x8_t s = vminq_s16(vmaxq_s16(boosted, vdupq_n_s16(0)), vdupq_n_s16(255));
            c = blend_8(c, s, e);
        }
        vst1_u8(out + x0, vmovn_u16(vreinterpretq_u16_s16(c)));
    });
}

constexpr auto neon_sharpen_denoise_row_8 = filter_row_8<true, true>;
constexpr auto neon_sharpen_row_8 = filter_row_8<false, true>;
constexpr auto neon_denoise_row_8 = filter_row_8<true, false>;

void box_row_8(uint8_t* out, const uint8_t* src, int32_t width, ptrdiff_t pitch) noexcept
{
    for_each_inner_block<8>(width, [&](int32_t x0) {
        const int16x8_t mean = divide_by_25(window_total(load_window(src, pitch, x0)));
        vst1_u8(out + x0, vmovn_u16(vreinterpretq_u16_s16(mean)));
    });
}

// ---- 16-bit samples, as floats.
inline float32x4_t float_total(const window_16& w) noexcept
{
    return vcvtq_f32_s32(window_total(w));
}

inline float32x4_t edge_strength_16(const window_16& w) noexcept
{
    return vcvtq_f32_s32(vminq_s32(gradient_strength(w), vdupq_n_s32(65535)));
}

inline float32x4_t clamp(float32x4_t v, float lo, float hi) noexcept
{
    return vminq_f32(vmaxq_f32(v, vdupq_n_f32(lo)), vdupq_n_f32(hi));
}

// Toward zero, saturated to 0 .. 65535.
inline uint16x4_t to_u16(float32x4_t v) noexcept
{
    return vqmovn_u32(vcvtq_u32_f32(v));
}

constexpr float inv_65535 = 1.5259021893143654e-05f;
constexpr float one_25th = 0.04f;

struct lanes_16
{
    float32x4_t gf, gf_plus_of, af, bf;

    explicit lanes_16(const sharpness_curve_f& c) noexcept
        : gf(vdupq_n_f32(c.gf)), gf_plus_of(vdupq_n_f32(c.gf + c.of)), af(vdupq_n_f32(c.af)), bf(vdupq_n_f32(c.bf))
    {}
};

template <bool Denoise, bool Sharpen>
void filter_row_16(uint16_t* out, const uint16_t* src, int32_t width, ptrdiff_t pitch, const lanes_16& k) noexcept
{
    for_each_inner_block<4>(width, [&](int32_t x0) {
        const window_16 w = load_window(src, pitch, x0);
        const float32x4_t total = float_total(w);
        const float32x4_t e = vmulq_f32(edge_strength_16(w), vdupq_n_f32(inv_65535));
        const float32x4_t v = vcvtq_f32_s32(at<0>(w.rows[2]));
        float32x4_t c = v;
        if constexpr (Denoise) {
            const float32x4_t kd = clamp(vsubq_f32(k.gf_plus_of, vmulq_f32(k.gf, e)), 0.f, 1.f);
            c = vaddq_f32(vmulq_f32(vsubq_f32(vmulq_f32(total, vdupq_n_f32(one_25th)), v), kd), v);
        }
        if constexpr (Sharpen) {
            const float32x4_t s = clamp(vsubq_f32(vmulq_f32(c, k.af), vmulq_f32(total, k.bf)), 0.f, 65535.f);
            c = vaddq_f32(vmulq_f32(vsubq_f32(s, c), e), c);
        }
        vst1_u16(out + x0, to_u16(c));
    });
}

constexpr auto neon_sharpen_denoise_row_16 = filter_row_16<true, true>;
constexpr auto neon_sharpen_row_16 = filter_row_16<false, true>;
constexpr auto neon_denoise_row_16 = filter_row_16<true, false>;

void box_row_16(uint16_t* out, const uint16_t* src, int32_t width, ptrdiff_t pitch) noexcept
{
    for_each_inner_block<4>(width, [&](int32_t x0) {
        vst1_u16(out + x0, to_u16(vmulq_f32(float_total(load_window(src, pitch, x0)), vdupq_n_f32(one_25th))));
    });
}

// ---- The rows of one plane: the border rows and columns from the source, the interior by the row kernel.
template <typename T, typename Row>
void filter_plane(const img::img_descriptor& dst, const img::img_descriptor& src, Row row) noexcept
{
    constexpr bool wide = sizeof(T) == 2;
    int end_row = 0;
    const int first_row =
        wide ? filter_rows_top_border_16(end_row, dst, src) : filter_rows_top_border_8(end_row, dst, src);
    const int32_t w = dst.width;
    for (int32_t y = first_row; y < end_row; ++y) {
        const T* in = samples_of_row<const T>(src, y);
        T* out = samples_of_row<T>(dst, y);
        for (int32_t x : {0, 1, w - 2, w - 1})
            out[x] = in[x];
        row(out, in, w, static_cast<ptrdiff_t>(src.planes[0].pitch));
    }
    if (wide)
        copy_bottom_border_rows_16(dst, src);
    else
        copy_bottom_border_rows_8(dst, src);
}

template <typename T>
void copy_interior(T* out, const T* in, int32_t width, ptrdiff_t) noexcept
{
    std::memcpy(out + 2, in + 2, sizeof(T) * static_cast<size_t>(width - 4));
}

// The row kernel for the steps that run: denoise when its gain is non-zero, sharpen when its gain is.
template <typename T, typename Lanes, typename Curve, typename RowFn>
void filter_luma(const img::img_descriptor& dst, const img::img_descriptor& src, const Curve& curve, bool denoise,
                 bool sharpen, const RowFn (&rows)[3]) noexcept
{
    if (!denoise && !sharpen) {
        filter_plane<T>(dst, src, copy_interior<T>);
        return;
    }
    const Lanes lanes(curve);
    const RowFn row = denoise && sharpen ? rows[0] : (sharpen ? rows[1] : rows[2]);
    filter_plane<T>(dst, src, [&](T* out, const T* in, int32_t width, ptrdiff_t pitch) {
        row(out, in, width, pitch, lanes);
    });
}

using row_8_fn = void (*)(uint8_t*, const uint8_t*, int32_t, ptrdiff_t, const lanes_8&) noexcept;
using row_16_fn = void (*)(uint16_t*, const uint16_t*, int32_t, ptrdiff_t, const lanes_16&) noexcept;
constexpr row_8_fn rows_8[3] = {neon_sharpen_denoise_row_8, neon_sharpen_row_8, neon_denoise_row_8};
constexpr row_16_fn rows_16[3] = {neon_sharpen_denoise_row_16, neon_sharpen_row_16, neon_denoise_row_16};

// Planes 1 and 2 of planar YUV, or the whole mono image.
template <typename T, typename Row>
void box_filter(const img::img_descriptor& dst, const img::img_descriptor& src, uint32_t mono, Row row) noexcept
{
    if (is_planar_yuv(src.fourcc)) {
        for (int32_t plane : {1, 2})
            filter_plane<T>(get_plane_as_image(dst, plane), get_plane_as_image(src, plane), row);
    } else if (src.fourcc == mono) {
        filter_plane<T>(dst, src, row);
    }
}

} // namespace

void neon_sharpness_denoise_rows_8(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                                   int32_t denoise) noexcept
{
    if (dst.width < adjustment_min_width) {
        sharpness_denoise_rows_8(dst, src, sharpness, denoise);
        return;
    }
    const sharpness_curve curve = sharpness_curve_params(denoise, sharpness);
    filter_luma<uint8_t, lanes_8>(dst, src, curve, curve.g != 0, curve.a != 0, rows_8);
}

void neon_sharpness_denoise_rows_16(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                                    int32_t denoise) noexcept
{
    if (dst.width < adjustment_min_width) {
        sharpness_denoise_rows_16(dst, src, sharpness, denoise);
        return;
    }
    const sharpness_curve_f curve = sharpness_curve_params_f(denoise, sharpness);
    filter_luma<uint16_t, lanes_16>(dst, src, curve, curve.gf != 0.f, curve.af != 0.f, rows_16);
}

void neon_box_filter_5x5_8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    if (dst.width < adjustment_min_width)
        box_filter_5x5_8(dst, src);
    else
        box_filter<uint8_t>(dst, src, img::make_fourcc("Y800"), box_row_8);
}

void neon_box_filter_5x5_16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    if (dst.width < 8)
        box_filter_5x5_16(dst, src);
    else
        box_filter<uint16_t>(dst, src, img::make_fourcc("Y16 "), box_row_16);
}

void neon_sharpness_denoise_8(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    if (dst.width >= adjustment_min_width)
        filter_luma_and_chroma(dst, src, params, neon_sharpness_denoise_rows_8, neon_box_filter_5x5_8);
}

void neon_sharpness_denoise_16(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    if (dst.width >= adjustment_min_width)
        filter_luma_and_chroma(dst, src, params, neon_sharpness_denoise_rows_16, neon_box_filter_5x5_16);
}

} // namespace pixel_convert::neon
