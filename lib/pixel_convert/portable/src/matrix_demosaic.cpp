#include "pixel_convert/portable/demosaic_kernels.h"
#include "pixel_convert/portable/image_rows.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/float_saturate.h>

#include <img/fourcc.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

// Matrix demosaicing: each output channel is a weighted sum of six sums of the 5 x 5 neighbourhood, with the
// weights of the pixel's Bayer site kind.
namespace pixel_convert::portable {

namespace {

template <typename Sample>
struct window5
{
    const Sample* rows[5]; // source rows y-2 ... y+2
};

struct channels
{
    int32_t c[3];
};

// Channels of one pixel; the first product is w1 x S1, then w0 x S0, so that every backend rounds alike.
template <typename Sample, int Count>
inline channels site_channels(const float* record, const window5<Sample>& w, int32_t x, float max_value) noexcept
{
    const Sample* const* r = w.rows;
    const auto s0 = static_cast<float>(r[2][x]);
    const auto s1 = static_cast<float>(r[2][x - 1] + r[2][x + 1]);
    const auto s2 = static_cast<float>(r[2][x - 2] + r[2][x + 2]);
    const auto s3 = static_cast<float>(r[1][x] + r[3][x]);
    const auto s4 = static_cast<float>(r[1][x - 1] + r[1][x + 1] + r[3][x - 1] + r[3][x + 1]);
    const auto s5 = static_cast<float>(r[0][x] + r[4][x]);
    channels out{};
    for (int k = 0; k < Count; ++k) {
        const float* wk = record + 6 * k;
        const float v = wk[1] * s1 + wk[0] * s0 + wk[2] * s2 + wk[3] * s3 + wk[4] * s4 + wk[5] * s5 + record[18 + k];
        out.c[k] = saturate_truncate<int32_t>(v, max_value); // NaN gives 0
    }
    return out;
}

// Interleaved blue, green, red (and 255): channel 2 first. Shift 8 takes 16-bit channels to bytes.
template <int Bytes, int Shift>
struct bgr_writer
{
    static constexpr int channel_count = 3;
    uint8_t* row;
    bgr_writer(const img::img_descriptor& dst, int32_t y) noexcept : row(samples_of_plane_row<uint8_t>(dst, 0, y)) {}
    void set(int32_t x, const channels& v) noexcept
    {
        uint8_t* p = row + Bytes * x;
        p[0] = static_cast<uint8_t>(v.c[2] >> Shift);
        p[1] = static_cast<uint8_t>(v.c[1] >> Shift);
        p[2] = static_cast<uint8_t>(v.c[0] >> Shift);
        if constexpr (Bytes == 4)
            p[3] = 255;
    }
    void copy(int32_t from, int32_t to) noexcept { std::memcpy(row + Bytes * to, row + Bytes * from, Bytes); }
};

// "RGB6": one 64-bit word per pixel, blue in the lowest 16 bits, alpha 65535 in the highest.
struct rgb64_writer
{
    static constexpr int channel_count = 3;
    uint64_t* row;
    rgb64_writer(const img::img_descriptor& dst, int32_t y) noexcept : row(samples_of_plane_row<uint64_t>(dst, 0, y)) {}
    void set(int32_t x, const channels& v) noexcept
    {
        row[x] = static_cast<uint64_t>(v.c[2]) | static_cast<uint64_t>(v.c[1]) << 16 |
                 static_cast<uint64_t>(v.c[0]) << 32 | uint64_t{0xFFFF} << 48;
    }
    void copy(int32_t from, int32_t to) noexcept { row[to] = row[from]; }
};

// Channel k into plane k; one plane for mono.
template <typename Sample, int Planes>
struct planes_writer
{
    static constexpr int channel_count = Planes;
    Sample* rows[Planes];
    planes_writer(const img::img_descriptor& dst, int32_t y) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            rows[k] = samples_of_plane_row<Sample>(dst, k, y);
    }
    void set(int32_t x, const channels& v) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            rows[k][x] = static_cast<Sample>(v.c[k]);
    }
    void copy(int32_t from, int32_t to) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            rows[k][to] = rows[k][from];
    }
};

// Coefficient records of a row's even and odd columns.
struct row_sites
{
    const float* even;
    const float* odd;
};

row_sites sites_of_row(const bayer_site_weights& block, uint32_t fourcc, int32_t y) noexcept
{
    // Site kinds of the even and odd columns for row phases 0 (blue-green) to 3 (red-green).
    constexpr int kinds[4][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    const auto& k = kinds[bayer_row_phase(fourcc, y)];
    return {block.data() + k[0] * site_record_floats, block.data() + k[1] * site_record_floats};
}

// Rows outside the image are replaced by the row two closer to the inside, unless the descriptor says the
// real rows are there.
template <typename Sample>
window5<Sample> window_at(const img::img_descriptor& src, int32_t y) noexcept
{
    window5<Sample> w{};
    for (int d = -2; d <= 2; ++d) {
        int32_t i = y + d;
        if (i < 0 && (src.flags & rows_above_flag) == 0)
            i += 2;
        if (i >= src.height && (src.flags & rows_below_flag) == 0)
            i -= 2;
        w.rows[d + 2] = samples_of_plane_row<const Sample>(src, 0, i);
    }
    return w;
}

// Output columns 2 to width-3 in pairs; the two border columns on each side repeat columns 2 and width-3.
template <typename Sample, typename Writer>
void matrix_rows(const img::img_descriptor& dst, const img::img_descriptor& src, const transform_params& params,
                 float max_value) noexcept
{
    const bayer_site_weights block = bayer_matrix_coeffs(params, dst.fourcc, max_value);
    const int32_t width = dst.width;
    for (int32_t y = 0; y < dst.height; ++y) {
        const auto w = window_at<Sample>(src, y);
        const row_sites sites = sites_of_row(block, src.fourcc, y);
        Writer out(dst, y);
        for (int32_t x = 2; x + 1 <= width - 3; x += 2) {
            out.set(x, site_channels<Sample, Writer::channel_count>(sites.even, w, x, max_value));
            out.set(x + 1, site_channels<Sample, Writer::channel_count>(sites.odd, w, x + 1, max_value));
        }
        out.copy(2, 0);
        out.copy(2, 1);
        out.copy(width - 3, width - 2);
        out.copy(width - 3, width - 1);
    }
}

void copy_border_bytes(uint8_t* row, int32_t width) noexcept
{
    copy_byte_in_row(row, 2, 0);
    copy_byte_in_row(row, 2, 1);
    copy_byte_in_row(row, width - 3, width - 2);
    copy_byte_in_row(row, width - 3, width - 1);
}

// Chroma accumulators of one row pair: on the stack for common widths, else from the heap without throwing.
class chroma_accumulators
{
public:
    explicit chroma_accumulators(int32_t columns) noexcept
    {
        const auto count = static_cast<size_t>(columns) * 2;
        if (count <= local_.size()) {
            data_ = local_.data();
        } else {
            heap_.reset(new (std::nothrow) int16_t[count]);
            data_ = heap_.get();
        }
        if (data_ != nullptr)
            std::fill_n(data_, count, int16_t{0});
        columns_ = columns;
    }
    bool valid() const noexcept { return data_ != nullptr; }
    int16_t* first() noexcept { return data_; }
    int16_t* second() noexcept { return data_ + columns_; }

private:
    std::array<int16_t, 4096> local_;
    std::unique_ptr<int16_t[]> heap_;
    int16_t* data_ = nullptr;
    int32_t columns_ = 0;
};

} // namespace

void matrix_demosaic_u16(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    constexpr float max_value = 65535.f;
    if (dst.fourcc == img::make_fourcc("YUGp"))
        matrix_rows<uint16_t, planes_writer<uint16_t, 3>>(dst, src, params, max_value);
    else if (dst.fourcc == img::make_fourcc("BGR4"))
        matrix_rows<uint16_t, bgr_writer<4, 8>>(dst, src, params, max_value);
    else if (dst.fourcc == img::make_fourcc("RGB6"))
        matrix_rows<uint16_t, rgb64_writer>(dst, src, params, max_value);
    else if (dst.fourcc == img::make_fourcc("Y16 "))
        matrix_rows<uint16_t, planes_writer<uint16_t, 1>>(dst, src, params, max_value);
}

void matrix_demosaic_u8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    constexpr float max_value = 255.f;
    if (dst.fourcc == img::make_fourcc("YU8p"))
        matrix_rows<uint8_t, planes_writer<uint8_t, 3>>(dst, src, params, max_value);
    else if (dst.fourcc == img::make_fourcc("BGR4"))
        matrix_rows<uint8_t, bgr_writer<4, 0>>(dst, src, params, max_value);
    else if (dst.fourcc == img::make_fourcc("BGR3"))
        matrix_rows<uint8_t, bgr_writer<3, 0>>(dst, src, params, max_value);
}

// Luma per pixel; the chroma of each 2 x 2 block is the rounded mean of its four values, the even row's pair
// sums waiting in the accumulators for the odd row.
void matrix_demosaic_u8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                const transform_params& params) noexcept
{
    constexpr float max_value = 255.f;
    const int32_t width = dst.width;
    const int32_t chroma_width = width / 2;
    chroma_accumulators acc(chroma_width);
    if (!acc.valid())
        return;
    const bayer_site_weights block = bayer_matrix_coeffs(params, dst.fourcc, max_value);
    for (int32_t y = 0; y < dst.height; ++y) {
        const auto w = window_at<uint8_t>(src, y);
        const row_sites sites = sites_of_row(block, src.fourcc, y);
        uint8_t* luma = samples_of_plane_row<uint8_t>(dst, 0, y);
        const bool odd = (y & 1) != 0;
        uint8_t* u = samples_of_plane_row<uint8_t>(dst, 1, y / 2);
        uint8_t* v = samples_of_plane_row<uint8_t>(dst, 2, y / 2);
        for (int32_t x = 2; x + 1 <= width - 3; x += 2) {
            const channels a = site_channels<uint8_t, 3>(sites.even, w, x, max_value);
            const channels b = site_channels<uint8_t, 3>(sites.odd, w, x + 1, max_value);
            luma[x] = static_cast<uint8_t>(a.c[0]);
            luma[x + 1] = static_cast<uint8_t>(b.c[0]);
            const int32_t i = x / 2;
            if (!odd) {
                acc.first()[i] = static_cast<int16_t>(a.c[1] + b.c[1]);
                acc.second()[i] = static_cast<int16_t>(a.c[2] + b.c[2]);
            } else {
                u[i] = static_cast<uint8_t>((a.c[1] + b.c[1] + acc.first()[i] + 2) >> 2);
                v[i] = static_cast<uint8_t>((a.c[2] + b.c[2] + acc.second()[i] + 2) >> 2);
            }
        }
        copy_border_bytes(luma, width);
        if (odd) {
            copy_border_bytes(u, chroma_width);
            copy_border_bytes(v, chroma_width);
        }
    }
}

} // namespace pixel_convert::portable
