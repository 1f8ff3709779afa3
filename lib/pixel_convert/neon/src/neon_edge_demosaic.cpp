/*
 * Turns 8-bit Bayer images into BGR rows of 3 or 4 bytes per pixel, choosing green along the
 * direction that changes least. Each call expands the parameters into a context once; each row
 * then picks a routine by its phase and the two flags, so the pixel loops hold no such branches. A
 * routine covers the row with blocks that load a 3 x 3 neighbourhood per pixel, compute the
 * colours and store them. The two outermost columns are filled by copying afterwards. Callers
 * reach this through the conversion table, the lookup or the two public functions.
 */
#include "pixel_convert/neon/neon_bgr_store.h"
#include "pixel_convert/neon/neon_demosaic.h"
#include "pixel_convert/neon/neon_intrinsics.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>
#include <pixel_convert/stripe_flags.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// Edge-directed demosaicing in 16-pixel blocks: site kinds by lane parity, the gradient choice and the smoothing
// test as lane masks, averages by rounding halving adds.
namespace pixel_convert::neon {
namespace {

using portable::param_rows_for_sources;
using portable::row_of;
using portable::param_target;

// The colour matrix in 1/64 units, each coefficient in eight lanes, and the two flags.
struct neon_edge_context
{
    // Three entries per output channel in the order r, g, b, so channel i starts at 3 * i.
    int16x8_t coeffs[9];
    bool use_color_matrix = false;
    bool smooth_green = false;
};

neon_edge_context make_neon_edge_context(const transform_params& params) noexcept
{
    const edge_matrix m = edge_matrix_coeffs(params);
    neon_edge_context k;
    for (int i = 0; i < 9; ++i)
        k.coeffs[i] = vdupq_n_s16(m.coeffs[i]);
    k.use_color_matrix = m.use_color_matrix;
    k.smooth_green = m.smooth_green;
    return k;
}

// Source rows above (u), at (c) and below (d) the output row.
struct edge_row_context
{
    const uint8_t* u;
    const uint8_t* c;
    const uint8_t* d;
    uint8_t* out;
};

// One source row's 16 samples from x with their left and right neighbours.
struct row_samples
{
    uint8x16_t left, centre, right;
};

struct neighbourhood
{
    row_samples u, c, d;
};

// Where a block sits decides how its neighbours are loaded: the first block takes column 1 as the left
// neighbour of column 0, the last one reads nothing past the row (its lane 15 is replaced afterwards).
enum class block_at { first, inner, last };

template <block_at Where>
inline row_samples load_row(const uint8_t* row, int32_t x) noexcept
{
    row_samples s;
    s.centre = vld1q_u8(row + x);
    // Column 1 holds the same site kind as the absent column -1, so the mirrored sample keeps the
    // colour pattern intact.
    if constexpr (Where == block_at::first)
        s.left = vextq_u8(vdupq_n_u8(row[1]), s.centre, 15);
    else
        s.left = vld1q_u8(row + x - 1);
    if constexpr (Where == block_at::last)
        s.right = vextq_u8(s.centre, s.centre, 1);
    else
        s.right = vld1q_u8(row + x + 1);
    return s;
}

struct colour_block
{
    uint8x16_t r, g, b;
};

// floor((a x r + b x g + c x b + 32) / 64) of one matrix row, clamped to a byte.
inline uint8x16_t matrix_channel(const neon_edge_context& k, int row, const colour_block& in) noexcept
{
    const int16x8_t* w = k.coeffs + 3 * row;
    uint8x8_t halves[2];
    for (int h = 0; h < 2; ++h) {
        const uint8x8_t r8 = h == 0 ? vget_low_u8(in.r) : vget_high_u8(in.r);
        const uint8x8_t g8 = h == 0 ? vget_low_u8(in.g) : vget_high_u8(in.g);
        const uint8x8_t b8 = h == 0 ? vget_low_u8(in.b) : vget_high_u8(in.b);
        const int16x8_t r = vreinterpretq_s16_u16(vmovl_u8(r8));
        const int16x8_t g = vreinterpretq_s16_u16(vmovl_u8(g8));
        const int16x8_t b = vreinterpretq_s16_u16(vmovl_u8(b8));
        // Products and sums stay in 32 bits: a sample of 255 times a 16-bit weight does not fit in
        // 16.
        int32x4_t low = vmull_s16(vget_low_s16(r), vget_low_s16(w[0]));
        low = vmlal_s16(low, vget_low_s16(g), vget_low_s16(w[1]));
        low = vmlal_s16(low, vget_low_s16(b), vget_low_s16(w[2]));
        int32x4_t high = vmull_s16(vget_high_s16(r), vget_high_s16(w[0]));
        high = vmlal_s16(high, vget_high_s16(g), vget_high_s16(w[1]));
        high = vmlal_s16(high, vget_high_s16(b), vget_high_s16(w[2]));
        // The rounding shift adds 32 before dividing by 64, and the two narrowings saturate,
        // ending at 0 .. 255. With weights 96, -32, 0 and r = 100, g = 50 the sum is 8000, which
        // gives 125.
        halves[h] = vqmovun_s16(vcombine_s16(vqrshrn_n_s32(low, 6), vqrshrn_n_s32(high, 6)));
    }
    return vcombine_u8(halves[0], halves[1]);
}

// 0xFF in the lanes of even columns (blocks always start at an even column).
inline uint8x16_t even_column_lanes() noexcept
{
    // In little-endian order the low byte of each 16-bit lane is the even column.
    return vreinterpretq_u8_u16(vdupq_n_u16(0x00FF));
}

template <bool BlueRow, bool ColourOnEven, bool Smooth, bool Matrix>
inline colour_block colour_of_block(const neighbourhood& n, const neon_edge_context& k) noexcept
{
    // At a colour site the four direct neighbours are green, so h and v measure the green change
    // along the row and the column. At a green site the same averages serve as the two missing
    // colours.
    const uint8x16_t h = vabdq_u8(n.c.left, n.c.right);
    const uint8x16_t v = vabdq_u8(n.u.centre, n.d.centre);
    const uint8x16_t along_row = vrhaddq_u8(n.c.left, n.c.right);
    const uint8x16_t along_column = vrhaddq_u8(n.u.centre, n.d.centre);
    // Each halving add rounds up, so two stages can exceed the exact mean: 10, 11 and 11, 12 give
    // 11 and 12, then 12, where the mean is 11.
    const uint8x16_t both = vrhaddq_u8(along_row, along_column);
    // The smaller difference wins and a tie takes both: with 10 and 12 beside the pixel, 50 and 90
    // above and below, h = 2 is less than v = 40 and green is 11.
    const uint8x16_t green_at_colour =
        vbslq_u8(vcltq_u8(h, v), along_row, vbslq_u8(vcltq_u8(v, h), along_column, both));
    const uint8x16_t diagonal = vrhaddq_u8(vrhaddq_u8(n.u.left, n.u.right), vrhaddq_u8(n.d.left, n.d.right));
    uint8x16_t green_at_green = n.c.centre;
    if constexpr (Smooth) {
        // The diagonal neighbours of a green site are green too. Both differences must be at most
        // 6 for the centre to be averaged with them; otherwise the sample stays as it is.
        const uint8x16_t seven = vdupq_n_u8(7);
        const uint8x16_t flat = vandq_u8(vcltq_u8(vabdq_u8(n.u.left, n.u.right), seven),
                                         vcltq_u8(vabdq_u8(n.u.left, n.d.left), seven));
        green_at_green = vbslq_u8(flat, vrhaddq_u8(diagonal, n.c.centre), n.c.centre);
    }
    const uint8x16_t colour_site = ColourOnEven ? even_column_lanes() : vmvnq_u8(even_column_lanes());
    const uint8x16_t row_colour = vbslq_u8(colour_site, n.c.centre, along_row);
    // At a colour site the row's other colour lies on the diagonals; at a green site it lies above
    // and below.
    const uint8x16_t other_colour = vbslq_u8(colour_site, diagonal, along_column);
    colour_block out;
    out.g = vbslq_u8(colour_site, green_at_colour, green_at_green);
    out.r = BlueRow ? other_colour : row_colour;
    out.b = BlueRow ? row_colour : other_colour;
    if constexpr (Matrix) {
        // The copy is needed because out.r is overwritten before the green and blue channels are
        // computed from it.
        const colour_block in = out;
        out.r = matrix_channel(k, 0, in);
        out.g = matrix_channel(k, 1, in);
        out.b = matrix_channel(k, 2, in);
    }
    return out;
}

template <int Bytes, int Phase, bool Smooth, bool Matrix, block_at Where>
inline void edge_block(const edge_row_context& row, int32_t x, const neon_edge_context& k) noexcept
{
    constexpr bool blue_row = Phase < 2;
    // In phases 0 and 3 the even columns carry the row's blue or red sample; in 1 and 2 they carry
    // green.
    constexpr bool colour_on_even = Phase == 0 || Phase == 3;
    const neighbourhood n{load_row<Where>(row.u, x), load_row<Where>(row.c, x), load_row<Where>(row.d, x)};
    const colour_block p = colour_of_block<blue_row, colour_on_even, Smooth, Matrix>(n, k);
    store_bgr_block<Bytes>(row.out + Bytes * x, p.b, p.g, p.r);
}

using edge_routine = void (*)(const edge_row_context& row, int32_t width, const neon_edge_context& k);

// Phase 0 blue-green, 1 green-blue, 2 green-red, 3 red-green. Blocks at 0, 16, ... and a last one ending at
// the row's last column; columns 0 and width-1 are set by the caller.
template <int Bytes, int Phase, bool Smooth, bool Matrix>
void edge_routine_of(const edge_row_context& row, int32_t width, const neon_edge_context& k)
{
    // The width must be even, because the last block starts at width - 16 and the lane masks
    // assume an even start. Width 34 gives steps = 1: blocks at 0, 16 and 18. The overlap is
    // computed twice with equal results, as the source is not changed.
    const int32_t steps = (width - 32 + 15) / 16;
    edge_block<Bytes, Phase, Smooth, Matrix, block_at::first>(row, 0, k);
    for (int32_t i = 1; i < steps; ++i)
        edge_block<Bytes, Phase, Smooth, Matrix, block_at::inner>(row, 16 * i, k);
    // The bound keeps the block's right neighbours, up to column 16 * steps + 16, within the row.
    if (steps > 0 && 16 * steps <= width - 18)
        edge_block<Bytes, Phase, Smooth, Matrix, block_at::inner>(row, 16 * steps, k);
    edge_block<Bytes, Phase, Smooth, Matrix, block_at::last>(row, width - 16, k);
}

// The order is fixed by the index in neon_edge_row: smoothing counts 2 and the matrix 1.
template <int Bytes, int Phase>
constexpr std::array<edge_routine, 4> routines_of_phase = {
    edge_routine_of<Bytes, Phase, false, false>, edge_routine_of<Bytes, Phase, false, true>,
    edge_routine_of<Bytes, Phase, true, false>, edge_routine_of<Bytes, Phase, true, true>};

template <int Bytes>
constexpr std::array<std::array<edge_routine, 4>, 4> edge_routines = {
    routines_of_phase<Bytes, 0>, routines_of_phase<Bytes, 1>, routines_of_phase<Bytes, 2>,
    routines_of_phase<Bytes, 3>};

template <int Bytes>
void neon_edge_row(int phase, const edge_row_context& row, int32_t width, const neon_edge_context& k) noexcept
{
    const int variant = (k.smooth_green ? 2 : 0) + (k.use_color_matrix ? 1 : 0);
    edge_routines<Bytes>[phase][variant](row, width, k);
    // This has to follow the routine: it replaces the outer pixels, computed with substitute
    // neighbours, by copies of columns 1 and width - 2.
    std::memcpy(row.out, row.out + Bytes, Bytes);
    std::memcpy(row.out + Bytes * (width - 1), row.out + Bytes * (width - 2), Bytes);
}

template <int Bytes>
void neon_edge_demosaic(const img::img_descriptor& dst, const img::img_descriptor& src,
                        const transform_params& params) noexcept
{
    const neon_edge_context k = make_neon_edge_context(params);
    // The site pattern repeats every two rows, so two phases looked up once serve the whole image
    // through y & 1.
    const int phases[2] = {bayer_row_phase(src.fourcc, 0), bayer_row_phase(src.fourcc, 1)};
    for (int32_t y = 0; y < dst.height; ++y) {
        // The flags take part in choosing the neighbour rows, so the result at a stripe's top and
        // bottom can depend on them.
        const auto [above, below] = three_row_neighbours(src.flags, y, src.height);
        const edge_row_context row{row_of(src, above), row_of(src, y), row_of(src, below),
                                   dst.planes[0].data + static_cast<ptrdiff_t>(y) * dst.planes[0].pitch};
        neon_edge_row<Bytes>(phases[y & 1], row, dst.width, k);
    }
}

constexpr std::string_view bayer8_sources[] = {"BA81", "GBRG", "RGGB", "GRBG"};
constexpr param_target edge_targets[] = {{"BGR4", neon_edge_demosaic_to_bgra32}, {"BGR3", neon_edge_demosaic_to_bgr24}};
constexpr auto edge_rows = param_rows_for_sources(edge_targets, bayer8_sources, {32, 2, 2, 2});

} // namespace

bool neon_edge_demosaic_to_bgr24(img::img_descriptor dst, img::img_descriptor src,
                                 const transform_params& params) noexcept
{
    neon_edge_demosaic<3>(dst, src, params);
    return true;
}

bool neon_edge_demosaic_to_bgra32(img::img_descriptor dst, img::img_descriptor src,
                                  const transform_params& params) noexcept
{
    neon_edge_demosaic<4>(dst, src, params);
    return true;
}

param_conversion_table neon_edge_demosaic_table()
{
    return edge_rows;
}

demosaic_fn neon_find_by_edge(img::img_type dst, img::img_type src) noexcept
{
    // The lookup searches the same rows that the table function returns, and a pair of formats
    // without an entry gives null, which the caller must check.
    const auto* row = find_conversion_entry(edge_rows.data(), edge_rows.size(), dst, src);
    return row != nullptr ? row->fn : nullptr;
}

} // namespace pixel_convert::neon
