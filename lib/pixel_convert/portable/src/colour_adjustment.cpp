/*
 * Adjusts images in place: the fourcc decides whether a function acts, and a format outside its
 * list leaves the pixels as they were. White balance multiplies mosaic samples by one of four
 * gains picked by row and column parity, brightness and contrast act on plane 0, and saturation
 * and hue mix planes 1 and 2. The integer versions turn float coefficients into fixed-point values
 * once per image, then run one template for both sample depths.
 */
#include "pixel_convert/portable/colour_adjustment.h"
#include "pixel_convert/portable/image_rows.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/float_saturate.h>

#include <img/fourcc.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace pixel_convert::portable {

namespace {

bool is_one_of(uint32_t fourcc, std::initializer_list<const char*> names) noexcept
{
    // Four characters are read from each name, so a shorter one must be padded, as "Y16 " is.
    return std::any_of(names.begin(), names.end(), [fourcc](const char* n) {
        return fourcc == img::make_fourcc(n[0], n[1], n[2], n[3]);
    });
}

// Rows in pairs from the top, samples in pairs from the left; an odd last row or column takes the even gains.
template <typename Sample, typename Gain, typename Apply>
void apply_site_gains(const img::img_descriptor& image, const Gain (&gains)[4], Apply apply) noexcept
{
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* row = samples_of_plane_row<Sample>(image, 0, y);
        // Row parity picks the pair and column parity the gain within it: row 3, column 2 uses
        // gains[2].
        const Gain even = gains[(y & 1) * 2];
        const Gain odd = gains[(y & 1) * 2 + 1];
        int32_t x = 0;
        for (; x + 1 < image.width; x += 2) {
            row[x] = apply(row[x], even);
            row[x + 1] = apply(row[x + 1], odd);
        }
        // Width 5 leaves x at 4 after two pairs; an even width leaves nothing to do here.
        if (x < image.width)
            row[x] = apply(row[x], even);
    }
}

template <typename Sample, int Max>
void whitebalance_integer(const img::img_descriptor& image, const adjustment_params& params) noexcept
{
    const auto sites = whitebalance_site_bytes(image.fourcc, params);
    if (!sites)
        return;
    int32_t gains[4];
    for (size_t i = 0; i < 4; ++i)
        gains[i] = (*sites)[i];
    apply_site_gains<Sample>(image, gains, [](Sample v, int32_t g) {
        // Gains carry six fractional bits, so 64 is unity: 200 with gain 96 gives 19200 >> 6 =
        // 300, cut to 255 in 8 bits. Only the top is limited, so gains must not be negative.
        return static_cast<Sample>(std::min((static_cast<int32_t>(v) * g) >> 6, Max));
    });
}

template <typename Sample, int Max>
void brightness_contrast_plane(const img::img_descriptor& image, const adjustment_params& params,
                               float offset_scale) noexcept
{
    if (params.brightness == 0.f && params.contrast == 0.f)
        return;
    const auto bc = brightness_contrast_coeffs(params.brightness, params.contrast);
    // The gain is truncated to steps of 1/64, so 1.3 becomes 83; the offset is truncated to whole
    // sample steps, so 0.1 at scale 256 becomes 25.
    const auto gain = static_cast<int32_t>(bc.gain * 64.f);
    const auto offset = static_cast<int32_t>(bc.offset * offset_scale);
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* row = samples_of_plane_row<Sample>(image, 0, y);
        // With gain 83 and offset 25, sample 100 gives 25 + 8300 / 64 = 154. The clamp has to come
        // before the cast, which would wrap.
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = static_cast<Sample>(std::clamp(offset + (gain * static_cast<int32_t>(row[x])) / 64, 0, Max));
    }
}

// Both chroma planes mixed pairwise: each output takes `own` of its plane and `other` of the other one.
template <typename Sample, int Max, int Scale>
void mix_chroma_planes(const img::img_descriptor& image, int32_t own, int32_t other, int32_t centre) noexcept
{
    // Planes 1 and 2 are walked at the full image size, so this fits only layouts whose chroma is
    // not subsampled.
    for (int32_t y = 0; y < image.height; ++y) {
        Sample* u_row = samples_of_plane_row<Sample>(image, 1, y);
        Sample* v_row = samples_of_plane_row<Sample>(image, 2, y);
        for (int32_t x = 0; x < image.width; ++x) {
            // Both old values are read first because each output needs both. With Scale 32, own
            // 16, other 0 and centre 64, a u of 200 becomes 164 and 128 stays 128.
            const int32_t u = u_row[x], v = v_row[x];
            u_row[x] = static_cast<Sample>(std::clamp(centre + (other * v + own * u) / Scale, 0, Max));
            v_row[x] = static_cast<Sample>(std::clamp(centre + (other * u + own * v) / Scale, 0, Max));
        }
    }
}

} // namespace

void whitebalance_bayer8(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (is_one_of(image.fourcc, {"BA81", "GBRG", "GRBG", "RGGB"}))
        whitebalance_integer<uint8_t, 255>(image, params);
}

void whitebalance_bayer16(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (is_one_of(image.fourcc, {"BG16", "GB16", "BA16", "RG16"}))
        whitebalance_integer<uint16_t, 65535>(image, params);
}

void whitebalance_bayer_float(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (!is_one_of(image.fourcc, {"BGf0", "GBf0", "BAf0", "RGf0"}))
        return;
    const auto order = whitebalance_site_gains(image.fourcc);
    // The order maps each of the four sites to its index in wb_gains; with all gains exactly 1 the
    // pass is skipped.
    if (!order || std::all_of(std::begin(params.wb_gains), std::end(params.wb_gains), [](float g) { return g == 1.f; }))
        return;
    float gains[4];
    for (int i = 0; i < 4; ++i)
        gains[i] = params.wb_gains[(*order)[i]];
    apply_site_gains<float>(image, gains, [](float v, float g) { return std::min(v * g, 1.f); });
}

void brightness_contrast_8(img::img_descriptor image, const adjustment_params& params) noexcept
{
    // The scale is the sample range, so one offset shifts both depths by the same fraction. Chroma
    // planes of "YU8p" are not touched.
    if (is_one_of(image.fourcc, {"YU8p", "Y800"}))
        brightness_contrast_plane<uint8_t, 255>(image, params, 256.f);
}

void brightness_contrast_16(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (is_one_of(image.fourcc, {"YUGp", "Y16 "}))
        brightness_contrast_plane<uint16_t, 65535>(image, params, 65536.f);
}

void saturation_hue_8(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (!is_one_of(image.fourcc, {"YU8p"}) || (params.saturation == 1.f && params.hue == 0.f))
        return;
    const auto h = hue_rotation_coeffs(clamp_parameter(params.saturation, 0.f, 3.99999f, 1.f), params.hue);
    // Coefficients are in steps of 1/32 and kept within a signed byte: 3.99999 becomes 127.
    const int32_t a = std::clamp(static_cast<int32_t>(32.f * h.p), -128, 127);
    const int32_t b = std::clamp(static_cast<int32_t>(32.f * h.q), -128, 127);
    mix_chroma_planes<uint8_t, 255, 32>(image, a, b, static_cast<int32_t>(256.f * h.r));
}

void saturation_hue_16(img::img_descriptor image, const adjustment_params& params) noexcept
{
    if (!is_one_of(image.fourcc, {"YUGp"}) || (params.saturation == 1.f && params.hue == 0.f))
        return;
    const auto h = hue_rotation_coeffs(clamp_parameter(params.saturation, 0.f, 3.99999f, 1.f), params.hue);
    // Twice as fine as the 8-bit path, in steps of 1/64, and without the signed-byte limit.
    mix_chroma_planes<uint16_t, 65535, 64>(image, static_cast<int32_t>(64.f * h.p), static_cast<int32_t>(64.f * h.q),
                                          static_cast<int32_t>(65536.f * h.r));
}

} // namespace pixel_convert::portable
