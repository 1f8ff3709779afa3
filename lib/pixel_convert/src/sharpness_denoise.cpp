#include "pixel_convert/sharpness_denoise.h"
#include "pixel_convert/vector_types.h"

#include "pixel_convert/portable/plane_view.h"

#include <img/fourcc.h>
#include <img/image_copy.h>
#include <img/row_levels.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace pixel_convert {
namespace {

constexpr uint32_t rows_above_flag = 1;
constexpr uint32_t rows_below_flag = 2;

struct curve_step
{
    int32_t factor, mantissa, shift;
};

// Indexed by the sharpness level; other levels sharpen nothing.
constexpr std::array<curve_step, 15> sharpness_curve_table = {{
    {0, 0, 0},     {125, 41, 12}, {100, 54, 12}, {83, 70, 12},  {71, 88, 12},
    {62, 109, 12}, {56, 134, 12}, {50, 164, 12}, {45, 200, 12}, {42, 245, 12},
    {38, 152, 11}, {36, 191, 11}, {33, 246, 11}, {31, 164, 10}, {29, 232, 10},
}};

curve_step curve_step_of(int32_t sharpness) noexcept
{
    if (sharpness < 0 || sharpness >= static_cast<int32_t>(sharpness_curve_table.size()))
        return {0, 0, 0};
    return sharpness_curve_table[static_cast<size_t>(sharpness)];
}

template <typename T>
T* sample_row(const img::img_descriptor& image, int32_t y) noexcept
{
    return reinterpret_cast<T*>(image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch);
}

template <typename T>
void copy_row(const img::img_descriptor& dst, const img::img_descriptor& src, int32_t y) noexcept
{
    std::memcpy(sample_row<T>(dst, y), sample_row<T>(src, y), sizeof(T) * static_cast<size_t>(dst.width));
}

template <typename T>
int top_border(int& end_row, const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    end_row = (src.flags & rows_below_flag) ? src.height : src.height - 2;
    if (src.flags & rows_above_flag)
        return 0;
    const int copied = std::min(2, src.height);
    for (int y = 0; y < copied; ++y)
        copy_row<T>(dst, src, y);
    return copied;
}

template <typename T>
void bottom_border(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    if (src.flags & rows_below_flag)
        return;
    for (int y = std::max(0, src.height - 2); y < src.height; ++y)
        copy_row<T>(dst, src, y);
}

// The five source rows around one output row, row 2 being the row itself.
template <typename T>
using row_window = std::array<const T*, 5>;

// A row function writes columns 2 to width-3 of one output row.
template <typename T, typename Curve>
using row_filter_fn = void (*)(T* out, const row_window<T>& r, int32_t width, const Curve& c) noexcept;

// The filter's rows and border columns; a row narrower than 5 samples is copied.
template <typename T, typename Curve>
void filter_plane(const img::img_descriptor& dst, const img::img_descriptor& src, row_filter_fn<T, Curve> row,
                  const Curve& curve) noexcept
{
    int end_row = 0;
    const int first_row = top_border<T>(end_row, dst, src);
    const int32_t width = dst.width;
    for (int32_t y = first_row; y < end_row; ++y) {
        if (width < 5) {
            copy_row<T>(dst, src, y);
            continue;
        }
        const row_window<T> r = {sample_row<T>(src, y - 2), sample_row<T>(src, y - 1), sample_row<T>(src, y),
                                 sample_row<T>(src, y + 1), sample_row<T>(src, y + 2)};
        T* out = sample_row<T>(dst, y);
        out[0] = r[2][0];
        out[1] = r[2][1];
        row(out, r, width, curve);
        out[width - 2] = r[2][width - 2];
        out[width - 1] = r[2][width - 1];
    }
    bottom_border<T>(dst, src);
}


// The lanes a filter works in: for 8-bit samples 16 lanes of 16 bits (a window sums to at most 25 x 255), for
// 16-bit samples 8 of 32 bits.
template <typename T>
struct lanes_of
{
    using sum = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;
    using vector = std::conditional_t<sizeof(T) == 1, i16x16, i32x8>;
    static constexpr int32_t count = sizeof(vector) / sizeof(sum);
};

// Wide vectors travel by reference only, and their helpers are always inlined: a call would pass them in the
// registers of the baseline x86 level.
template <typename V, typename S>
[[gnu::always_inline]] inline void load_lanes(const S* p, V& out) noexcept
{
    std::memcpy(&out, p, sizeof out);
}

// One output row, columns 2 to width-3, in runs of columns: each column's sums are made once and shared by the
// five windows that hold it (the five rows, the middle three rows, and the row below less the row above); then
// the pixels of the run, a vector at a time, take their window's sum T and gradients from them.
template <typename T, typename Pixels>
[[gnu::always_inline]] inline void filter_row(T* out, const row_window<T>& r, int32_t width,
                                              const Pixels& pixels) noexcept
{
    using S = typename lanes_of<T>::sum;
    using V = typename lanes_of<T>::vector;
    constexpr int32_t run = 512, lanes = lanes_of<T>::count, margin = 4;
    // Column x0 - 2 + i at index i; a run's last vector reads up to `lanes` entries past its columns.
    S five[run + margin + lanes], three[run + margin + lanes], across[run + margin + lanes];
    S centre[run + margin + lanes], result[run + lanes];
    // Local copies: a store through `out` might otherwise change what `r` points at.
    const T *r0 = r[0], *r1 = r[1], *r2 = r[2], *r3 = r[3], *r4 = r[4];
    for (int32_t x0 = 2; x0 < width - 2; x0 += run) {
        const int32_t n = std::min(run, width - 2 - x0);
        for (int32_t i = 0; i < n + margin; ++i) {
            const int32_t x = x0 - 2 + i;
            three[i] = static_cast<S>(r1[x] + r2[x] + r3[x]);
            five[i] = static_cast<S>(three[i] + r0[x] + r4[x]);
            across[i] = static_cast<S>(r3[x] - r1[x]);
            centre[i] = static_cast<S>(r2[x]);
        }
        for (int32_t i = n + margin; i < n + margin + lanes; ++i)
            five[i] = three[i] = across[i] = centre[i] = 0;
        for (int32_t i = 0; i < n; i += lanes) {
            V a, b, c, d, e, total, gx, gy, v, filtered;
            load_lanes(five + i, a), load_lanes(five + i + 1, b), load_lanes(five + i + 2, c);
            load_lanes(five + i + 3, d), load_lanes(five + i + 4, e);
            total = a + b + c + d + e;
            load_lanes(three + i + 3, a), load_lanes(three + i + 1, b);
            gx = a - b;
            load_lanes(across + i + 1, a), load_lanes(across + i + 2, b), load_lanes(across + i + 3, c);
            gy = a + b + c;
            load_lanes(centre + i + 2, v);
            pixels(v, total, gx, gy, filtered);
            std::memcpy(result + i, &filtered, sizeof filtered);
        }
        for (int32_t i = 0; i < n; ++i)
            out[x0 + i] = static_cast<T>(result[i]);
    }
}

// Selections on whole vectors: the lesser of each lane and a limit, a lane clamped.
template <typename V>
using element_of = std::remove_cvref_t<decltype(std::declval<V>()[0])>;

template <typename V, typename S>
[[gnu::always_inline]] inline void lesser(V& v, S limit) noexcept
{
    const V high = V{} + static_cast<element_of<V>>(limit);
    v = v < high ? v : high;
}

template <typename V, typename S>
[[gnu::always_inline]] inline void clamp_lanes(V& v, S low, S high) noexcept
{
    const V lowest = V{} + static_cast<element_of<V>>(low), highest = V{} + static_cast<element_of<V>>(high);
    v = v < lowest ? lowest : v;
    v = highest < v ? highest : v;
}

// Twice the sum of the absolute 3 x 3 gradients, at most `limit`.
template <typename V>
[[gnu::always_inline]] inline void edge_measure(const V& gx, const V& gy, int32_t limit, V& e) noexcept
{
    e = 2 * ((gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy));
    lesser(e, limit);
}

// (x w + (255 - w) y) / 255 for x, y, w of 0 to 255: the sum fits 16 bits without sign.
[[gnu::always_inline]] inline void blend_255(const i16x16& x, const i16x16& y, const i16x16& w, i16x16& out) noexcept
{
    const auto xu = reinterpret_cast<u16x16>(x), yu = reinterpret_cast<u16x16>(y), wu = reinterpret_cast<u16x16>(w);
    out = reinterpret_cast<i16x16>((xu * wu + (255 - wu) * yu) / 255);
}

// (a x out - b x total) >> 12, whose products need 32 bits: one half of the lanes at a time.
template <int Half>
[[gnu::always_inline]] inline void sharpened_half(const i16x16& out, const i16x16& total, int32_t a, int32_t b,
                                                  i16x8& result) noexcept
{
    constexpr int o = 8 * Half;
    const i32x8 o32 = __builtin_convertvector(
        __builtin_shufflevector(out, out, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6, o + 7), i32x8);
    const i32x8 t32 = __builtin_convertvector(
        __builtin_shufflevector(total, total, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6, o + 7), i32x8);
    result = __builtin_convertvector((a * o32 - b * t32) >> 12, i16x8);
}

// The 8-bit luma: denoise pulls the sample towards the window mean where the edge is weak, sharpen pushes it
// away from the window where the edge is strong; each step runs only when its gain is not 0. Every value fits
// its 16-bit lane; the sharpen step's products are made in 32 bits.
template <bool Denoise, bool Sharpen>
struct luma_pixels_8
{
    sharpness_curve c;

    [[gnu::always_inline]] void operator()(const i16x16& v, const i16x16& total, const i16x16& gx, const i16x16& gy,
                                           i16x16& out) const noexcept
    {
        i16x16 e;
        edge_measure(gx, gy, 255, e);
        out = v;
        if constexpr (Denoise) {
            i16x16 k = static_cast<int16_t>(c.o) + (static_cast<int16_t>(c.g) * (255 - e)) / 64;
            clamp_lanes(k, 0, 255);
            const i16x16 mean = (total + 12) / 25;
            blend_255(mean, v, k, out);
        }
        if constexpr (Sharpen) {
            i16x8 halves[2];
            sharpened_half<0>(out, total, c.a, c.b, halves[0]);
            sharpened_half<1>(out, total, c.a, c.b, halves[1]);
            i16x16 boosted = __builtin_shufflevector(halves[0], halves[1], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                     13, 14, 15);
            clamp_lanes(boosted, 0, 255);
            blend_255(boosted, out, e, out);
        }
        clamp_lanes(out, 0, 255);
    }
};

template <bool Denoise, bool Sharpen>
struct luma_pixels_16
{
    sharpness_curve_f c;

    [[gnu::always_inline]] void operator()(const i32x8& sample, const i32x8& sum, const i32x8& gx, const i32x8& gy,
                                           i32x8& result) const noexcept
    {
        i32x8 edge;
        edge_measure(gx, gy, 65535, edge);
        const f32x8 v = __builtin_convertvector(sample, f32x8);
        const f32x8 e = __builtin_convertvector(edge, f32x8) / 65535.f;
        const f32x8 total = __builtin_convertvector(sum, f32x8);
        f32x8 out = v;
        if constexpr (Denoise) {
            f32x8 k = (1.f - e) * c.gf + c.of;
            clamp_lanes(k, 0.f, 1.f);
            out = (total / 25.f) * k + (1.f - k) * v;
        }
        if constexpr (Sharpen) {
            f32x8 boosted = out * c.af - total * c.bf;
            clamp_lanes(boosted, 0.f, 65535.f);
            out = boosted * e + (1.f - e) * out;
        }
        clamp_lanes(out, 0.f, 65535.f);
        result = __builtin_convertvector(out, i32x8);
    }
};

struct box_mean
{
    template <typename V>
    [[gnu::always_inline]] void operator()(const V&, const V& total, const V&, const V&, V& out) const noexcept
    {
        out = total / 25;
    }
};

// The rows of each filter, built for several x86 levels: integer work, and single float operations in a fixed
// order without contraction, give the same results on each.
template <bool Denoise, bool Sharpen>
[[gnu::always_inline]] inline void luma_row_8_body(uint8_t* out, const row_window<uint8_t>& r, int32_t width,
                                                   const sharpness_curve& c) noexcept
{
    filter_row(out, r, width, luma_pixels_8<Denoise, Sharpen>{c});
}

template <bool Denoise, bool Sharpen>
constexpr auto luma_row_8 = img::leveled_row<&luma_row_8_body<Denoise, Sharpen>>;

template <bool Denoise, bool Sharpen>
[[gnu::always_inline]] inline void luma_row_16_body(uint16_t* out, const row_window<uint16_t>& r, int32_t width,
                                                    const sharpness_curve_f& c) noexcept
{
    filter_row(out, r, width, luma_pixels_16<Denoise, Sharpen>{c});
}

template <bool Denoise, bool Sharpen>
constexpr auto luma_row_16 = img::leveled_float_row<&luma_row_16_body<Denoise, Sharpen>>;

struct no_curve
{};

template <typename T>
[[gnu::always_inline]] inline void box_row_body(T* out, const row_window<T>& r, int32_t width,
                                                const no_curve&) noexcept
{
    filter_row(out, r, width, box_mean{});
}

template <typename T>
constexpr auto box_row = img::leveled_row<&box_row_body<T>>;

// The luma rows by the steps a curve asks for: index 2 x denoise + sharpen.
constexpr std::array<row_filter_fn<uint8_t, sharpness_curve>, 4> luma_rows_8 = {
    luma_row_8<false, false>, luma_row_8<false, true>, luma_row_8<true, false>, luma_row_8<true, true>};
constexpr std::array<row_filter_fn<uint16_t, sharpness_curve_f>, 4> luma_rows_16 = {
    luma_row_16<false, false>, luma_row_16<false, true>, luma_row_16<true, false>, luma_row_16<true, true>};

constexpr size_t steps_of(bool denoise, bool sharpen) noexcept
{
    return (denoise ? 2 : 0) + (sharpen ? 1 : 0);
}

img::img_descriptor luma_plane(const img::img_descriptor& image) noexcept
{
    return is_planar_yuv(image.fourcc) ? get_plane_as_image(image, 0) : image;
}

template <typename T>
void box_filter(const img::img_descriptor& dst, const img::img_descriptor& src, uint32_t mono, uint32_t raw) noexcept
{
    if (copy_small_or_planar(dst, src))
        return;
    if (is_planar_yuv(src.fourcc)) {
        for (int32_t plane : {1, 2})
            filter_plane<T>(get_plane_as_image(dst, plane), get_plane_as_image(src, plane), box_row<T>, no_curve{});
    } else if (src.fourcc == mono || src.fourcc == raw) {
        filter_plane<T>(dst, src, box_row<T>, no_curve{});
    }
}

} // namespace

sharpness_curve sharpness_curve_params(int32_t denoise, int32_t sharpness) noexcept
{
    const int32_t d = std::clamp(denoise, 0, 25);
    const auto s = static_cast<int32_t>((static_cast<float>(d) / 10.f - 2.f) * 64.f);
    const int32_t q = s < 0 ? -4 : -2;
    const curve_step step = curve_step_of(sharpness);
    const int32_t c = (1 << (12 - step.shift)) * step.mantissa;
    return {(s < 0 ? s / 2 : s) + 64, (s / q + s / 8 - 16) * 4, c * step.factor, c};
}

sharpness_curve_f sharpness_curve_params_f(int32_t denoise, int32_t sharpness) noexcept
{
    const float r = static_cast<float>(std::clamp(denoise, 0, 25)) / 10.f - 2.f;
    const curve_step step = curve_step_of(sharpness);
    const auto scale = static_cast<float>(1 << step.shift);
    return {(r >= 0.f ? r : r * 0.5f) + 1.f, -(r >= 0.f ? 0.5f : 0.25f) * r - (0.25f - r * 0.125f),
            static_cast<float>(step.factor * step.mantissa) / scale, static_cast<float>(step.mantissa) / scale};
}

void sharpness_denoise_rows_8(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                              int32_t denoise) noexcept
{
    const sharpness_curve c = sharpness_curve_params(denoise, sharpness);
    filter_plane(dst, src, luma_rows_8[steps_of(c.g != 0, c.a != 0)], c);
}

void sharpness_denoise_rows_16(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                               int32_t denoise) noexcept
{
    const sharpness_curve_f c = sharpness_curve_params_f(denoise, sharpness);
    filter_plane(dst, src, luma_rows_16[steps_of(c.gf != 0.f, c.af != 0.f)], c);
}

bool is_planar_yuv(uint32_t fourcc) noexcept
{
    return fourcc == img::make_fourcc("YU8p") || fourcc == img::make_fourcc("YUGp");
}

void filter_luma_and_chroma(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params,
                            luma_filter_fn luma, chroma_filter_fn chroma)
{
    luma(luma_plane(dst), luma_plane(src), params.sharpness, params.denoise);
    if (!is_planar_yuv(src.fourcc))
        return;
    if (params.denoise == 0)
        copy_chroma_planes(dst, src);
    else
        chroma(dst, src);
}

void sharpness_denoise_8(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    filter_luma_and_chroma(dst, src, params, sharpness_denoise_rows_8, box_filter_5x5_8);
}

void sharpness_denoise_16(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    filter_luma_and_chroma(dst, src, params, sharpness_denoise_rows_16, box_filter_5x5_16);
}

void box_filter_5x5_8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    box_filter<uint8_t>(dst, src, img::make_fourcc("Y800"), img::make_fourcc("RAW1"));
}

void box_filter_5x5_16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    box_filter<uint16_t>(dst, src, img::make_fourcc("Y16 "), img::make_fourcc("RAW2"));
}

int filter_rows_top_border_8(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept
{
    return top_border<uint8_t>(end_row, dst, src);
}

int filter_rows_top_border_16(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept
{
    return top_border<uint16_t>(end_row, dst, src);
}

void copy_bottom_border_rows_8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    bottom_border<uint8_t>(dst, src);
}

void copy_bottom_border_rows_16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    bottom_border<uint16_t>(dst, src);
}

bool copy_small_or_planar(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    if (dst.width > 4)
        return false;
    if (is_planar_yuv(src.fourcc))
        copy_chroma_planes(dst, src);
    else
        img::copy_image_if_same_format(dst, src);
    return true;
}

void copy_chroma_planes(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    const size_t row_bytes =
        static_cast<size_t>(dst.width) * (src.fourcc == img::make_fourcc("YUGp") ? 2 : 1);
    for (int32_t plane : {1, 2}) {
        const img::img_plane& to = dst.planes[static_cast<size_t>(plane)];
        const img::img_plane& from = src.planes[static_cast<size_t>(plane)];
        for (int32_t y = 0; y < dst.height; ++y)
            std::memcpy(to.data + static_cast<ptrdiff_t>(y) * to.pitch,
                        from.data + static_cast<ptrdiff_t>(y) * from.pitch, row_bytes);
    }
}

} // namespace pixel_convert
