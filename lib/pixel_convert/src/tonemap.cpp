/*
 * Compresses the brightness range of mono and Bayer images by mapping each sample v to v / (sigma
 * + v), where sigma comes from a 65536-entry table indexed by local luminance.
 * compute_tonemap_factors measures a sparse grid, derives the curve's exponent and anchor, then
 * measures the mapped range to find the scale and offset that stretch it to 0 to 1. Smoothers in
 * tonemap_state steady these results from call to call. The tonemap_ functions for each format
 * apply the factors in place, sharing a tonemap_curve that caches sigma and one derived table
 * until the factors change.
 */
#include "pixel_convert/tonemap.h"

#include "pixel_convert/adjustment_scratch.h"
#include "pixel_convert/float_saturate.h"
#include "pixel_convert/packing_class.h"
#include "pixel_convert/portable/packed_samples.h"

#include <img/fourcc.h>
#include <img/portable_math.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace pixel_convert {
namespace {

constexpr float inv_255 = 0.003921569f;
constexpr float inv_65535 = 1.5259022e-5f;
constexpr float third = 0.33333334f;

// How a format's samples are read for the statistics and the range.
enum class sample_source { mono8, mono16, bayer8, bayer16, bayer_float, packed_mono, packed_bayer, none };

struct fourcc_source
{
    uint32_t fourcc;
    sample_source source;
    bool skips_bottom_right; // the three-sample mean uses bottom-left instead of bottom-right
};

// Searched before the packed formats. tonemap_bayer_rows also reads the flag, to tell which rows
// follow which neighbour pattern.
constexpr std::array<fourcc_source, 14> direct_sources = {{
    {img::make_fourcc("Y800"), sample_source::mono8, false},
    {img::make_fourcc("Y16 "), sample_source::mono16, false},
    {img::make_fourcc("BA81"), sample_source::bayer8, false},
    {img::make_fourcc("RGGB"), sample_source::bayer8, false},
    {img::make_fourcc("GBRG"), sample_source::bayer8, true},
    {img::make_fourcc("GRBG"), sample_source::bayer8, true},
    {img::make_fourcc("BG16"), sample_source::bayer16, false},
    {img::make_fourcc("RG16"), sample_source::bayer16, false},
    {img::make_fourcc("GB16"), sample_source::bayer16, true},
    {img::make_fourcc("BA16"), sample_source::bayer16, true},
    {img::make_fourcc("BGf0"), sample_source::bayer_float, false},
    {img::make_fourcc("RGf0"), sample_source::bayer_float, false},
    {img::make_fourcc("GBf0"), sample_source::bayer_float, true},
    {img::make_fourcc("BAf0"), sample_source::bayer_float, true},
}};

// Reads samples scaled to [0, 1] and the block luminances of one image.
class tonemap_reader
{
public:
    explicit tonemap_reader(const img::img_descriptor& image) noexcept : image_(image)
    {
        for (const fourcc_source& s : direct_sources)
            if (s.fourcc == image.fourcc) {
                source_ = s.source;
                skips_bottom_right_ = s.skips_bottom_right;
                return;
            }
        // A format in neither place leaves source_ at none, and compute_tonemap_factors then
        // returns default factors.
        const packing_info info = packing_class_of(image.fourcc);
        kind_ = static_cast<packing>(info.packing_class);
        if (kind_ != packing::none)
            source_ = info.is_mono ? sample_source::packed_mono : sample_source::packed_bayer;
    }

    bool has_samples() const noexcept { return source_ != sample_source::none; }

    // First pass: the pair mean of the luminances at (x, y) and (x + 1, y); packed Bayer takes its 2 x 2 mean.
    float statistic(int32_t x, int32_t y) const noexcept
    {
        if (source_ == sample_source::packed_bayer)
            return block_sum(x, y) / 4.f / 65535.f;
        return (luminance(x, y) + luminance(x + 1, y)) / 2.f;
    }

    // Second pass: the mapped value of the sample at (x, y).
    float mapped(int32_t x, int32_t y, const float* sigma) const noexcept
    {
        const float v = value(x, y);
        // For mono sources the sample is its own luminance; Bayer samples need their neighbours,
        // as one sample holds a single colour.
        float lum = v;
        if (source_ == sample_source::bayer8 || source_ == sample_source::bayer16)
            lum = luminance(x, y);
        else if (source_ == sample_source::bayer_float)
            lum = block_sum(x, y) / 4.f;
        else if (source_ == sample_source::packed_bayer)
            lum = block_sum(x, y) / 4.f / 65535.f;
        // A sample equal to its sigma maps to 0.5, and larger ones approach 1. Scale and offset
        // are left out because they are derived from the range of these values.
        return v / (sigma[tonemap_index(lum)] + v);
    }

private:
    // The raw sample: 8-bit, 16-bit, float, or a packed sample left-aligned to 16 bits.
    float raw(int32_t x, int32_t y) const noexcept
    {
        const uint8_t* row = image_.planes[0].data + static_cast<ptrdiff_t>(y) * image_.planes[0].pitch;
        switch (source_) {
        case sample_source::mono8:
        case sample_source::bayer8: return row[x];
        case sample_source::mono16:
        case sample_source::bayer16: {
            uint16_t v;
            // Copying the bytes reads the sample without needing an aligned or uint16_t-typed row.
            std::memcpy(&v, row + 2 * x, 2);
            return v;
        }
        case sample_source::bayer_float: {
            float v;
            std::memcpy(&v, row + 4 * x, 4);
            return v;
        }
        case sample_source::packed_mono:
        case sample_source::packed_bayer:
            return portable::with_decoding(kind_, [&](auto decoding) {
                using D = typename decltype(decoding)::type;
                // The shift brings every bit depth to one range: a 12-bit 4095 becomes 65520, so
                // one divisor of 65535 serves them.
                return static_cast<float>(portable::decoded_value_at<D>(row, x, image_.width) << (16 - D::value_bits));
            });
        case sample_source::none: break;
        }
        return 0.f;
    }

    float scale() const noexcept
    {
        switch (source_) {
        case sample_source::mono8:
        case sample_source::bayer8: return inv_255;
        case sample_source::bayer_float: return 1.f;
        default: return inv_65535;
        }
    }

    float value(int32_t x, int32_t y) const noexcept
    {
        // Dividing can round differently from multiplying by inv_65535, so swapping the two may
        // change the last bit of a result.
        if (source_ == sample_source::packed_mono || source_ == sample_source::packed_bayer)
            return raw(x, y) / 65535.f;
        return raw(x, y) * scale();
    }

    // The sum is in raw units and unscaled: callers divide packed sums by 65535, while float
    // samples need no scaling. Column x + 1 and row y + 1 must exist.
    float block_sum(int32_t x, int32_t y) const noexcept
    {
        return raw(x, y) + raw(x + 1, y) + raw(x, y + 1) + raw(x + 1, y + 1);
    }

    // The pixel itself for mono sources, the three-sample mean of the 2 x 2 block for Bayer ones.
    float luminance(int32_t x, int32_t y) const noexcept
    {
        switch (source_) {
        case sample_source::bayer8:
        case sample_source::bayer16:
        case sample_source::bayer_float: {
            // At even x and y the three samples are one of each colour: RGGB gives R, G and the
            // bottom-right B, GRBG gives G, R and the bottom-left B.
            const float sum = raw(x, y) + raw(x + 1, y) + (skips_bottom_right_ ? raw(x, y + 1) : raw(x + 1, y + 1));
            return sum * scale() * third;
        }
        default: return value(x, y);
        }
    }

    img::img_descriptor image_;
    sample_source source_ = sample_source::none;
    packing kind_ = packing::none;
    bool skips_bottom_right_ = false;
};

struct image_stats
{
    // The inverted limits let the first sample set both. If nothing is sampled, max - min stays
    // hugely negative and the caller's contrast test rejects the image.
    float min = 1e20f, max = -1e20f, sum = 0.f, log_sum = 0.f;
    int32_t n = 0;
};

image_stats sample_stats(const tonemap_reader& reader, const img::img_descriptor& image) noexcept
{
    image_stats st;
    if (image.height < 4)
        return st;
    const float* log_table = tonemap_log_table();
    // The bounds match the reads: a Bayer statistic reaches column x + 2 and row y + 1, so both
    // must lie inside the image.
    for (int32_t y = 2; y < image.height - 1; y += 8)
        for (int32_t x = 2; x < image.width - 2; x += 8) {
            const float s = reader.statistic(x, y);
            st.min = std::min(st.min, s);
            st.max = std::max(st.max, s);
            st.sum += s;
            // The index saturates, so a float sample above 1 adds the logarithm of the table's top
            // entry, though min, max and sum take it in full.
            st.log_sum += log_table[tonemap_index(s)];
            ++st.n;
        }
    return st;
}

void gather_range(const tonemap_reader& reader, const img::img_descriptor& image, const float* sigma, float& lo,
                  float& hi) noexcept
{
    lo = 1e6f;
    hi = -1e6f;
    if (image.height < 2)
        return;
    for (int32_t y = 0; y < image.height - 1; y += 8)
        for (int32_t x = 0; x < image.width - 2; x += 8) {
            const float v = reader.mapped(x, y, sigma);
            // With the bound as first argument, a NaN compares false and leaves the bound as it
            // was.
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}

// Builds one derived table unless the area already holds it for these factors: the integer tables fold the gain
// and offset in, the float table neither.
template <typename Build>
void ensure_table(tonemap_curve& curve, tonemap_table_kind kind, const tonemapping_factors& f, Build&& build) noexcept
{
    // The check covers scale and offset only. Changes to the curve itself are caught earlier,
    // because set_tonemap_curve clears the valid flags, so update_tonemap_curve must run before
    // this.
    const bool takes_gain = kind != table_float;
    if (curve.table_valid[kind] && (!takes_gain || (curve.table_scale == f.scale && curve.table_offset == f.offset)))
        return;
    build();
    // Only one kind is held at a time: asking for another kind rebuilds, and a table pointer
    // handed out earlier no longer has its old contents behind it.
    std::memset(curve.table_valid, 0, sizeof(curve.table_valid));
    curve.table_valid[kind] = 1;
    curve.table_scale = f.scale;
    curve.table_offset = f.offset;
}

template <typename T>
T* sample_row(const img::img_descriptor& image, int32_t y) noexcept
{
    return reinterpret_cast<T*>(image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch);
}

// Row A takes its partner sample from the own column at even x, from x + 1 at odd x; row B the other way round.
// The last column reads its left neighbour, whose original is kept, and partner column w - 2 (A) or w - 1 (B).
template <typename T, typename Map>
void tonemap_bayer_rows(const img::img_descriptor& image, uint8_t* scratch, size_t scratch_bytes,
                        const Map& map) noexcept
{
    const int32_t w = image.width;
    const int32_t h = image.height;
    const int64_t needed = tonemap_line_buffer_size(image);
    // Any failed condition leaves the image unchanged. Two rows and two columns are the least that
    // give every sample its neighbours.
    if (w < 2 || h < 2 || scratch == nullptr || needed < static_cast<int64_t>(sizeof(T)) * w ||
        static_cast<int64_t>(scratch_bytes) < needed || reinterpret_cast<uintptr_t>(scratch) % alignof(T) != 0)
        return;
    bool even_rows_a = false;
    for (const fourcc_source& s : direct_sources)
        if (s.fourcc == image.fourcc)
            even_rows_a = s.skips_bottom_right;
    auto* saved = reinterpret_cast<T*>(scratch);
    // The last row has no row below and pairs with row h - 2, which is already mapped by then, so
    // its original is saved before the loop starts.
    std::memcpy(saved, sample_row<T>(image, h - 2), sizeof(T) * static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        T* row = sample_row<T>(image, y);
        // The row below is still unmapped at this point because rows are processed from top to
        // bottom.
        const T* partner = y + 1 < h ? sample_row<T>(image, y + 1) : saved;
        // Formats with the flag set have A rows at even y, the others at odd y.
        const bool a_row = (y % 2 == 0) == even_rows_a;
        T left = row[0];
        for (int32_t x = 0; x + 1 < w; ++x) {
            const T v = row[x];
            // The choice gives each sample one partner of each other colour. In row 0 of RGGB, a B
            // row, x = 0 is R, its right neighbour is G and column 1 below is B; at x = 1 the
            // three are G, R and again that B.
            const int32_t pc = x + ((x % 2 == 1) == a_row ? 1 : 0);
            row[x] = map(v, v, row[x + 1], partner[pc]);
            // row[x] now holds the mapped value, so the original is kept for the last column,
            // which looks left.
            left = v;
        }
        const T v = row[w - 1];
        row[w - 1] = map(v, v, left, partner[a_row ? w - 2 : w - 1]);
    }
}

// Equal values build equal curves (+0 and -0 too); a NaN matches nothing, so its curve is built on every call.
bool factors_match(const tonemap_curve& c, const tonemapping_factors& f) noexcept
{
    return c.built && c.exposure == f.exposure && c.exponent == f.exponent && c.intensity == f.intensity &&
           c.anchor == f.anchor;
}

} // namespace

const float* tonemap_log_table() noexcept
{
    // Built once, on the first call. The small addend keeps the entry for 0 finite, at about -10.7
    // instead of minus infinity.
    static const auto table = [] {
        auto t = std::make_unique<float[]>(65536);
        for (int i = 0; i < 65536; ++i)
            t[static_cast<size_t>(i)] = img::math::log(static_cast<float>(i) / 65535.f + 2.3e-5f);
        return t;
    }();
    return table.get();
}

uint32_t tonemap_index(float value01) noexcept
{
    // Truncates rather than rounds, so 0.5 gives 32767; values above 1 stay at the last entry,
    // within the 65536-entry tables.
    return saturate_truncate<uint32_t>(value01 * 65535.f, 65535.f);
}

// Smooths in two steps: a median over the last 21 inputs drops single outliers, then the result
// moves a fifth of the way towards it. Until 21 inputs are held, the input itself stands in for
// the median. A non-finite input changes nothing and returns the previous value.
float smooth_value(value_smoother& smoother, float x) noexcept
{
    if (!std::isfinite(x))
        return smoother.value;
    constexpr uint32_t held = 21;
    const bool first = smoother.count == 0;
    float m = x;
    if (smoother.count < held) {
        smoother.history[smoother.count++] = x;
    } else {
        // Drops the oldest input and appends the newest; the history must stay in order of arrival
        // for this.
        std::copy(smoother.history + 1, smoother.history + held, smoother.history);
        smoother.history[held - 1] = x;
        float sorted[held];
        // nth_element reorders what it works on, so it gets a copy. Entry 10 of 21 is the median.
        std::copy(smoother.history, smoother.history + held, sorted);
        std::nth_element(sorted, sorted + held / 2, sorted + held);
        m = sorted[held / 2];
    }
    // The first input is taken whole, so the result does not creep up from the starting value.
    if (first) {
        smoother.value = x;
        return m;
    }
    // With a value of 0.5 and a median of 1.0 the result is 0.6.
    smoother.value = smoother.value + (m - smoother.value) / 5.f;
    return smoother.value;
}

float tonemap_exponent_from_stats(float min, float max, float geomean) noexcept
{
    const float span = img::math::log(max) - img::math::log(min);
    float f = (img::math::log(max) - geomean) / span;
    if (f < 0.f) {
        f = (img::math::log(max) - img::math::log(geomean)) / span;
        // A negative base with exponent 1.4 would make pow return NaN, so a ratio still below 0
        // yields the lowest exponent, 0.3. A ratio of 1 yields 1.0.
        if (f < 0.f)
            return 0.3f;
    }
    return 0.7f * img::math::pow(f, 1.4f) + 0.3f;
}

tonemapping_factors calc_tonemapping_factors(const img::img_descriptor& image, tonemap_state& state, float exposure,
                                             float intensity)
{
    // The limits are applied here only; compute_tonemap_factors uses exposure and intensity as
    // given.
    return compute_tonemap_factors(state, image, std::clamp(exposure, -8.f, 8.f), std::clamp(intensity, 0.f, 1.f));
}

tonemapping_factors compute_tonemap_factors(tonemap_state& state, const img::img_descriptor& image, float exposure,
                                            float intensity)
{
    // These starting values are what smooth_value returns if the very first input is not finite.
    if (!state.initialized) {
        state.exponent_smoother.value = 0.5f;
        state.low_smoother.value = 0.f;
        state.high_smoother.value = 1.f;
        state.exponent_smoother.count = state.low_smoother.count = state.high_smoother.count = 0;
        state.initialized = true;
    }
    const tonemap_reader reader(image);
    if (!reader.has_samples())
        return {};
    const image_stats st = sample_stats(reader, image);
    // A nearly flat image, or one too small to sample, returns default factors before any smoother
    // is touched. Past this test n is at least 1, so the divisions below are sound.
    if (st.max - st.min < 0.0001f)
        return {};
    const auto n = static_cast<float>(st.n);
    const float anchor = st.sum / n;
    const float raw_exponent = tonemap_exponent_from_stats(st.min, st.max, img::math::exp(st.log_sum / n));
    if (raw_exponent == 0.f)
        return {};
    const float e = smooth_value(state.exponent_smoother, raw_exponent);
    // The curve must be set before gather_range, which reads its sigma. It uses the smoothed
    // exponent but the anchor of this image alone.
    set_tonemap_curve(state.curve, exposure, e, intensity, anchor);
    float lo = 0.f, hi = 0.f;
    gather_range(reader, image, state.curve.sigma, lo, hi);
    const float hi_s = smooth_value(state.high_smoother, hi);
    const float lo_s = smooth_value(state.low_smoother, lo);
    const float d = hi_s - lo_s;
    // Written as a negation so that a NaN difference is rejected too.
    if (!(d > 0.f))
        return {};
    // Maps lo_s to 0 and hi_s to 1: for 0.2 and 0.7, d is 0.5, the scale 2 and the offset -0.4.
    // Subtracting from 0 gives +0 rather than -0 when lo_s is 0.
    return {exposure, intensity, anchor, e, 1.f / d, 0.f - lo_s / d};
}

// Takes anchor, exponent, scale and offset in that order. The offset passes through without
// limits, and exposure and intensity are left as they are.
void clamp_tonemap_params(tonemapping_factors& out, const float in[4]) noexcept
{
    out.anchor = std::clamp(in[0], 0.f, 1.f);
    out.exponent = std::clamp(in[1], 0.f, 1000.f);
    out.scale = std::clamp(in[2], 0.f, 1000.f);
    out.offset = in[3];
}

void build_tonemap_curve(tonemap_curve& curve, float exposure, float exponent, float intensity, float anchor) noexcept
{
    // Before the power is taken, sigma blends the luminance itself with the anchor, both scaled by
    // exp(-exposure). At intensity 1 every entry depends on the anchor alone; at 0 the anchor has
    // no effect.
    const float k = img::math::exp(-exposure);
    const float a = (intensity * anchor) * k;
    const float b = ((1.f - intensity) / 65535.f) * k;
    for (int i = 1; i < 65536; ++i)
        curve.sigma[i] = img::math::pow(static_cast<float>(i) * b + a, exponent);
    // With intensity 0, entry 0 would be a power of 0, and a black sample would then divide 0 by
    // 0.
    curve.sigma[0] = curve.sigma[1];
}

void set_tonemap_curve(tonemap_curve& curve, float exposure, float exponent, float intensity, float anchor) noexcept
{
    build_tonemap_curve(curve, exposure, exponent, intensity, anchor);
    curve.exposure = exposure;
    curve.intensity = intensity;
    curve.anchor = anchor;
    curve.exponent = exponent;
    curve.built = true;
    // The derived tables were computed from the old sigma, so none may be reused.
    std::memset(curve.table_valid, 0, sizeof(curve.table_valid));
}

void update_tonemap_curve(tonemap_curve& curve, const tonemapping_factors& factors) noexcept
{
    // Skips 65535 power computations when the four curve factors are unchanged; scale and offset
    // are left to ensure_table.
    if (!factors_match(curve, factors))
        set_tonemap_curve(curve, factors.exposure, factors.exponent, factors.intensity, factors.anchor);
}

const uint8_t* get_tonemap_lut_mono8(tonemap_curve& curve, const tonemapping_factors& f) noexcept
{
    update_tonemap_curve(curve, f);
    ensure_table(curve, table_mono8, f, [&] {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<float>(i);
            // Numerator and denominator are both multiplied by 255, so v needs no scaling, and 256
            // * i turns the 8-bit level into a sigma index. With sigma 0.25, scale 1 and offset 0,
            // v = 255 gives 0.8 x 256 = 204.8, stored as 204; a result of 1 would be 256 and
            // saturates to 255.
            curve.table.u8[i] =
                saturate_truncate<uint8_t>(v / (curve.sigma[256 * i] * 255.f + v) * f.scale * 256.f + f.offset * 256.f,
                                           255.f);
        }
    });
    return curve.table.u8;
}

const uint16_t* get_tonemap_lut_16(tonemap_curve& curve, const tonemapping_factors& f) noexcept
{
    update_tonemap_curve(curve, f);
    ensure_table(curve, table_16, f, [&] {
        for (int i = 0; i < 65536; ++i) {
            const auto v = static_cast<float>(i);
            // For 16-bit mono, i is both the sample and its luminance index, so one table entry
            // settles the pixel.
            curve.table.u16[i] = saturate_truncate<uint16_t>(
                v / (curve.sigma[i] * 65535.f + v) * f.scale * 65535.f + f.offset * 65535.f, 65535.f);
        }
    });
    return curve.table.u16;
}

const uint8_t* get_tonemap_lut_bayer8(tonemap_curve& curve, const tonemapping_factors& f) noexcept
{
    update_tonemap_curve(curve, f);
    ensure_table(curve, table_bayer8, f, [&] {
        for (int v = 0; v < 256; ++v)
            for (int j = 0; j < 256; ++j) {
                const float s = static_cast<float>(v) / 255.f;
                // Row v is the sample and column j the 8-bit mean luminance; tonemap_bayer8
                // indexes the table in the same way.
                curve.table.u8[256 * v + j] =
                    saturate_truncate<uint8_t>((s / (s + curve.sigma[256 * j]) * f.scale + f.offset) * 255.f, 255.f);
            }
    });
    return curve.table.u8;
}

const float* get_tonemap_lut_float(tonemap_curve& curve, const tonemapping_factors& f) noexcept
{
    update_tonemap_curve(curve, f);
    ensure_table(curve, table_float, f, [&] {
        for (int i = 0; i < 65536; ++i)
            curve.table.f32[i] = 65535.f * curve.sigma[i];
    });
    return curve.table.f32;
}

void tonemap_mono8(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve, uint8_t*,
                   size_t) noexcept
{
    // The scratch parameters stay unnamed because a mono pixel depends on no neighbour and needs
    // no saved row.
    const uint8_t* table = get_tonemap_lut_mono8(curve, factors);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = sample_row<uint8_t>(image, y);
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = table[row[x]];
    }
}

void tonemap_mono16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve, uint8_t*,
                    size_t) noexcept
{
    const uint16_t* table = get_tonemap_lut_16(curve, factors);
    for (int32_t y = 0; y < image.height; ++y) {
        uint16_t* row = sample_row<uint16_t>(image, y);
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = table[row[x]];
    }
}

void tonemap_bayer8(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                    uint8_t* scratch, size_t scratch_bytes) noexcept
{
    // Checked before the table is fetched, so a short scratch costs no table build. The max keeps
    // a negative size from turning into a huge unsigned one.
    if (scratch_bytes < static_cast<size_t>(std::max<int64_t>(0, tonemap_line_buffer_size(image))))
        return;
    const uint8_t* table = get_tonemap_lut_bayer8(curve, factors);
    tonemap_bayer_rows<uint8_t>(image, scratch, scratch_bytes, [table](uint8_t v, int a, int b, int c) {
        // The three samples sum to at most 765, so the mean is at most 255 and the index stays
        // within 65536 entries.
        return table[256 * v + (a + b + c) / 3];
    });
}

void tonemap_bayer16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                     uint8_t* scratch, size_t scratch_bytes) noexcept
{
    update_tonemap_curve(curve, factors);
    const float* sigma = curve.sigma;
    const float gain = factors.scale * 65535.f;
    const float offset = factors.offset * 65535.f;
    // Computed per pixel, since a table over every pair of 16-bit sample and luminance would need
    // 2^32 entries. The sum of three samples is at most 196605 and fits an int.
    tonemap_bayer_rows<uint16_t>(image, scratch, scratch_bytes, [=](uint16_t v, int a, int b, int c) {
        const float lum = static_cast<float>(a + b + c) * inv_65535 * third;
        const float s = static_cast<float>(v) * inv_65535;
        return saturate_truncate<uint16_t>(s / (sigma[tonemap_index(lum)] + s) * gain + offset, 65535.f);
    });
}

void tonemap_bayer_float(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                         uint8_t* scratch, size_t scratch_bytes) noexcept
{
    update_tonemap_curve(curve, factors);
    const float* sigma = curve.sigma;
    tonemap_bayer_rows<float>(image, scratch, scratch_bytes, [=](float v, float a, float b, float c) {
        const float lum = ((a + b) + c) * third;
        // The luminance index saturates, but v enters the formula unlimited, so the result is
        // clamped to 0 to 1 afterwards.
        return std::clamp(v / (sigma[tonemap_index(lum)] + v) * factors.scale + factors.offset, 0.f, 1.f);
    });
}

} // namespace pixel_convert
