/*
 * Turns images whose 2x2 cells hold samples behind four polarizer angles into half-size images of
 * angle, degree and intensity, into the four samples regrouped, or into viewable pictures. The
 * lookups at the end choose a kernel by FourCC. Most kernels are convert_cells with an output
 * type: it checks the sizes, reads one cell at a time and lets the output type compute and store
 * the pixel. 8-bit angle and degree come from shared tables built on first use, 16-bit ones are
 * computed per cell. A kernel whose size check fails returns with the destination untouched and
 * reports nothing.
 */
#include "pixel_convert/portable/polarization_conversions.h"

#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"

#include <img/fourcc.h>
#include <img/portable_math.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace pixel_convert::portable {
namespace {

using img::make_fourcc;

// Halves go away from zero, as the quantities are specified.
int64_t rounded(double value) noexcept
{
    return img::math::llround(value);
}

// The four samples of one 2x2 cell.
struct super_pixel
{
    // The order is that of the cell in memory: top left, top right, bottom left, bottom right.
    // cell_at fills the fields by position, so reordering them would swap the angles.
    int32_t i90, i45, i135, i0;

    int32_t s0() const noexcept { return i0 + i90; }
    int32_t s1() const noexcept { return i0 - i90; }
    int32_t s2() const noexcept { return i45 - i135; }
    // A half rounds up: 10 and 13 give (23 + 1) >> 1 = 12. The mean stays within the range of the
    // sample type.
    int32_t intensity() const noexcept { return (i0 + i90 + 1) >> 1; }
};

template <typename Sample>
int32_t sample_at(const uint8_t* row, int32_t x) noexcept
{
    return load_as<Sample>(row + static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(sizeof(Sample)));
}

// The cast keeps only the low bits, so the caller must pass a value that fits Sample.
template <typename Sample>
void store_sample(uint8_t* row, int32_t index, int64_t value) noexcept
{
    store_as(row + static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(sizeof(Sample)), static_cast<Sample>(value));
}

// The cell whose output pixel is (x, y).
template <typename Sample>
super_pixel cell_at(const img::img_descriptor& src, int32_t x, int32_t y) noexcept
{
    const uint8_t* top = row_of(src, 2 * y);
    const uint8_t* bottom = row_of(src, 2 * y + 1);
    return {sample_at<Sample>(top, 2 * x), sample_at<Sample>(top, 2 * x + 1), sample_at<Sample>(bottom, 2 * x),
            sample_at<Sample>(bottom, 2 * x + 1)};
}

// The 8-bit quantities for every possible cell, so that the kernels do no floating-point work.
struct pol_tables
{
    static constexpr int32_t s_range = 511;        // S1 and S2 from -255 to 255
    static constexpr int32_t s0_rows = 512;        // S0 from 0 to 510
    static constexpr int32_t magnitude_count = 256;

    std::array<std::array<uint8_t, 2>, s_range * s_range> angle_magnitude; // pol_angle_magnitude_table
    std::array<uint8_t, s0_rows * magnitude_count> degree;                 // pol_degree_table

    // Both arguments must lie in -255 to 255, as nothing is checked here; differences of 8-bit
    // samples do. Adding 255 makes them indices from 0 to 510, so (0, 0) is entry 255 * 511 + 255
    // = 130560, the middle one.
    const std::array<uint8_t, 2>& angle_and_magnitude(int32_t s1, int32_t s2) const noexcept
    {
        return angle_magnitude[static_cast<size_t>((s1 + 255) * s_range + (s2 + 255))];
    }
    uint8_t degree_of(int32_t s0, int32_t magnitude) const noexcept
    {
        return degree[static_cast<size_t>(s0 * magnitude_count + magnitude)];
    }
};

std::unique_ptr<const pol_tables> build_pol_tables()
{
    // The tables take 511 * 511 * 2 + 512 * 256 = 653314 bytes, too much to put on a thread's
    // stack without care, hence the heap.
    auto tables = std::make_unique<pol_tables>();
    for (int32_t s1 = -255; s1 <= 255; ++s1)
        for (int32_t s2 = -255; s2 <= 255; ++s2)
            tables->angle_magnitude[static_cast<size_t>((s1 + 255) * pol_tables::s_range + (s2 + 255))] = {
                pol_angle8(s1, s2), pol_magnitude8(s1, s2)};
    // This fills pairs that no cell can produce too, such as a large magnitude with a tiny S0;
    // pol_degree8 limits those to 255.
    for (int32_t s0 = 0; s0 < pol_tables::s0_rows; ++s0)
        for (int32_t m = 0; m < pol_tables::magnitude_count; ++m)
            tables->degree[static_cast<size_t>(s0 * pol_tables::magnitude_count + m)] = pol_degree8(m, s0);
    return tables;
}

// Built by the first caller; concurrent first callers wait for it.
const pol_tables& pol_8bit_tables()
{
    static const std::unique_ptr<const pol_tables> tables = build_pol_tables();
    return *tables;
}

struct adi_values
{
    int32_t angle, degree, intensity;
};

// Two lookups: S1 and S2 give angle and magnitude, then S0 and that magnitude give the degree.
// With i0 = 200, i90 = 100 and i45 = i135 = 150, S1 is 100, S2 is 0 and S0 is 300; the angle is
// 128, the magnitude 71, the degree 71 * 255 / 300 = 60 and the intensity 150.
adi_values adi_of(const pol_tables& tables, const super_pixel& p) noexcept
{
    const auto& [angle, magnitude] = tables.angle_and_magnitude(p.s1(), p.s2());
    return {angle, tables.degree_of(p.s0(), magnitude), p.intensity()};
}

template <typename Sample>
struct adi_source;

template <>
struct adi_source<uint8_t>
{
    // Bound when the output object is made, which convert_cells does once per image, so the pixel
    // loop does not go through the function's static each time.
    const pol_tables& tables = pol_8bit_tables();
    adi_values operator()(const super_pixel& p) const noexcept { return adi_of(tables, p); }
};

// Differences of 16-bit samples have 131071 values each, far too many pairs for a table, so angle
// and degree are calculated for each cell.
template <>
struct adi_source<uint16_t>
{
    adi_values operator()(const super_pixel& p) const noexcept
    {
        return {pol_angle16(p.s1(), p.s2()), pol_degree16(p.s0(), p.s1(), p.s2()), p.intensity()};
    }
};

// Output layouts of the half-size kernels: the size rule each tests and how one cell lands in the destination.

template <typename Sample>
struct adi_interleaved
{
    // In order: bytes of a source sample, bytes of an output pixel, source pixels per output pixel
    // in each direction, and planes. convert_cells hands this to pol_size_check before it touches
    // a pixel.
    static constexpr pol_layout layout{sizeof(Sample), 4 * sizeof(Sample), 2, 1};
    adi_source<Sample> adi;

    void operator()(const img::img_descriptor& dst, int32_t x, int32_t y, const super_pixel& p) const noexcept
    {
        const adi_values v = adi(p);
        uint8_t* out = row_of(dst, y);
        const int32_t first = 4 * x;
        store_sample<Sample>(out, first, v.angle);
        store_sample<Sample>(out, first + 1, v.degree);
        store_sample<Sample>(out, first + 2, v.intensity);
        store_sample<Sample>(out, first + 3, 0);
    }
};

// Four planes of half height each, one after another at the destination's pitch.
template <typename Sample>
struct adi_planar
{
    static constexpr pol_layout layout{sizeof(Sample), sizeof(Sample), 2, 4};
    adi_source<Sample> adi;

    // plane_rows is the height of one plane. With 540 rows per plane, the intensity (plane 2) of
    // output row 3 goes to row 3 + 2 * 540 = 1083.
    void operator()(const img::img_descriptor& dst, int32_t x, int32_t y, const super_pixel& p, int32_t plane_rows)
        const noexcept
    {
        const adi_values v = adi(p);
        const int64_t values[4] = {v.angle, v.degree, v.intensity, 0};
        for (int32_t plane = 0; plane < 4; ++plane)
            store_sample<Sample>(row_of(dst, y + plane * plane_rows), x, values[plane]);
    }
};

// Only regroups the samples, from the cell's 90, 45, 135, 0 to ascending angle, with no arithmetic
// on them.
template <typename Sample>
struct packed_by_angle
{
    static constexpr pol_layout layout{sizeof(Sample), 4 * sizeof(Sample), 2, 1};

    void operator()(const img::img_descriptor& dst, int32_t x, int32_t y, const super_pixel& p) const noexcept
    {
        uint8_t* out = row_of(dst, y);
        const int32_t first = 4 * x;
        store_sample<Sample>(out, first, p.i0);
        store_sample<Sample>(out, first + 1, p.i45);
        store_sample<Sample>(out, first + 2, p.i90);
        store_sample<Sample>(out, first + 3, p.i135);
    }
};

// Hue from the angle, saturation from the degree, full value: an "HSV4" pixel.
struct hue_degree_visualization
{
    static constexpr pol_layout layout{1, 4, 2, 1};
    const pol_tables& tables = pol_8bit_tables();

    void operator()(const img::img_descriptor& dst, int32_t x, int32_t y, const super_pixel& p) const noexcept
    {
        const adi_values v = adi_of(tables, p);
        uint8_t* out = row_of(dst, y) + 4 * static_cast<ptrdiff_t>(x);
        out[0] = static_cast<uint8_t>(v.angle);
        out[1] = static_cast<uint8_t>(v.degree);
        out[2] = 255;
        out[3] = 0;
    }
};

struct minimum_visualization
{
    static constexpr pol_layout layout{1, 1, 2, 1};

    void operator()(const img::img_descriptor& dst, int32_t x, int32_t y, const super_pixel& p) const noexcept
    {
        row_of(dst, y)[x] = static_cast<uint8_t>(std::min({p.i90, p.i45, p.i135, p.i0}));
    }
};

// The extent of the output is worked out from the source size; of the destination only the pitch
// and the data size count.
bool sizes_fit(const pol_layout& layout, const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    return pol_size_check(layout, src.width, src.height, src.planes[0].pitch, dst.planes[0].pitch, dst.data_size);
}

template <typename Sample, typename Output>
void convert_cells(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    if (!sizes_fit(Output::layout, dst, src))
        return;
    // Made after the size check, so a refused 8-bit conversion does not cause the tables to be
    // built.
    const Output output{};
    const int32_t rows = src.height / 2;
    const int32_t columns = src.width / 2;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            // Only a layout with several planes needs the row count to find its later planes, and
            // only such an output type takes the fifth argument; if constexpr keeps the other call
            // from being compiled.
            if constexpr (Output::layout.planes > 1)
                output(dst, x, y, cell_at<Sample>(src, x, y), rows);
            else
                output(dst, x, y, cell_at<Sample>(src, x, y));
        }
}

// What is left of the intensity once its polarized part (degree / 255 of it) is taken away.
void unpolarized_intensity(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    // Four source bytes per pixel, one output byte, no subsampling and one plane: the input here
    // is already one pixel per cell.
    if (!sizes_fit({4, 1, 1, 1}, dst, src))
        return;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = row_of(src, y);
        uint8_t* out = row_of(dst, y);
        for (int32_t x = 0; x < src.width; ++x, in += 4) {
            // The positions match what adi_interleaved writes: angle, degree, intensity, 0.
            const int32_t degree = in[1], intensity = in[2];
            // The result stays between 0 and the intensity. Degree 128 and intensity 200 give 200
            // - 25600 / 255 = 200 - 100 = 100; degree 255 gives 0.
            out[x] = static_cast<uint8_t>(intensity - degree * intensity / 255);
        }
    }
}

void pol_visualize(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    // A mode without a case leaves the destination as it was.
    switch (params.polarization_mode) {
    case 2: convert_cells<uint8_t, hue_degree_visualization>(dst, src); break;
    case 3: convert_cells<uint8_t, minimum_visualization>(dst, src); break;
    case 4: unpolarized_intensity(dst, src); break;
    default: break;
    }
}

// A colour image whose every row holds `width` pixels of pixel_bytes, as far as its descriptor says.
bool colour_rows_fit(const img::img_descriptor& image, int32_t width, int32_t height, int32_t pixel_bytes) noexcept
{
    const int64_t line = int64_t{width} * pixel_bytes;
    // Widened before std::abs, because the most negative 32-bit pitch has no positive counterpart
    // in 32 bits.
    const int64_t pitch = std::abs(int64_t{image.planes[0].pitch});
    // The last row needs only its pixels, not a whole pitch: 10 rows of 400 bytes at a pitch of
    // 512 need 400 + 512 * 9 = 5008 bytes. The height must be positive, which the caller has
    // already had checked by pol_size_check.
    return pitch >= line && image.data_size >= line + pitch * (height - 1);
}

// Each pixel: A, then B's red, green and blue, then C's, then 0.
template <typename Sample>
void pol_accu_adi_rgb(img::img_descriptor dst, img::img_descriptor a, img::img_descriptor b,
                      img::img_descriptor c) noexcept
{
    constexpr auto bytes = static_cast<int32_t>(sizeof(Sample));
    constexpr pol_layout layout{bytes, 8 * bytes, 1, 1};
    if (!pol_size_check(layout, a.width, a.height, a.planes[0].pitch, dst.planes[0].pitch, dst.data_size))
        return;
    // The colour images are read as far as A's size, so they must hold it.
    if (!colour_rows_fit(b, a.width, a.height, 4 * bytes) || !colour_rows_fit(c, a.width, a.height, 4 * bytes))
        return;
    for (int32_t y = 0; y < a.height; ++y) {
        const uint8_t* angle = row_of(a, y);
        const uint8_t* first = row_of(b, y);
        const uint8_t* second = row_of(c, y);
        uint8_t* out = row_of(dst, y);
        for (int32_t x = 0; x < a.width; ++x) {
            const int32_t o = 8 * x, i = 4 * x;
            store_sample<Sample>(out, o, sample_at<Sample>(angle, x));
            // Colour samples are stored blue first, so stepping down from the red index reads red,
            // green, blue and turns the order round on the way out.
            for (int32_t channel = 0; channel < 3; ++channel) {
                store_sample<Sample>(out, o + 1 + channel, sample_at<Sample>(first, i + red - channel));
                store_sample<Sample>(out, o + 4 + channel, sample_at<Sample>(second, i + red - channel));
            }
            store_sample<Sample>(out, o + 7, 0);
        }
    }
}

struct half_size_row
{
    uint32_t dst;
    uint32_t src;
    conversion_fn fn;
};

// Each row names its sample type twice, once for reading cells and once for the output, and the
// two must agree: the second also decides between the tables and the 16-bit formulas.
constexpr half_size_row half_size_rows[] = {
    {make_fourcc("ADI1"), make_fourcc("P180"), convert_cells<uint8_t, adi_interleaved<uint8_t>>},
    {make_fourcc("ADp1"), make_fourcc("P180"), convert_cells<uint8_t, adi_planar<uint8_t>>},
    {make_fourcc("ADp1"), make_fourcc("P280"), convert_cells<uint8_t, adi_planar<uint8_t>>},
    {make_fourcc("PPM1"), make_fourcc("P180"), convert_cells<uint8_t, packed_by_angle<uint8_t>>},
    {make_fourcc("PPB1"), make_fourcc("P280"), convert_cells<uint8_t, packed_by_angle<uint8_t>>},
    {make_fourcc("ADI2"), make_fourcc("P116"), convert_cells<uint16_t, adi_interleaved<uint16_t>>},
    {make_fourcc("ADp2"), make_fourcc("P116"), convert_cells<uint16_t, adi_planar<uint16_t>>},
    {make_fourcc("ADp2"), make_fourcc("P216"), convert_cells<uint16_t, adi_planar<uint16_t>>},
    {make_fourcc("PPM2"), make_fourcc("P116"), convert_cells<uint16_t, packed_by_angle<uint16_t>>},
    {make_fourcc("PPB2"), make_fourcc("P216"), convert_cells<uint16_t, packed_by_angle<uint16_t>>},
};

constexpr uint32_t visualized_sources[] = {make_fourcc("P180"), make_fourcc("ADI1"), make_fourcc("P280"),
                                           make_fourcc("ADC1")};

} // namespace

bool pol_size_check(const pol_layout& layout, int32_t width, int32_t height, int32_t src_pitch, int32_t dst_pitch,
                    int64_t dst_size) noexcept
{
    const int32_t c = layout.subsampling;
    // The tests run left to right, so the remainders are taken only once the subsampling is known
    // to be positive.
    if (width <= 0 || height <= 0 || c <= 0 || width % c != 0 || height % c != 0)
        return false;
    // For 640x480 8-bit cells to four bytes a pixel, a line is 320 * 4 = 1280 bytes and there are
    // 240 rows; at a pitch of 1280 the destination needs 1280 + 1280 * 239 = 307200 bytes.
    const int64_t out_line = int64_t{width / c} * layout.output_pixel_bytes;
    const int64_t out_rows = int64_t{height / c} * layout.planes;
    // Either image may run bottom-up: its rows are then a negative pitch apart.
    const int64_t src_step = std::abs(int64_t{src_pitch});
    const int64_t dst_step = std::abs(int64_t{dst_pitch});
    return src_step >= int64_t{layout.source_sample_bytes} * width && dst_step >= out_line &&
           dst_size >= out_line + dst_step * (out_rows - 1);
}

// Maps -pi to pi onto 0 to 256, with zero angle at 128. S1 = 0 with a positive S2 gives 192. S1
// negative with S2 = 0 gives 256, which does not fit a byte and becomes 255.
uint8_t pol_angle8(int32_t s1, int32_t s2) noexcept
{
    const double x = img::math::atan2(s2, s1) * 128.0 / std::numbers::pi + 128.0;
    return x >= 255.0 ? 255 : static_cast<uint8_t>(rounded(x));
}

// The factor is 1 / sqrt(2), which brings the longest vector into a byte: S1 = S2 = 255 has length
// 360.6 and gives 255.
uint8_t pol_magnitude8(int32_t s1, int32_t s2) noexcept
{
    const auto squares = static_cast<double>(int64_t{s1} * s1 + int64_t{s2} * s2);
    return static_cast<uint8_t>(std::min<int64_t>(rounded(std::sqrt(squares) * 0.7071067811865475), 255));
}

uint8_t pol_degree8(int32_t magnitude, int32_t s0) noexcept
{
    // The zero test guards the division, and a black cell counts as unpolarized. The quotient is
    // truncated: 71 * 255 / 300 = 60.35 gives 60.
    return s0 == 0 ? 0 : static_cast<uint8_t>(std::min(magnitude * 255 / s0, 255));
}

// The mapping of pol_angle8 at 16-bit scale: zero angle is 32768, and pi would be 65536 and
// becomes 65535.
uint16_t pol_angle16(int32_t s1, int32_t s2) noexcept
{
    const double x = img::math::atan2(s2, s1) * 32768.0 / std::numbers::pi + 32768.0;
    return x >= 65535.0 ? 65535 : static_cast<uint16_t>(rounded(x));
}

uint16_t pol_degree16(int32_t s0, int32_t s1, int32_t s2) noexcept
{
    // Holds both the full scale and the 1 / sqrt(2) that pol_magnitude8 applies, so there is one
    // rounding at the end instead of one for the magnitude and another for the degree. S0 = S1 =
    // S2 = 1000 gives 65535.
    static const double k = 65535.0 / std::sqrt(2.0);
    if (s0 == 0)
        return 0;
    // The sum of squares of 16-bit differences does not fit 32 bits.
    const auto squares = static_cast<double>(int64_t{s1} * s1 + int64_t{s2} * s2);
    return static_cast<uint16_t>(std::min<int64_t>(rounded(k * std::sqrt(squares) / s0), 65535));
}

conversion_fn pol_half_size_resolver(const img::img_type& dst, const img::img_type& src)
{
    // The destination height is half the source's for the planar formats too: it counts the rows
    // of one plane, not of all four.
    if (src.width < 2 || src.height < 2 || dst.width != src.width / 2 || dst.height != src.height / 2)
        return nullptr;
    const auto* row = std::ranges::find_if(
        half_size_rows, [&](const half_size_row& r) { return r.dst == dst.fourcc && r.src == src.fourcc; });
    return row == std::end(half_size_rows) ? nullptr : row->fn;
}

// Only the source format decides here; the mode is read from the parameters when pol_visualize
// runs.
param_conversion_fn portable_find_pol_fmt_to_visualization(img::img_type, img::img_type src) noexcept
{
    return std::ranges::find(visualized_sources, src.fourcc) == std::end(visualized_sources) ? nullptr
                                                                                            : pol_visualize;
}

// The destination format alone selects the sample width, which pol_accu_adi_rgb then uses for all
// three sources as well.
accumulate_fn portable_find_pol_accu_adi_rgb(img::img_type dst) noexcept
{
    if (dst.fourcc == make_fourcc("ADC1"))
        return pol_accu_adi_rgb<uint8_t>;
    if (dst.fourcc == make_fourcc("ADC2"))
        return pol_accu_adi_rgb<uint16_t>;
    return nullptr;
}

} // namespace pixel_convert::portable
