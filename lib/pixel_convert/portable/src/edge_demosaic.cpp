#include "pixel_convert/portable/demosaic_kernels.h"
#include "pixel_convert/vector_types.h"
#include <img/vector_shuffle.h>

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/portable/byte_vectors.h>
#include <img/row_levels.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Edge-directed demosaicing: green at a red or blue site is interpolated along the flatter direction.
namespace pixel_convert::portable {

namespace {

struct row_window
{
    const uint8_t* u; // the row above
    const uint8_t* c;
    const uint8_t* d; // the row below
};

// Up to 16 pixels of three planes, interleaved afterwards.
struct colour_planes
{
    uint8_t r[16], g[16], b[16];
};

// The colour of `count` pixels from column x0. A colour site (blue or red) takes green along the flatter
// direction and the opposite colour from its diagonals; a green site takes the row's colour from its left and
// right neighbours and the other colour from above and below.
template <bool BlueRow, bool ColourOnEven, bool Smooth, bool Matrix>
inline void colour_of_pixels(const row_window& w, int32_t x0, int32_t count, const edge_matrix& m,
                             colour_planes& out) noexcept
{
    const auto& k = m.coeffs;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = x0 + i;
        const int left = w.c[x - 1], right = w.c[x + 1], up = w.u[x], down = w.d[x], centre = w.c[x];
        const int ul = w.u[x - 1], ur = w.u[x + 1], dl = w.d[x - 1], dr = w.d[x + 1];
        const int h = std::abs(left - right), v = std::abs(up - down);
        const int across_row = left + right, across_rows = up + down;
        const int green_interpolated = h < v   ? across_row >> 1
                                       : v < h ? across_rows >> 1
                                               : (across_row + across_rows) >> 2;
        int green_sample = centre;
        if constexpr (Smooth) {
            if (std::abs(ul - ur) <= 6 && std::abs(ul - dl) <= 6)
                green_sample = (4 * centre + ul + ur + dl + dr) >> 3;
        }
        const bool colour_site = ((x & 1) == 0) == ColourOnEven;
        const int row_colour = colour_site ? centre : across_row >> 1;
        const int other_colour = colour_site ? (ul + ur + dl + dr) >> 2 : across_rows >> 1;
        int g = colour_site ? green_interpolated : green_sample;
        int r = BlueRow ? other_colour : row_colour;
        int b = BlueRow ? row_colour : other_colour;
        if constexpr (Matrix) {
            const int r0 = r, g0 = g, b0 = b;
            r = std::clamp((k[0] * r0 + k[1] * g0 + k[2] * b0) / 64, 0, 255);
            g = std::clamp((k[3] * r0 + k[4] * g0 + k[5] * b0) / 64, 0, 255);
            b = std::clamp((k[6] * r0 + k[7] * g0 + k[8] * b0) / 64, 0, 255);
        }
        out.r[i] = static_cast<uint8_t>(r);
        out.g[i] = static_cast<uint8_t>(g);
        out.b[i] = static_cast<uint8_t>(b);
    }
}


// Wide vectors travel by reference only, and their helpers are always inlined: a call would pass them in the
// registers of the baseline x86 level.
inline void widen(const uint8_t* p, i16x16& out) noexcept
{
    out = __builtin_convertvector(load_u8x16(p), i16x16);
}

inline void matrix_channel(const std::array<int16_t, 9>& k, int row, const i32x16& r, const i32x16& g,
                           const i32x16& b, i16x16& out) noexcept
{
    const i32x16 s = (k[row * 3] * r + k[row * 3 + 1] * g + k[row * 3 + 2] * b) / 64;
    out = __builtin_convertvector(s < 0 ? i32x16{} : s > 255 ? i32x16{} + 255 : s, i16x16);
}

struct colour_vectors
{
    u8x16 r, g, b;
};

// The same formulas as colour_of_pixels on 16 pixels from column x in 16-bit lanes (sums stay below 2048);
// both site kinds are computed in every lane and the lane's column parity picks one.
template <bool BlueRow, bool ColourOnEven, bool Smooth, bool Matrix>
[[gnu::always_inline]] inline colour_vectors colour_of_16(const row_window& w, int32_t x, const edge_matrix& m) noexcept
{
    i16x16 left, right, centre, up, down, ul, ur, dl, dr;
    widen(w.c + x - 1, left), widen(w.c + x + 1, right), widen(w.c + x, centre);
    widen(w.u + x, up), widen(w.d + x, down);
    widen(w.u + x - 1, ul), widen(w.u + x + 1, ur), widen(w.d + x - 1, dl), widen(w.d + x + 1, dr);
    const i16x16 h = left > right ? left - right : right - left;
    const i16x16 v = up > down ? up - down : down - up;
    const i16x16 across_row = left + right, across_rows = up + down;
    const i16x16 green_interpolated =
        h < v ? across_row >> 1 : v < h ? across_rows >> 1 : (across_row + across_rows) >> 2;
    i16x16 green_sample = centre;
    if constexpr (Smooth) {
        const i16x16 across_top = ul > ur ? ul - ur : ur - ul;
        const i16x16 down_left = ul > dl ? ul - dl : dl - ul;
        const i16x16 flat = (across_top <= 6) & (down_left <= 6);
        green_sample = flat ? (4 * centre + ul + ur + dl + dr) >> 3 : centre;
    }
    constexpr i16x16 lane_parity = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    const i16x16 even_column = (lane_parity ^ static_cast<int16_t>(x & 1)) == 0;
    const i16x16 colour_site = ColourOnEven ? even_column : ~even_column;
    const i16x16 row_colour = colour_site ? centre : across_row >> 1;
    const i16x16 other_colour = colour_site ? (ul + ur + dl + dr) >> 2 : across_rows >> 1;
    i16x16 g = colour_site ? green_interpolated : green_sample;
    i16x16 r = BlueRow ? other_colour : row_colour;
    i16x16 b = BlueRow ? row_colour : other_colour;
    if constexpr (Matrix) {
        const i32x16 r0 = __builtin_convertvector(r, i32x16), g0 = __builtin_convertvector(g, i32x16),
                     b0 = __builtin_convertvector(b, i32x16);
        matrix_channel(m.coeffs, 0, r0, g0, b0, r);
        matrix_channel(m.coeffs, 1, r0, g0, b0, g);
        matrix_channel(m.coeffs, 2, r0, g0, b0, b);
    }
    return {__builtin_convertvector(r, u8x16), __builtin_convertvector(g, u8x16), __builtin_convertvector(b, u8x16)};
}

[[gnu::always_inline]] inline void load_32(const uint8_t* p, u8x32& v) noexcept
{
    std::memcpy(&v, p, sizeof v);
}

// Truncating means of 8-bit samples without leaving 8 bits: (a + b) >> 1, and (a + b + c + d) >> 2 from the
// two pair means and the bits they dropped.
[[gnu::always_inline]] inline void mean_of_two(const u8x32& a, const u8x32& b, u8x32& mean) noexcept
{
    mean = (a & b) + ((a ^ b) >> 1);
}

[[gnu::always_inline]] inline void mean_of_four(const u8x32& a, const u8x32& b, const u8x32& c, const u8x32& d,
                                                const u8x32& ab, const u8x32& cd, u8x32& mean) noexcept
{
    u8x32 half;
    mean_of_two(ab, cd, half);
    mean = half + ((ab ^ cd) & (a ^ b) & (c ^ d) & 1);
}

[[gnu::always_inline]] inline void absolute_difference(const u8x32& a, const u8x32& b, u8x32& difference) noexcept
{
    difference = (a > b ? a : b) - (a < b ? a : b);
}

// The plain rows (no smoothing, no matrix) on 32 pixels from column x, entirely in 8-bit lanes.
template <bool BlueRow, bool ColourOnEven>
[[gnu::always_inline]] inline void plain_colour_of_32(const row_window& w, int32_t x, colour_vectors (&out)[2]) noexcept
{
    u8x32 left, right, centre, up, down, ul, ur, dl, dr;
    load_32(w.c + x - 1, left), load_32(w.c + x + 1, right), load_32(w.c + x, centre);
    load_32(w.u + x, up), load_32(w.d + x, down);
    load_32(w.u + x - 1, ul), load_32(w.u + x + 1, ur), load_32(w.d + x - 1, dl), load_32(w.d + x + 1, dr);
    u8x32 h, v, along_row, along_column, both, upper, lower, diagonal;
    absolute_difference(left, right, h);
    absolute_difference(up, down, v);
    mean_of_two(left, right, along_row);
    mean_of_two(up, down, along_column);
    mean_of_four(left, right, up, down, along_row, along_column, both);
    mean_of_two(ul, ur, upper);
    mean_of_two(dl, dr, lower);
    mean_of_four(ul, ur, dl, dr, upper, lower, diagonal);
    const u8x32 green_interpolated = h < v ? along_row : v < h ? along_column : both;
    constexpr u8x32 odd_lanes = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    const auto colour_site = (odd_lanes ^ static_cast<uint8_t>((x & 1) ^ (ColourOnEven ? 0 : 1))) == 0;
    const u8x32 row_colour = colour_site ? centre : along_row;
    const u8x32 other_colour = colour_site ? diagonal : along_column;
    const u8x32 g = colour_site ? green_interpolated : centre;
    const u8x32& r = BlueRow ? other_colour : row_colour;
    const u8x32& b = BlueRow ? row_colour : other_colour;
    for (int half = 0; half < 2; ++half) {
        std::memcpy(&out[half].r, reinterpret_cast<const uint8_t*>(&r) + 16 * half, 16);
        std::memcpy(&out[half].g, reinterpret_cast<const uint8_t*>(&g) + 16 * half, 16);
        std::memcpy(&out[half].b, reinterpret_cast<const uint8_t*>(&b) + 16 * half, 16);
    }
}

// Byte masks that interleave 16 pixels of three planes into "BGR3" (Bytes 3) or "BGR4" (Bytes 4) in two
// shuffles per output vector: blue and green first, then red merged in (and the alpha bytes ORed in).
template <int Bytes>
struct interleave_masks
{
    uint8_t first[Bytes][16];  // from (blue, green); red and alpha bytes arbitrary
    uint8_t second[Bytes][16]; // from (first result, red)
    uint8_t alpha[16];         // 255 on the alpha bytes of "BGR4"
};

template <int Bytes>
constexpr interleave_masks<Bytes> make_interleave_masks() noexcept
{
    interleave_masks<Bytes> m{};
    for (int k = 0; k < Bytes; ++k) {
        for (int j = 0; j < 16; ++j) {
            const int byte = 16 * k + j, pixel = byte / Bytes, channel = byte % Bytes;
            m.first[k][j] = static_cast<uint8_t>(channel == 0 ? pixel : channel == 1 ? 16 + pixel : 0);
            m.second[k][j] = static_cast<uint8_t>(channel == 2 ? 16 + pixel : j);
        }
    }
    for (int j = 0; j < 16; ++j)
        m.alpha[j] = Bytes == 4 && j % 4 == 3 ? 255 : 0;
    return m;
}

template <int Bytes>
[[gnu::always_inline]] inline void interleave_16(uint8_t* out, const colour_vectors& p) noexcept
{
    static constexpr interleave_masks<Bytes> masks = make_interleave_masks<Bytes>();
    for (int k = 0; k < Bytes; ++k) {
        const u8x16 blue_green = IMG_VECTOR_SHUFFLE(p.b, p.g, load_u8x16(masks.first[k]));
        const u8x16 merged = IMG_VECTOR_SHUFFLE(blue_green, p.r, load_u8x16(masks.second[k]));
        store_u8x16(out + 16 * k, merged | load_u8x16(masks.alpha));
    }
}

template <int Bytes>
inline void interleave_pixels(uint8_t* out, const colour_planes& p, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* px = out + Bytes * i;
        px[0] = p.b[i], px[1] = p.g[i], px[2] = p.r[i];
        if constexpr (Bytes == 4)
            px[3] = 255;
    }
}

using edge_row_fn = void (*)(uint8_t* out, const row_window& w, int32_t width, const edge_matrix& m);

// Phase 0 blue-green, 1 green-blue, 2 green-red, 3 red-green. Columns 1 to width-2 are computed; column 0
// repeats column 1 and column width-1 repeats column width-2.
template <int Phase, bool Smooth, bool Matrix, int Bytes>
[[gnu::always_inline]] inline void edge_row_body(uint8_t* out, const row_window& w, int32_t width,
                                                 const edge_matrix& m) noexcept
{
    constexpr bool blue_row = Phase < 2;
    constexpr bool colour_on_even = Phase == 0 || Phase == 3;
    // Columns 1 to width-2 in blocks; the last block overlaps the one before rather than reading past the row.
    const int32_t last = width - 2;
    if (!Smooth && !Matrix && last >= 32) {
        for (int32_t x = 1;; x += 32) {
            x = std::min(x, last - 31);
            colour_vectors halves[2];
            plain_colour_of_32<blue_row, colour_on_even>(w, x, halves);
            interleave_16<Bytes>(out + Bytes * x, halves[0]);
            interleave_16<Bytes>(out + Bytes * (x + 16), halves[1]);
            if (x == last - 31)
                break;
        }
    } else if (last >= 16) {
        for (int32_t x = 1;; x += 16) {
            x = std::min(x, last - 15);
            interleave_16<Bytes>(out + Bytes * x, colour_of_16<blue_row, colour_on_even, Smooth, Matrix>(w, x, m));
            if (x == last - 15)
                break;
        }
    } else {
        colour_planes planes;
        colour_of_pixels<blue_row, colour_on_even, Smooth, Matrix>(w, 1, last, m, planes);
        interleave_pixels<Bytes>(out + Bytes, planes, last);
    }
    std::memcpy(out, out + Bytes, Bytes);
    std::memcpy(out + Bytes * (width - 1), out + Bytes * (width - 2), Bytes);
}

template <int Phase, bool Smooth, bool Matrix, int Bytes>
constexpr auto edge_row = img::leveled_row<&edge_row_body<Phase, Smooth, Matrix, Bytes>>;

template <int Bytes, int Phase>
constexpr std::array<edge_row_fn, 4> rows_of_phase = {edge_row<Phase, false, false, Bytes>,
                                                      edge_row<Phase, false, true, Bytes>,
                                                      edge_row<Phase, true, false, Bytes>,
                                                      edge_row<Phase, true, true, Bytes>};

template <int Bytes>
constexpr std::array<std::array<edge_row_fn, 4>, 4> edge_rows = {
    rows_of_phase<Bytes, 0>, rows_of_phase<Bytes, 1>, rows_of_phase<Bytes, 2>, rows_of_phase<Bytes, 3>};

const uint8_t* src_row(const img::img_descriptor& src, int32_t y) noexcept
{
    return src.planes[0].data + static_cast<ptrdiff_t>(y) * src.planes[0].pitch;
}

template <int Bytes>
void edge_demosaic(const img::img_descriptor& dst, const img::img_descriptor& src,
                   const transform_params& params) noexcept
{
    const edge_matrix m = edge_matrix_coeffs(params);
    const int variant = (m.smooth_green ? 2 : 0) + (m.use_color_matrix ? 1 : 0);
    const edge_row_fn even_row = edge_rows<Bytes>[bayer_row_phase(src.fourcc, 0)][variant];
    const edge_row_fn odd_row = edge_rows<Bytes>[bayer_row_phase(src.fourcc, 1)][variant];
    for (int32_t y = 0; y < dst.height; ++y) {
        const auto [above, below] = three_row_neighbours(src.flags, y, src.height);
        const row_window w{src_row(src, above), src_row(src, y), src_row(src, below)};
        uint8_t* out = dst.planes[0].data + static_cast<ptrdiff_t>(y) * dst.planes[0].pitch;
        ((y & 1) == 0 ? even_row : odd_row)(out, w, dst.width, m);
    }
}

} // namespace

bool edge_demosaic_to_bgr3(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    edge_demosaic<3>(dst, src, params);
    return true;
}

bool edge_demosaic_to_bgr4(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    edge_demosaic<4>(dst, src, params);
    return true;
}

} // namespace pixel_convert::portable
