#include "pixel_convert/portable/demosaic_kernels.h"

#include <pixel_convert/colour_coefficients.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

// Edge-directed demosaicing: green at a red or blue site is interpolated along the flatter direction.
namespace pixel_convert::portable {

namespace {

struct rgb
{
    int r, g, b;
};

struct row_window
{
    const uint8_t* u; // the row above
    const uint8_t* c;
    const uint8_t* d; // the row below
};

template <bool BlueRow>
inline rgb colour_site(const row_window& w, int32_t x) noexcept
{
    const int left = w.c[x - 1], right = w.c[x + 1], up = w.u[x], down = w.d[x];
    const int h = std::abs(left - right);
    const int v = std::abs(up - down);
    const int green = h < v ? (left + right) >> 1 : v < h ? (up + down) >> 1 : (up + down + left + right) >> 2;
    const int opposite = (w.u[x - 1] + w.u[x + 1] + w.d[x - 1] + w.d[x + 1]) >> 2;
    const int own = w.c[x];
    return BlueRow ? rgb{opposite, green, own} : rgb{own, green, opposite};
}

template <bool BlueRow, bool Smooth>
inline rgb green_site(const row_window& w, int32_t x) noexcept
{
    int green = w.c[x];
    if constexpr (Smooth) {
        const int ul = w.u[x - 1], ur = w.u[x + 1], dl = w.d[x - 1], dr = w.d[x + 1];
        if (std::abs(ul - ur) <= 6 && std::abs(ul - dl) <= 6)
            green = (4 * green + ul + ur + dl + dr) >> 3;
    }
    const int along_row = (w.c[x - 1] + w.c[x + 1]) >> 1;
    const int across = (w.u[x] + w.d[x]) >> 1;
    return BlueRow ? rgb{across, green, along_row} : rgb{along_row, green, across};
}

template <bool Matrix, int Bytes>
inline void store(uint8_t* out, rgb p, const edge_matrix& m) noexcept
{
    if constexpr (Matrix) {
        const auto& k = m.coeffs;
        const auto channel = [&](int row) {
            return std::clamp((k[row * 3] * p.r + k[row * 3 + 1] * p.g + k[row * 3 + 2] * p.b) / 64, 0, 255);
        };
        p = {channel(0), channel(1), channel(2)};
    }
    out[0] = static_cast<uint8_t>(p.b);
    out[1] = static_cast<uint8_t>(p.g);
    out[2] = static_cast<uint8_t>(p.r);
    if constexpr (Bytes == 4)
        out[3] = 255;
}

template <bool BlueRow, bool ColourFirst, bool Smooth>
inline rgb site(const row_window& w, int32_t x, bool even) noexcept
{
    return even == ColourFirst ? colour_site<BlueRow>(w, x) : green_site<BlueRow, Smooth>(w, x);
}

using edge_row_fn = void (*)(uint8_t* out, const row_window& w, int32_t width, const edge_matrix& m);

// Phase 0 blue-green, 1 green-blue, 2 green-red, 3 red-green. Columns 0 and 1 repeat the pixel at 1,
// columns width-2 and width-1 the pixel at width-2.
template <int Phase, bool Smooth, bool Matrix, int Bytes>
void edge_row(uint8_t* out, const row_window& w, int32_t width, const edge_matrix& m) noexcept
{
    constexpr bool blue_row = Phase < 2;
    constexpr bool colour_first = Phase == 0 || Phase == 3;
    for (int32_t x = 2; x + 1 <= width - 3; x += 2) {
        store<Matrix, Bytes>(out + Bytes * x, site<blue_row, colour_first, Smooth>(w, x, true), m);
        store<Matrix, Bytes>(out + Bytes * (x + 1), site<blue_row, colour_first, Smooth>(w, x + 1, false), m);
    }
    const rgb first = site<blue_row, colour_first, Smooth>(w, 1, false);
    const rgb last = site<blue_row, colour_first, Smooth>(w, width - 2, true);
    store<Matrix, Bytes>(out, first, m);
    store<Matrix, Bytes>(out + Bytes, first, m);
    store<Matrix, Bytes>(out + Bytes * (width - 2), last, m);
    store<Matrix, Bytes>(out + Bytes * (width - 1), last, m);
}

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
    const int32_t last = src.height - 1;
    for (int32_t y = 0; y < dst.height; ++y) {
        const int32_t above = y > 0 || (src.flags & rows_above_flag) != 0 ? y - 1 : 1;
        const int32_t below = y < last || (src.flags & rows_below_flag) != 0 ? y + 1 : last - 1;
        const row_window w{src_row(src, above), src_row(src, y), src_row(src, below)};
        uint8_t* out = dst.planes[0].data + static_cast<ptrdiff_t>(y) * dst.planes[0].pitch;
        ((y & 1) == 0 ? even_row : odd_row)(out, w, dst.width, m);
    }
}

} // namespace

void edge_demosaic_to_bgr3(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    edge_demosaic<3>(dst, src, params);
}

void edge_demosaic_to_bgr4(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    edge_demosaic<4>(dst, src, params);
}

} // namespace pixel_convert::portable
