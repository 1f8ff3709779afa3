#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_intrinsics.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/portable/image_rows.h>

#include <img/fourcc.h>

#include <cstddef>
#include <cstring>

// Tone mapping of 16-bit and float Bayer images on NEON, in place, four samples per step. Each sample's
// luminance sums the sample, its right neighbour and the partner row's sample of the third colour, from the
// unchanged next row (the last row from a copy of row h - 2 saved first). A row's last four samples are read
// before the row is written and done last, so the overlapping final step sees the original values.
namespace pixel_convert::neon {
namespace {

using portable::samples_of_row;

// Four samples from x and their right neighbours.
template <typename V>
struct sample_pair
{
    V here, right;
};

inline sample_pair<uint16x4_t> load_pair(const uint16_t* row, int32_t x) noexcept
{
    return {vld1_u16(row + x), vld1_u16(row + x + 1)};
}

inline sample_pair<float32x4_t> load_pair(const float* row, int32_t x) noexcept
{
    return {vld1q_f32(row + x), vld1q_f32(row + x + 1)};
}

// The last four samples of a row; the missing right neighbour of the last one is the sample two columns left.
inline sample_pair<uint16x4_t> load_tail(const uint16_t* row, int32_t width) noexcept
{
    const uint16x4_t here = vld1_u16(row + width - 4);
    return {here, vset_lane_u16(vget_lane_u16(here, 2), vext_u16(here, here, 1), 3)};
}

inline sample_pair<float32x4_t> load_tail(const float* row, int32_t width) noexcept
{
    const float32x4_t here = vld1q_f32(row + width - 4);
    return {here, vsetq_lane_f32(vgetq_lane_f32(here, 2), vextq_f32(here, here, 1), 3)};
}

// Lanes that take the partner sample from the column to their right: a lane whose column parity differs from
// that of the partner row's non-green columns.
struct partner_lanes
{
    bool even_lanes_right;
};

inline partner_lanes partner_lanes_of(bool partner_in_odd_columns, int32_t start_column) noexcept
{
    return {partner_in_odd_columns != ((start_column & 1) != 0)};
}

inline uint16x4_t select_partner(partner_lanes lanes, sample_pair<uint16x4_t> partner) noexcept
{
    constexpr uint16_t even[4] = {0xFFFF, 0, 0xFFFF, 0};
    const uint16x4_t mask = lanes.even_lanes_right ? vld1_u16(even) : vmvn_u16(vld1_u16(even));
    return vbsl_u16(mask, partner.right, partner.here);
}

inline float32x4_t select_partner(partner_lanes lanes, sample_pair<float32x4_t> partner) noexcept
{
    constexpr uint32_t even[4] = {0xFFFFFFFF, 0, 0xFFFFFFFF, 0};
    const uint32x4_t mask = lanes.even_lanes_right ? vld1q_u32(even) : vmvnq_u32(vld1q_u32(even));
    return vbslq_f32(mask, partner.right, partner.here);
}

// Four scalar table loads.
inline float32x4_t gather(const float* table, uint32x4_t index) noexcept
{
    uint32_t i[4];
    vst1q_u32(i, index);
    const float values[4] = {table[i[0]], table[i[1]], table[i[2]], table[i[3]]};
    return vld1q_f32(values);
}

// F / (F + T[index]) with T = 65535 x sigma; the index is the rounded third of the sum, 2730 / 8192.
struct map_16
{
    const float* table;
    float32x4_t gain, offset;

    uint16x4_t operator()(sample_pair<uint16x4_t> s, uint16x4_t partner) const noexcept
    {
        const uint32x4_t sum = vaddw_u16(vaddl_u16(s.here, s.right), partner);
        const uint32x4_t index = vshrq_n_u32(vmlaq_n_u32(vdupq_n_u32(4096), sum, 2730), 13);
        const float32x4_t f = vcvtq_f32_u32(vmovl_u16(s.here));
        const float32x4_t mapped = divide(f, vaddq_f32(f, gather(table, index)));
        return vqmovn_u32(vcvtq_u32_f32(vaddq_f32(vmulq_f32(mapped, gain), offset)));
    }
};

// v / (v + sigma[index]), the index the sum times 65535 / 3, limited to the table.
struct map_float
{
    const float* sigma;
    float32x4_t scale, offset;

    float32x4_t operator()(sample_pair<float32x4_t> s, float32x4_t partner) const noexcept
    {
        const float32x4_t sum = vaddq_f32(vaddq_f32(s.here, s.right), partner);
        const uint32x4_t index =
            vminq_u32(vcvtq_u32_f32(vmulq_f32(sum, vdupq_n_f32(21844.998046875f))), vdupq_n_u32(65535));
        const float32x4_t mapped = divide(s.here, vaddq_f32(s.here, gather(sigma, index)));
        const float32x4_t result = vaddq_f32(vmulq_f32(mapped, scale), offset);
        return vminq_f32(vmaxq_f32(result, vdupq_n_f32(0.f)), vdupq_n_f32(1.f));
    }
};

inline void store(uint16_t* row, int32_t x, uint16x4_t v) noexcept
{
    vst1_u16(row + x, v);
}

inline void store(float* row, int32_t x, float32x4_t v) noexcept
{
    vst1q_f32(row + x, v);
}

// One row in place: steps of four while the right neighbours lie inside the row, then the saved last four.
template <typename T, typename Map>
void tonemap_row(T* row, const T* partner, int32_t width, bool partner_in_odd_columns, const Map& map) noexcept
{
    const auto tail = load_tail(row, width);
    const auto partner_tail = load_tail(partner, width);
    const partner_lanes even_start = partner_lanes_of(partner_in_odd_columns, 0);
    for (int32_t x = 0; x + 4 < width; x += 4)
        store(row, x, map(load_pair(row, x), select_partner(even_start, load_pair(partner, x))));
    const partner_lanes tail_lanes = partner_lanes_of(partner_in_odd_columns, width - 4);
    store(row, width - 4, map(tail, select_partner(tail_lanes, partner_tail)));
}

// Rows top to bottom, each against the next one (still unchanged), the last against the saved copy of row h - 2.
// The partner sample lies in odd columns on the rows of the given parity.
template <typename T, typename Map>
void tonemap_rows(const img::img_descriptor& image, uint8_t* scratch, int first_odd_partner_row, const Map& map)
{
    const int32_t w = image.width;
    const int32_t h = image.height;
    auto* saved = reinterpret_cast<T*>(scratch);
    std::memcpy(saved, samples_of_row<T>(image, h - 2), sizeof(T) * static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        const T* partner = y + 1 < h ? samples_of_row<const T>(image, y + 1) : saved;
        tonemap_row(samples_of_row<T>(image, y), partner, w, (y & 1) == first_odd_partner_row, map);
    }
}

// Whether the kernels can run: the size they need and a scratch block that holds the saved row.
template <typename T>
bool can_run(const img::img_descriptor& image, const uint8_t* scratch, size_t scratch_bytes) noexcept
{
    const int64_t needed = tonemap_line_buffer_size(image);
    return image.width >= adjustment_min_width && image.height >= 2 && scratch != nullptr &&
           needed >= static_cast<int64_t>(sizeof(T)) * image.width && static_cast<int64_t>(scratch_bytes) >= needed &&
           reinterpret_cast<uintptr_t>(scratch) % alignof(T) == 0;
}

// The row parity (0 even, 1 odd) whose partner sample lies in odd columns: even rows for formats whose first
// sample is not green, odd rows for those that start green.
struct partner_parity
{
    char fourcc[5];
    int parity;
};

constexpr partner_parity bayer16_parities[] = {{"BG16", 0}, {"RG16", 0}, {"GB16", 1}, {"BA16", 1}};
constexpr partner_parity bayer_float_parities[] = {{"BGf0", 0}, {"RGf0", 0}, {"GBf0", 1}, {"BAf0", 1}};

// -1 for a format the kernel does not serve.
int odd_partner_row_parity(uint32_t fourcc, const partner_parity (&formats)[4]) noexcept
{
    for (const partner_parity& f : formats)
        if (fourcc == img::make_fourcc(f.fourcc))
            return f.parity;
    return -1;
}

} // namespace

void neon_tonemap_bayer16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                          uint8_t* scratch, size_t scratch_bytes) noexcept
{
    const int parity = odd_partner_row_parity(image.fourcc, bayer16_parities);
    if (parity < 0 || !can_run<uint16_t>(image, scratch, scratch_bytes))
        return;
    // The table is brought up to date once, before any row is written.
    const map_16 map{get_tonemap_lut_float(curve, factors), vdupq_n_f32(65535.f * factors.scale),
                     vdupq_n_f32(65535.f * factors.offset)};
    tonemap_rows<uint16_t>(image, scratch, parity, map);
}

void neon_tonemap_bayer_float(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                              uint8_t* scratch, size_t scratch_bytes) noexcept
{
    const int parity = odd_partner_row_parity(image.fourcc, bayer_float_parities);
    if (parity < 0 || !can_run<float>(image, scratch, scratch_bytes))
        return;
    update_tonemap_curve(curve, factors);
    const map_float map{curve.sigma, vdupq_n_f32(factors.scale), vdupq_n_f32(factors.offset)};
    tonemap_rows<float>(image, scratch, parity, map);
}

void neon_tonemap_bayer_float_row(float* row, const float* partner_row, int32_t width, const float* sigma, int phase,
                                  float scale, float offset) noexcept
{
    if (width < 4)
        return;
    tonemap_row(row, partner_row, width, phase == 0,
                map_float{sigma, vdupq_n_f32(scale), vdupq_n_f32(offset)});
}

} // namespace pixel_convert::neon
