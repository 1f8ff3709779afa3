#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_intrinsics.h"
#include "sample_vectors.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/float_saturate.h>
#include <pixel_convert/portable/colour_adjustment.h>
#include <pixel_convert/portable/image_rows.h>

#include <img/fourcc.h>

#include <algorithm>
#include <cstddef>

// White balance, brightness and contrast, saturation and hue on NEON, in place: fixed-point lanes with the
// coefficients broadcast once per image. A row ends with one step over its last samples, read before the row
// is written, so the step that overlaps the one before it starts from the original values.
namespace pixel_convert::neon {
namespace {

using portable::samples_of_plane_row;

bool is_one_of(uint32_t fourcc, std::initializer_list<const char*> names) noexcept
{
    return std::any_of(names.begin(), names.end(),
                       [fourcc](const char* n) { return fourcc == img::make_fourcc(n[0], n[1], n[2], n[3]); });
}

// Steps of N samples from x = 0 while a whole step fits before the last N, then the last N read up front.
// Step(x, load_at_x) where load_at_x is what the step works on.
template <int32_t N, typename Load, typename Step>
void in_place_row(int32_t width, Load load, Step step) noexcept
{
    const auto tail = load(width - N);
    for (int32_t x = 0; x < width - N; x += N)
        step(x, load(x));
    step(width - N, tail);
}

// ---- White balance: rows in pairs with alternating gains per column; a last step that starts on an odd column
// takes the gains the other way round.
template <typename Gains>
struct row_gains
{
    Gains even_start, odd_start;
};

row_gains<uint8x16_t> gains_8(uint8_t even, uint8_t odd) noexcept
{
    const uint8x16x2_t a = {vdupq_n_u8(even), vdupq_n_u8(odd)};
    const uint8x16x2_t b = {vdupq_n_u8(odd), vdupq_n_u8(even)};
    return {vzipq_u8(a.val[0], a.val[1]).val[0], vzipq_u8(b.val[0], b.val[1]).val[0]};
}

row_gains<uint16x8_t> gains_16(uint8_t even, uint8_t odd) noexcept
{
    const uint16x8_t e = vdupq_n_u16(even), o = vdupq_n_u16(odd);
    return {vzipq_u16(e, o).val[0], vzipq_u16(o, e).val[0]};
}

// min((v x g) >> 6, 255): 16-bit products, narrowed with saturation.
inline uint8x16_t balance(uint8x16_t v, uint8x16_t g) noexcept
{
    return vcombine_u8(vqshrn_n_u16(vmull_u8(vget_low_u8(v), vget_low_u8(g)), 6),
                       vqshrn_n_u16(vmull_u8(vget_high_u8(v), vget_high_u8(g)), 6));
}

// min((v x g) >> 6, 65535): 32-bit products.
inline uint16x8_t balance(uint16x8_t v, uint16x8_t g) noexcept
{
    return vcombine_u16(vqshrn_n_u32(vmull_u16(vget_low_u16(v), vget_low_u16(g)), 6),
                        vqshrn_n_u32(vmull_u16(vget_high_u16(v), vget_high_u16(g)), 6));
}

template <typename Sample, int32_t N, typename Gains, typename MakeGains>
void whitebalance(const img::img_descriptor& image, const adjustment_params& params, MakeGains make_gains) noexcept
{
    const auto sites = whitebalance_site_bytes(image.fourcc, params);
    if (!sites)
        return;
    const row_gains<Gains> rows[2] = {make_gains((*sites)[0], (*sites)[1]), make_gains((*sites)[2], (*sites)[3])};
    const int32_t w = image.width;
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* row = samples_of_plane_row<Sample>(image, 0, y);
        const row_gains<Gains>& gains = rows[y & 1];
        in_place_row<N>(w, [row](int32_t x) { return load_samples(row + x); }, [&](int32_t x, auto v) {
            store_samples(row + x, balance(v, (x & 1) ? gains.odd_start : gains.even_start));
        });
    }
}

// ---- Brightness and contrast of plane 0: clamp(O + ((v x G) >> 6)).
struct level_coefficients
{
    int32_t gain, offset;
};

level_coefficients levels_of(const adjustment_params& params, float offset_scale) noexcept
{
    const auto bc = brightness_contrast_coeffs(params.brightness, params.contrast);
    return {static_cast<int32_t>(bc.gain * 64.f), static_cast<int32_t>(bc.offset * offset_scale)};
}

// Every row of one plane in place, N samples per step.
template <typename Sample, int32_t N, typename Load, typename Step>
void in_place_plane(const img::img_descriptor& image, int plane, Load load, Step step) noexcept
{
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* row = samples_of_plane_row<Sample>(image, plane, y);
        in_place_row<N>(
            image.width, [&](int32_t x) { return load(row + x); }, [&](int32_t x, auto v) { step(row + x, v); });
    }
}

} // namespace

void neon_whitebalance_bayer8(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"BA81", "GBRG", "GRBG", "RGGB"}))
        return;
    if (image.width < adjustment_min_width)
        portable::whitebalance_bayer8(image, params);
    else
        whitebalance<uint8_t, 16, uint8x16_t>(image, params, gains_8);
}

void neon_whitebalance_bayer16(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"BG16", "GB16", "BA16", "RG16"}))
        return;
    if (image.width < adjustment_min_width)
        portable::whitebalance_bayer16(image, params);
    else
        whitebalance<uint16_t, 8, uint16x8_t>(image, params, gains_16);
}

void neon_brightness_contrast_8(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"YU8p", "Y800"}) || (params.brightness == 0.f && params.contrast == 0.f))
        return;
    if (image.width < adjustment_min_width) {
        portable::brightness_contrast_8(image, params);
        return;
    }
    const level_coefficients c = levels_of(params, 256.f);
    const uint8x8_t gain = vdup_n_u8(static_cast<uint8_t>(c.gain));
    const int16x8_t offset = vdupq_n_s16(static_cast<int16_t>(c.offset));
    in_place_plane<uint8_t, 8>(
        image, 0, [](const uint8_t* p) { return vld1_u8(p); },
        [&](uint8_t* out, uint8x8_t v) {
            const int16x8_t scaled = vreinterpretq_s16_u16(vshrq_n_u16(vmull_u8(v, gain), 6));
            vst1_u8(out, vqmovun_s16(vaddq_s16(offset, scaled)));
        });
}

void neon_brightness_contrast_16(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"YUGp", "Y16 "}) || (params.brightness == 0.f && params.contrast == 0.f))
        return;
    if (image.width < adjustment_min_width) {
        portable::brightness_contrast_16(image, params);
        return;
    }
    const level_coefficients c = levels_of(params, 65536.f);
    const uint16x4_t gain = vdup_n_u16(static_cast<uint16_t>(c.gain));
    const int32x4_t offset = vdupq_n_s32(c.offset);
    in_place_plane<uint16_t, 4>(
        image, 0, [](const uint16_t* p) { return vld1_u16(p); },
        [&](uint16_t* out, uint16x4_t v) {
            const int32x4_t scaled = vreinterpretq_s32_u32(vshrq_n_u32(vmull_u16(v, gain), 6));
            vst1_u16(out, vqmovun_s32(vaddq_s32(offset, scaled)));
        });
}

namespace {

// Saturation and hue: U' = (A U >> S) + (B V >> S) + C and V' = (B U >> S) + (A V >> S) + C, each product
// shifted on its own (arithmetic shifts), so results are 0 to 2 below a single division of the sum.
struct chroma_pair_8
{
    uint8x8_t u, v;
};

struct chroma_pair_16
{
    uint16x4_t u, v;
};

template <typename Sample, int32_t N, typename Pair, typename Load, typename Mix>
void mix_chroma(const img::img_descriptor& image, Load load, Mix mix) noexcept
{
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* u_row = samples_of_plane_row<Sample>(image, 1, y);
        Sample* v_row = samples_of_plane_row<Sample>(image, 2, y);
        in_place_row<N>(
            image.width, [&](int32_t x) { return Pair{load(u_row + x), load(v_row + x)}; },
            [&](int32_t x, Pair p) { mix(u_row + x, v_row + x, p); });
    }
}

hue_rotation clamped_rotation(const adjustment_params& params) noexcept
{
    return hue_rotation_coeffs(clamp_parameter(params.saturation, 0.f, 3.99999f, 1.f), params.hue);
}

} // namespace

void neon_saturation_hue_8(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"YU8p"}) || (params.saturation == 1.f && params.hue == 0.f))
        return;
    if (image.width < adjustment_min_width) {
        portable::saturation_hue_8(image, params);
        return;
    }
    const hue_rotation h = clamped_rotation(params);
    const int16x8_t a = vdupq_n_s16(static_cast<int16_t>(std::clamp(static_cast<int32_t>(32.f * h.p), -128, 127)));
    const int16x8_t b = vdupq_n_s16(static_cast<int16_t>(std::clamp(static_cast<int32_t>(32.f * h.q), -128, 127)));
    const int16x8_t c = vdupq_n_s16(static_cast<int16_t>(256.f * h.r));
    const auto term = [](int16x8_t k, int16x8_t s) { return vshrq_n_s16(vmulq_s16(k, s), 5); };
    mix_chroma<uint8_t, 8, chroma_pair_8>(
        image, [](const uint8_t* p) { return vld1_u8(p); },
        [&](uint8_t* u_out, uint8_t* v_out, chroma_pair_8 p) {
            const int16x8_t u = vreinterpretq_s16_u16(vmovl_u8(p.u));
            const int16x8_t v = vreinterpretq_s16_u16(vmovl_u8(p.v));
            vst1_u8(u_out, vqmovun_s16(vaddq_s16(vaddq_s16(term(a, u), term(b, v)), c)));
            vst1_u8(v_out, vqmovun_s16(vaddq_s16(vaddq_s16(term(b, u), term(a, v)), c)));
        });
}

void neon_saturation_hue_16(img::img_descriptor image, const adjustment_params& params)
{
    if (!is_one_of(image.fourcc, {"YUGp"}) || (params.saturation == 1.f && params.hue == 0.f))
        return;
    if (image.width < adjustment_min_width) {
        portable::saturation_hue_16(image, params);
        return;
    }
    const hue_rotation h = clamped_rotation(params);
    const int32x4_t a = vdupq_n_s32(static_cast<int32_t>(64.f * h.p));
    const int32x4_t b = vdupq_n_s32(static_cast<int32_t>(64.f * h.q));
    const int32x4_t c = vdupq_n_s32(static_cast<int32_t>(65536.f * h.r));
    const auto term = [](int32x4_t k, int32x4_t s) { return vshrq_n_s32(vmulq_s32(k, s), 6); };
    mix_chroma<uint16_t, 4, chroma_pair_16>(
        image, [](const uint16_t* p) { return vld1_u16(p); },
        [&](uint16_t* u_out, uint16_t* v_out, chroma_pair_16 p) {
            const int32x4_t u = vreinterpretq_s32_u32(vmovl_u16(p.u));
            const int32x4_t v = vreinterpretq_s32_u32(vmovl_u16(p.v));
            vst1_u16(u_out, vqmovun_s32(vaddq_s32(vaddq_s32(term(a, u), term(b, v)), c)));
            vst1_u16(v_out, vqmovun_s32(vaddq_s32(vaddq_s32(term(b, u), term(a, v)), c)));
        });
}

} // namespace pixel_convert::neon
