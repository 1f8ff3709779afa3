#include "pixel_convert/neon/neon_bgr_store.h"
#include "pixel_convert/neon/neon_blocks.h"
#include "pixel_convert/neon/neon_demosaic.h"
#include "pixel_convert/neon/neon_intrinsics.h"
#include "pixel_convert/neon/neon_matrix_values.h"
#include "sample_vectors.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>
#include <pixel_convert/stripe_flags.h>

#include <img/fourcc.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

// Matrix demosaicing in blocks of 16 (8-bit) or 8 (16-bit) pixels: six neighbourhood sums per pixel, each
// weighted per output channel with the weights of the pixel's site kind, four pixels per float vector.
namespace pixel_convert::neon {
namespace {

using portable::param_rows_for_sources;
using portable::param_target;
using portable::row_of;
using portable::row_size;

// Per row block r (rows whose even columns have site phase r): 18 weight vectors (channel k, sum t at 6k + t)
// and 3 offset vectors, lanes alternating between the weights of phase r and of r xor 1.
constexpr int lane_vectors = site_record_floats;
struct matrix_lanes
{
    float32x4_t blocks[site_kind_count][lane_vectors];
};

matrix_lanes expand_matrix_coeffs_to_lanes(const bayer_site_weights& weights) noexcept
{
    matrix_lanes lanes;
    for (int r = 0; r < site_kind_count; ++r) {
        const float* even = weights.data() + r * site_record_floats;
        const float* odd = weights.data() + (r ^ 1) * site_record_floats;
        for (int j = 0; j < lane_vectors; ++j) {
            const float v[4] = {even[j], odd[j], even[j], odd[j]};
            lanes.blocks[r][j] = vld1q_f32(v);
        }
    }
    return lanes;
}

// What one output row works on: source rows y-2 ... y+2, the destination rows of up to three planes (for
// "I420": the luma row and the chroma rows of the pair), and the two rows of chroma sums of "I420".
struct matrix_row_window
{
    const uint8_t* src[5];
    uint8_t* dst[3];
    uint16_t* sums[2];
};

using matrix_row_fn = void (*)(int32_t width, const matrix_row_window& w, const float32x4_t* block);

// The six sums of four pixels as floats: centre, row neighbours at 1 and 2, column neighbours at 1,
// diagonals, column neighbours at 2.
struct quarter_sums
{
    float32x4_t s[6];
};

inline float32x4_t to_float(uint16x4_t v) noexcept
{
    return vcvtq_f32_u32(vmovl_u16(v));
}

inline float32x4_t to_float(uint32x4_t v) noexcept
{
    return vcvtq_f32_u32(v);
}

// Channel k of four pixels. 8-bit: w0 S0 + w1 S1, then each further product, then the offset, every product
// and sum rounded on its own, as the portable kernel does. 16-bit: the offset and w0 S0 fused first.
template <bool Fused>
inline float32x4_t channel_of(const quarter_sums& q, const float32x4_t* block, int k) noexcept
{
    const float32x4_t* w = block + 6 * k;
    const float32x4_t offset = block[18 + k];
    float32x4_t a;
    if constexpr (Fused)
        a = vaddq_f32(fused_multiply_add(offset, q.s[0], w[0]), vmulq_f32(q.s[1], w[1]));
    else
        a = vaddq_f32(vmulq_f32(q.s[0], w[0]), vmulq_f32(q.s[1], w[1]));
    for (int t = 2; t < 6; ++t)
        a = vaddq_f32(a, vmulq_f32(q.s[t], w[t]));
    if constexpr (!Fused)
        a = vaddq_f32(a, offset);
    return a;
}

// Channels of 16 pixels from x of an 8-bit row; neighbour sums in 16-bit lanes, exact.
template <int Channels>
inline void channels_of(const matrix_row_window& w, int32_t x, const float32x4_t* block,
                        uint8x16_t (&out)[Channels]) noexcept
{
    const uint8_t* const* r = w.src;
    const uint8x16_t centre = vld1q_u8(r[2] + x);
    uint16x8_t sums[6][2];
    const auto pair = [&](uint16x8_t (&s)[2], uint8x16_t a, uint8x16_t b) {
        s[0] = vaddl_u8(vget_low_u8(a), vget_low_u8(b));
        s[1] = vaddl_u8(vget_high_u8(a), vget_high_u8(b));
    };
    sums[0][0] = vmovl_u8(vget_low_u8(centre));
    sums[0][1] = vmovl_u8(vget_high_u8(centre));
    pair(sums[1], vld1q_u8(r[2] + x - 1), vld1q_u8(r[2] + x + 1));
    pair(sums[2], vld1q_u8(r[2] + x - 2), vld1q_u8(r[2] + x + 2));
    pair(sums[3], vld1q_u8(r[1] + x), vld1q_u8(r[3] + x));
    uint16x8_t below[2];
    pair(sums[4], vld1q_u8(r[1] + x - 1), vld1q_u8(r[1] + x + 1));
    pair(below, vld1q_u8(r[3] + x - 1), vld1q_u8(r[3] + x + 1));
    sums[4][0] = vaddq_u16(sums[4][0], below[0]);
    sums[4][1] = vaddq_u16(sums[4][1], below[1]);
    pair(sums[5], vld1q_u8(r[0] + x), vld1q_u8(r[4] + x));
    for (int k = 0; k < Channels; ++k) {
        float32x4_t values[4];
        for (int quarter = 0; quarter < 4; ++quarter) {
            quarter_sums q;
            for (int t = 0; t < 6; ++t) {
                const uint16x8_t& half = sums[t][quarter / 2];
                q.s[t] = to_float(quarter % 2 == 0 ? vget_low_u16(half) : vget_high_u16(half));
            }
            values[quarter] = channel_of<false>(q, block, k);
        }
        out[k] = matrix_values_to_u8(values);
    }
}

inline uint16x8_t load_u16(const uint8_t* row, int32_t x) noexcept
{
    return vld1q_u16(reinterpret_cast<const uint16_t*>(row) + x);
}

// Channels of 8 pixels from x of a 16-bit row, clamped to 16 bits; samples widened to 32 bits before adding.
template <int Channels>
inline void channels_of(const matrix_row_window& w, int32_t x, const float32x4_t* block,
                        uint16x8_t (&out)[Channels]) noexcept
{
    const uint8_t* const* r = w.src;
    uint32x4_t sums[6][2];
    const auto pair = [&](uint32x4_t (&s)[2], uint16x8_t a, uint16x8_t b) {
        s[0] = vaddl_u16(vget_low_u16(a), vget_low_u16(b));
        s[1] = vaddl_u16(vget_high_u16(a), vget_high_u16(b));
    };
    const uint16x8_t centre = load_u16(r[2], x);
    sums[0][0] = vmovl_u16(vget_low_u16(centre));
    sums[0][1] = vmovl_u16(vget_high_u16(centre));
    pair(sums[1], load_u16(r[2], x - 1), load_u16(r[2], x + 1));
    pair(sums[2], load_u16(r[2], x - 2), load_u16(r[2], x + 2));
    pair(sums[3], load_u16(r[1], x), load_u16(r[3], x));
    uint32x4_t below[2];
    pair(sums[4], load_u16(r[1], x - 1), load_u16(r[1], x + 1));
    pair(below, load_u16(r[3], x - 1), load_u16(r[3], x + 1));
    sums[4][0] = vaddq_u32(sums[4][0], below[0]);
    sums[4][1] = vaddq_u32(sums[4][1], below[1]);
    pair(sums[5], load_u16(r[0], x), load_u16(r[4], x));
    for (int k = 0; k < Channels; ++k) {
        float32x4_t values[2];
        for (int half = 0; half < 2; ++half) {
            quarter_sums q;
            for (int t = 0; t < 6; ++t)
                q.s[t] = to_float(sums[t][half]);
            values[half] = channel_of<true>(q, block, k);
        }
        out[k] = matrix_values_to_u16(values);
    }
}

template <typename Sample>
inline Sample* samples(uint8_t* row) noexcept
{
    return reinterpret_cast<Sample*>(row);
}

// Columns 0 and 1 repeat column 2, columns width-2 and width-1 repeat column width-3.
template <typename Pixel>
inline void repeat_border_pixels(uint8_t* row, int32_t width) noexcept
{
    Pixel* p = samples<Pixel>(row);
    p[0] = p[1] = p[2];
    p[width - 2] = p[width - 1] = p[width - 3];
}

struct bytes3
{
    uint8_t b[3];
};

struct bytes4
{
    uint8_t b[4];
};

struct words4
{
    uint16_t w[4];
};

// The stores of each destination: channel count, samples per block, one block's store and the border copies.
// Three channels whose row has border pixels in plane 0 only.
template <typename Lanes, typename Pixel>
struct plane_0_borders
{
    using lanes = Lanes;
    static constexpr int channels = 3;
    static void borders(const matrix_row_window& w, int32_t width) noexcept
    {
        repeat_border_pixels<Pixel>(w.dst[0], width);
    }
};

template <int Bytes>
struct bgr_u8 : plane_0_borders<uint8x16_t, std::conditional_t<Bytes == 3, bytes3, bytes4>>
{
    static void store(const matrix_row_window& w, int32_t x, const uint8x16_t (&c)[3]) noexcept
    {
        store_bgr_block<Bytes>(w.dst[0] + Bytes * x, c[2], c[1], c[0]);
    }
};

// Channel k into plane k: "YU8p" and "YUGp", and "Y16 " with its one plane.
template <typename Sample, typename Lanes, int Planes>
struct planar
{
    using lanes = Lanes;
    static constexpr int channels = Planes;
    static void store(const matrix_row_window& w, int32_t x, const Lanes (&c)[Planes]) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            store_samples(samples<Sample>(w.dst[k]) + x, c[k]);
    }
    static void borders(const matrix_row_window& w, int32_t width) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            repeat_border_pixels<Sample>(w.dst[k], width);
    }
};

// "I420", even row of a pair: luma, and the chroma sums of each column pair kept for the odd row.
struct i420_even_u8 : plane_0_borders<uint8x16_t, uint8_t>
{
    static void store(const matrix_row_window& w, int32_t x, const uint8x16_t (&c)[3]) noexcept
    {
        vst1q_u8(w.dst[0] + x, c[0]);
        vst1q_u16(w.sums[0] + x / 2, vpaddlq_u8(c[1]));
        vst1q_u16(w.sums[1] + x / 2, vpaddlq_u8(c[2]));
    }
};

// "I420", odd row: luma, and each chroma sample the truncated mean of its 2 x 2 block.
struct i420_odd_u8
{
    using lanes = uint8x16_t;
    static constexpr int channels = 3;
    static void store(const matrix_row_window& w, int32_t x, const uint8x16_t (&c)[3]) noexcept
    {
        vst1q_u8(w.dst[0] + x, c[0]);
        for (int k = 1; k < 3; ++k) {
            const uint16x8_t block_sum = vaddq_u16(vld1q_u16(w.sums[k - 1] + x / 2), vpaddlq_u8(c[k]));
            vst1_u8(w.dst[k] + x / 2, vshrn_n_u16(block_sum, 2));
        }
    }
    static void borders(const matrix_row_window& w, int32_t width) noexcept
    {
        repeat_border_pixels<uint8_t>(w.dst[0], width);
        for (int k = 1; k < 3; ++k)
            repeat_border_pixels<uint8_t>(w.dst[k], width / 2);
    }
};

struct rgb6_u16 : plane_0_borders<uint16x8_t, words4>
{
    static void store(const matrix_row_window& w, int32_t x, const uint16x8_t (&c)[3]) noexcept
    {
        const uint16x8x4_t pixels{{c[2], c[1], c[0], vdupq_n_u16(65535)}};
        vst4q_u16(samples<uint16_t>(w.dst[0]) + 4 * x, pixels);
    }
};

// The high byte of each clamped 16-bit channel.
struct bgr4_u16 : plane_0_borders<uint16x8_t, bytes4>
{
    static void store(const matrix_row_window& w, int32_t x, const uint16x8_t (&c)[3]) noexcept
    {
        const uint8x8x4_t pixels{
            {matrix_high_bytes(c[2]), matrix_high_bytes(c[1]), matrix_high_bytes(c[0]), vdup_n_u8(255)}};
        vst4_u8(w.dst[0] + 4 * x, pixels);
    }
};

// Pixels per block: 16 of 8-bit samples, 8 of 16-bit samples.
template <typename Lanes>
constexpr int32_t block_pixels = 0;
template <>
constexpr int32_t block_pixels<uint8x16_t> = 16;
template <>
constexpr int32_t block_pixels<uint16x8_t> = 8;

template <typename Store>
void matrix_row(int32_t width, const matrix_row_window& w, const float32x4_t* block) noexcept
{
    using lanes = typename Store::lanes;
    for_each_inner_block<block_pixels<lanes>>(width, [&](int32_t x) {
        lanes c[Store::channels];
        channels_of(w, x, block, c);
        Store::store(w, x, c);
    });
    Store::borders(w, width);
}

constexpr matrix_row_fn matrix_row_bgr3_u8 = matrix_row<bgr_u8<3>>;
constexpr matrix_row_fn matrix_row_bgr4_u8 = matrix_row<bgr_u8<4>>;
constexpr matrix_row_fn matrix_row_yu8p_u8 = matrix_row<planar<uint8_t, uint8x16_t, 3>>;
constexpr matrix_row_fn matrix_row_i420_even_u8 = matrix_row<i420_even_u8>;
constexpr matrix_row_fn matrix_row_i420_odd_u8 = matrix_row<i420_odd_u8>;
constexpr matrix_row_fn matrix_row_y16_u16 = matrix_row<planar<uint16_t, uint16x8_t, 1>>;
constexpr matrix_row_fn matrix_row_rgb6_u16 = matrix_row<rgb6_u16>;
constexpr matrix_row_fn matrix_row_yugp_u16 = matrix_row<planar<uint16_t, uint16x8_t, 3>>;
constexpr matrix_row_fn matrix_row_bgr4_u16 = matrix_row<bgr4_u16>;

// The row schedule, in row pairs: even rows use row block P, odd rows P xor 2. Without rows above, the first
// pair reads rows of its own parity in place of the missing ones, and likewise the last pair without rows below.
template <typename PairRow>
void run_matrix_row_pairs(const img::img_descriptor& src, PairRow&& row) noexcept
{
    const int32_t h = src.height;
    const auto window = [&](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
        return std::array<const uint8_t*, 5>{row_of(src, a), row_of(src, b), row_of(src, c), row_of(src, d),
                                             row_of(src, e)};
    };
    int32_t start = 0;
    if ((src.flags & rows_above_flag) == 0) {
        row(0, window(0, 1, 0, 1, 2));
        row(1, window(1, 0, 1, 2, 3));
        start = 2;
    }
    const bool rows_below = (src.flags & rows_below_flag) != 0;
    const int32_t end = rows_below ? h : h - 2;
    for (int32_t y = start; y < end; y += 2) {
        row(y, window(y - 2, y - 1, y, y + 1, y + 2));
        row(y + 1, window(y - 1, y, y + 1, y + 2, y + 3));
    }
    if (!rows_below) {
        row(h - 2, window(h - 4, h - 3, h - 2, h - 1, h - 2));
        row(h - 1, window(h - 3, h - 2, h - 1, h - 2, h - 1));
    }
}

uint8_t* plane_row(const img::img_descriptor& image, int plane, int32_t y) noexcept
{
    return image.planes[plane].data + static_cast<ptrdiff_t>(y) * image.planes[plane].pitch;
}

// The row schedule with a row function for even and for odd rows; `outputs` points the window at the
// destination rows of row y.
template <typename Outputs>
void run_matrix_rows(matrix_row_fn even, matrix_row_fn odd, const img::img_descriptor& dst,
                     const img::img_descriptor& src, const matrix_lanes& lanes, Outputs&& outputs) noexcept
{
    const int phase = bayer_phase_of(src.fourcc);
    run_matrix_row_pairs(src, [&](int32_t y, const std::array<const uint8_t*, 5>& rows) {
        matrix_row_window w{};
        std::copy(rows.begin(), rows.end(), w.src);
        outputs(w, y);
        const bool odd_row = (y & 1) != 0;
        (odd_row ? odd : even)(dst.width, w, lanes.blocks[odd_row ? phase ^ 2 : phase]);
    });
}

matrix_lanes lanes_for(const transform_params& params, uint32_t dst_fourcc, float max_value) noexcept
{
    return expand_matrix_coeffs_to_lanes(bayer_matrix_coeffs(params, dst_fourcc, max_value));
}

struct row_choice
{
    uint32_t dst;
    matrix_row_fn fn;
    int planes;
};

// Runs the row function for dst's format; another format writes nothing.
template <size_t N>
void run_chosen_rows(const row_choice (&choices)[N], const img::img_descriptor& dst, const img::img_descriptor& src,
                     const transform_params& params, float max_value) noexcept
{
    for (const auto& choice : choices) {
        if (choice.dst == dst.fourcc) {
            run_matrix_rows(choice.fn, choice.fn, dst, src, lanes_for(params, dst.fourcc, max_value),
                            [&](matrix_row_window& w, int32_t y) {
                                for (int p = 0; p < choice.planes; ++p)
                                    w.dst[p] = plane_row(dst, p, y);
                            });
            return;
        }
    }
}

constexpr row_choice bayer8_rows[] = {{img::make_fourcc("BGR3"), matrix_row_bgr3_u8, 1},
                                      {img::make_fourcc("BGR4"), matrix_row_bgr4_u8, 1},
                                      {img::make_fourcc("YU8p"), matrix_row_yu8p_u8, 3}};

constexpr row_choice bayer16_rows[] = {{img::make_fourcc("Y16 "), matrix_row_y16_u16, 1},
                                       {img::make_fourcc("BGR4"), matrix_row_bgr4_u16, 1},
                                       {img::make_fourcc("RGB6"), matrix_row_rgb6_u16, 1},
                                       {img::make_fourcc("YUGp"), matrix_row_yugp_u16, 3}};

constexpr std::string_view bayer8_sources[] = {"BA81", "GBRG", "RGGB", "GRBG"};
constexpr std::string_view bayer16_sources[] = {"BG16", "GB16", "RG16", "BA16"};
constexpr row_size matrix_size{32, 4, 2, 2};

constexpr param_target bayer16_targets[] = {{"YUGp", neon_matrix_demosaic_bayer16},
                                            {"RGB6", neon_matrix_demosaic_bayer16},
                                            {"BGR4", neon_matrix_demosaic_bayer16},
                                            {"Y16 ", neon_matrix_demosaic_bayer16}};
constexpr param_target bayer8_targets[] = {{"YU8p", neon_matrix_demosaic_bayer8},
                                           {"BGR4", neon_matrix_demosaic_bayer8},
                                           {"BGR3", neon_matrix_demosaic_bayer8}};
constexpr param_target i420_targets[] = {{"I420", neon_matrix_demosaic_bayer8_to_i420}};

constexpr auto bayer16_table = param_rows_for_sources(bayer16_targets, bayer16_sources, matrix_size);
constexpr auto bayer8_table = param_rows_for_sources(bayer8_targets, bayer8_sources, matrix_size);
constexpr auto bayer8_to_i420_table = param_rows_for_sources(i420_targets, bayer8_sources, {36, 4, 2, 2});

} // namespace

bool neon_matrix_demosaic_bayer8(img::img_descriptor dst, img::img_descriptor src,
                                 const transform_params& params) noexcept
{
    run_chosen_rows(bayer8_rows, dst, src, params, 255.f);
    return true;
}

bool neon_matrix_demosaic_bayer16(img::img_descriptor dst, img::img_descriptor src,
                                  const transform_params& params) noexcept
{
    run_chosen_rows(bayer16_rows, dst, src, params, 65535.f);
    return true;
}

// Rows in pairs: the even row leaves the chroma sums of its column pairs in scratch rows for the odd row, those
// the parameters give or its own.
bool neon_matrix_demosaic_bayer8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                         const transform_params& params) noexcept
{
    const int64_t sum_count = i420_chroma_sum_count(dst.width);
    const int64_t sum_columns = sum_count / 2;
    std::unique_ptr<uint16_t[]> own;
    if (params.chroma_sums == nullptr) {
        own.reset(new (std::nothrow) uint16_t[static_cast<size_t>(sum_count)]());
        if (!own)
            return false;
    }
    uint16_t* const sums = params.chroma_sums != nullptr ? params.chroma_sums : own.get();
    run_matrix_rows(matrix_row_i420_even_u8, matrix_row_i420_odd_u8, dst, src, lanes_for(params, dst.fourcc, 255.f),
                    [&](matrix_row_window& w, int32_t y) {
                        w.dst[0] = plane_row(dst, 0, y);
                        w.dst[1] = plane_row(dst, 1, y / 2);
                        w.dst[2] = plane_row(dst, 2, y / 2);
                        w.sums[0] = sums;
                        w.sums[1] = sums + sum_columns;
                    });
    return true;
}

param_conversion_table neon_table_bayer16_by_matrix()
{
    return bayer16_table;
}

param_conversion_table neon_table_bayer8_by_matrix()
{
    return bayer8_table;
}

param_conversion_table neon_table_bayer8_to_i420_by_matrix()
{
    return bayer8_to_i420_table;
}

const std::array<param_table_getter, 3> neon_by_matrix_getters = {
    neon_table_bayer16_by_matrix, neon_table_bayer8_by_matrix, neon_table_bayer8_to_i420_by_matrix};

demosaic_fn neon_find_by_matrix(img::img_type dst, img::img_type src) noexcept
{
    for (const auto getter : neon_by_matrix_getters) {
        const param_conversion_table table = getter();
        if (const auto* row = find_conversion_entry(table.data(), table.size(), dst, src))
            return row->fn;
    }
    return nullptr;
}

} // namespace pixel_convert::neon
