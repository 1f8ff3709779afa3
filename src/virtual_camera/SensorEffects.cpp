/*
 * Applies reversal, vignetting correction, tone changes and subsampling to BGR24 images along two
 * paths. apply_effects changes a whole image in place, one pass per effect, and leaves subsampling
 * to resample_binning_decimation. render_effects produces just a region of the result, taking each
 * row through fetching, correction and tone mapping according to an effect_plan. Both paths share
 * make_tone_lut's idea of folding black level, gamma and gain into one 256-entry table. Nothing is
 * kept between calls except the scratch row, which belongs to the caller.
 */
#include "virtual_camera/SensorEffects.h"

#include "virtual_camera/vignette/apply_ffc.h"

#include <img/image_copy.h>
#include <img/portable_math.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace VirtualCamera::effects {
namespace {

constexpr int bytes_per_pixel = 3;

// The row index is widened before the multiplication, so the byte offset of a row in a large image
// is not limited to 32 bits.
uint8_t* row(const img::img_descriptor& image, int32_t y) noexcept
{
    return image.planes[0].data + static_cast<std::ptrdiff_t>(y) * image.planes[0].pitch;
}

bool is_usable(const img::img_descriptor& image) noexcept
{
    return image.planes[0].data != nullptr && image.width > 0 && image.height > 0;
}

void swap_pixels(uint8_t* a, uint8_t* b) noexcept
{
    for (int c = 0; c < bytes_per_pixel; ++c)
        std::swap(a[c], b[c]);
}

void mirror_row_in_place(uint8_t* p, int32_t width) noexcept
{
    // Stops at the middle: with width 5 the pairs 0-4 and 1-3 trade places and pixel 2 stays.
    for (int32_t x = 0; x < width / 2; ++x)
        swap_pixels(p + x * bytes_per_pixel, p + (width - 1 - x) * bytes_per_pixel);
}

// Raw register writes can store factors below 1; those mean "no subsampling".
int32_t factor(int32_t value) noexcept
{
    return std::max(value, 1);
}

struct subsampling
{
    int32_t step_x = 1;
    int32_t step_y = 1;
};

// Decimation takes precedence over binning; the factors of the other kind are then ignored.
subsampling subsampling_of(const device_properties& p) noexcept
{
    // One factor above 1 is enough to choose decimation: 2 x 1 with binning 4 x 4 gives steps of 2
    // and 1, not 4 and 4.
    const int32_t dx = factor(p.DecimationHorizontal);
    const int32_t dy = factor(p.DecimationVertical);
    if (dx > 1 || dy > 1)
        return {dx, dy};
    return {factor(p.BinningHorizontal), factor(p.BinningVertical)};
}

} // namespace

uint8_t saturate(double value) noexcept
{
    if (!(value > 0.0)) // also NaN
        return 0;
    // The clamp has to come before the cast, because converting a double outside the range of
    // uint8_t is undefined.
    return static_cast<uint8_t>(std::min(value, 255.0));
}

void flip_image(const img::img_descriptor& image, bool reverse_x, bool reverse_y) noexcept
{
    if (!is_usable(image) || (!reverse_x && !reverse_y))
        return;
    const int32_t w = image.width;
    const int32_t h = image.height;
    if (!reverse_y) {
        for (int32_t y = 0; y < h; ++y)
            mirror_row_in_place(row(image, y), w);
        return;
    }
    const auto row_bytes = static_cast<std::size_t>(w) * bytes_per_pixel;
    // Rows are paired from the outside inwards. With reverse_x, pixel x of the top row trades with
    // pixel w - 1 - x of the bottom row, which completes the rotation in one pass.
    for (int32_t y = 0; y < h / 2; ++y) {
        auto* top = row(image, y);
        auto* bottom = row(image, h - 1 - y);
        if (reverse_x) {
            for (int32_t x = 0; x < w; ++x)
                swap_pixels(top + x * bytes_per_pixel, bottom + (w - 1 - x) * bytes_per_pixel);
        } else {
            std::swap_ranges(top, top + row_bytes, bottom);
        }
    }
    // An odd height leaves a middle row without a partner: of 5 rows, row 2 is not reached by the
    // loop and still needs its own mirroring.
    if (reverse_x && h % 2 == 1)
        mirror_row_in_place(row(image, h / 2), w);
}

void add_black_level(const img::img_descriptor& image, int32_t black_level) noexcept
{
    apply_channel_lut(image, make_tone_lut({black_level, 1.0, 0.0}));
}

channel_lut make_gamma_lut(double gamma) noexcept
{
    channel_lut lut{};
    // The value is normalised to 0..1, raised to gamma and scaled back: 128 with gamma 2 gives
    // 64.25, stored as 64.
    for (int i = 0; i < 256; ++i)
        lut[static_cast<std::size_t>(i)] = saturate(255.0 * img::math::pow(i / 255.0, gamma));
    return lut;
}

void apply_channel_lut(const img::img_descriptor& image, const channel_lut& lut) noexcept
{
    if (!is_usable(image))
        return;
    const auto row_bytes = static_cast<std::size_t>(image.width) * bytes_per_pixel;
    // Source and destination are the same row. Only the pixel bytes are mapped; padding up to the
    // pitch keeps its content.
    for (int32_t y = 0; y < image.height; ++y)
        lut_row(row(image, y), row(image, y), row_bytes, lut);
}

void apply_gain(const img::img_descriptor& image, double gain_db) noexcept
{
    apply_channel_lut(image, make_tone_lut({0, 1.0, gain_db}));
}

tone_parameters tone_parameters::of(const device_properties& p) noexcept
{
    return {p.BlackLevel, p.Gamma, p.Gain};
}

// These tests must match the ones in make_tone_lut: the result is true exactly when that function
// would skip all three steps and return the identity table.
bool tone_parameters::neutral() const noexcept
{
    // Written as the conditions under which each step applies, so that a NaN counts as a step.
    return !(black_level != 0) && !(gamma != 1.0) && !(gain_db != 0.0);
}

channel_lut make_tone_lut(const tone_parameters& tone) noexcept
{
    channel_lut lut{};
    // Starts from the identity, so each step maps what the previous one left, rounded down and
    // clamped. With black level 10 and a gain of 20 dB, 20 becomes 30, then about 300, stored as
    // 255.
    for (int i = 0; i < 256; ++i)
        lut[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    // The sum is formed in double, so an extreme black level cannot overflow an integer. Values
    // clipped here are lost to the later steps: with level -10, both 5 and 8 become 0.
    if (tone.black_level != 0)
        for (auto& v : lut)
            v = saturate(static_cast<double>(v) + tone.black_level);
    if (tone.gamma != 1.0) {
        const auto gamma = make_gamma_lut(tone.gamma);
        for (auto& v : lut)
            v = gamma[v];
    }
    if (tone.gain_db != 0.0) {
        const double f = img::math::pow(10.0, tone.gain_db / 20.0);
        for (auto& v : lut)
            v = saturate(v * f);
    }
    return lut;
}

void resample_binning_decimation(const device_properties& properties, const img::img_descriptor& src,
                                 const img::img_descriptor& dst) noexcept
{
    // On a size mismatch dst keeps its old content; the loops below index both images with dst's
    // dimensions.
    if (!is_usable(src) || !is_usable(dst) || src.width != dst.width || src.height != dst.height)
        return;
    const auto [fx, fy] = subsampling_of(properties);
    if (fx == 1 && fy == 1) {
        img::copy_image_if_same_format(dst, src);
        return;
    }
    // Rounding down keeps every source row in range: height 1080 with step 7 keeps 154 rows, the
    // last read from row 1071. A step larger than the height keeps none, and the image turns
    // black.
    const int32_t kept_height = dst.height / fy;
    const gather_row layout{0, dst.width, dst.width, dst.width / fx, fx, false};
    for (int32_t j = 0; j < dst.height; ++j) {
        if (j < kept_height)
            gather_pixels(row(src, j * fy), row(dst, j), layout);
        else
            std::memset(row(dst, j), 0, static_cast<std::size_t>(dst.width) * bytes_per_pixel);
    }
}

effect_plan make_effect_plan(const device_properties& properties,
                             const img_filter::filter::ffc::ffc_context* vignette, const channel_lut* tone) noexcept
{
    const auto [fx, fy] = subsampling_of(properties);
    // The plan stores plain pointers, so the vignetting context and the tone table must outlive
    // its use. The steps are at least 1 here, which render_effects needs because it divides by
    // them.
    return {fx, fy, properties.ReverseX, properties.ReverseY, properties.VignetteEnable ? vignette : nullptr, tone};
}

void render_effects(const effect_plan& plan, const img::img_descriptor& src, const img::img_descriptor& target,
                    int32_t origin_x, int32_t origin_y, std::vector<uint8_t>& scratch)
{
    if (!is_usable(src) || !is_usable(target) || origin_x < 0 || origin_y < 0 || origin_x >= src.width ||
        origin_y >= src.height)
        return;
    // The region is clipped to the source: a 640-wide target at origin 1800 of a 1920-wide image
    // gets 120 pixels per row, and its remaining columns are not written.
    const int32_t width = std::min(target.width, src.width - origin_x);
    const int32_t height = std::min(target.height, src.height - origin_y);
    const auto row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
    const int32_t kept_width = src.width / plan.step_x;
    const int32_t kept_height = src.height / plan.step_y;
    // A context with a dark plane is never built for the vignetting; like a too small one it is not applied.
    const bool correctable = plan.vignette != nullptr && !plan.vignette->has_dark() &&
                             img_filter::filter::ffc::covers(plan.vignette->gain(), src);
    const auto* vignette = correctable ? plan.vignette : nullptr;
    // The buffer grows but does not shrink, so a caller that reuses it pays for an allocation only
    // when a wider row arrives.
    if (vignette != nullptr && scratch.size() < row_bytes)
        scratch.resize(row_bytes);
    const gather_row gathered{origin_x, width, src.width, kept_width, plan.step_x, plan.reverse_x};

    for (int32_t j = 0; j < height; ++j) {
        const int32_t y = origin_y + j;
        uint8_t* out = row(target, j);
        // The correction reads one row and writes another; without it every step works on the output row.
        uint8_t* fetched = vignette != nullptr ? scratch.data() : out;
        const uint8_t* current = fetched;
        // Reversal acts on the already subsampled image, so the black part moves too. With height
        // 1080, step 2 and reverse_y, output row 0 maps to 1079, beyond the 540 kept rows, and is
        // black; row 540 maps to 539 and reads source row 1078.
        const int32_t kept_row = plan.reverse_y ? src.height - 1 - y : y;
        // Black rows still pass through the steps below, so a black level of 10 turns this fill
        // into 10, as it would in a whole-image pass.
        if (kept_row >= kept_height) {
            std::memset(fetched, 0, row_bytes);
        } else {
            const uint8_t* source = row(src, kept_row * plan.step_y);
            // For mirroring, the source span starts at src.width - origin_x - width: with width
            // 10, origin 2 and 3 output pixels it covers 5 to 7, and the first output pixel shows
            // 7.
            if (plan.step_x == 1 && !plan.reverse_x)
                current = source + static_cast<std::ptrdiff_t>(origin_x) * bytes_per_pixel; // read in place
            else if (plan.step_x == 1)
                mirror_row(source + static_cast<std::ptrdiff_t>(src.width - origin_x - width) * bytes_per_pixel,
                           fetched, width);
            else
                gather_pixels(source, fetched, gathered);
        }
        // The gain is looked up by the position in the effected image, not by the source pixel,
        // which matches apply_effects, where the flip precedes the correction.
        if (vignette != nullptr) {
            img_filter::filter::ffc::correct_bgr24_pixels(*vignette, y, origin_x, current, out, width);
            current = out;
        }
        if (plan.tone != nullptr) {
            lut_row(current, out, row_bytes, *plan.tone);
            current = out;
        }
        // Reached with current still in src only when the row was read in place and neither
        // correction nor tone table has written the output.
        if (current != out)
            std::memcpy(out, current, row_bytes);
    }
}

void apply_effects(const device_properties& properties, const img::img_descriptor& image,
                   const img_filter::filter::ffc::ffc_context* vignette) noexcept
{
    flip_image(image, properties.ReverseX, properties.ReverseY);
    if (properties.VignetteEnable && vignette != nullptr)
        img_filter::filter::ffc::apply_ffc(vignette, image);
    // A neutral tone would map each value to itself, so the whole pass is saved.
    if (const auto tone = tone_parameters::of(properties); !tone.neutral())
        apply_channel_lut(image, make_tone_lut(tone));
}

} // namespace VirtualCamera::effects
