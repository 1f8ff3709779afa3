/*
 * Reduces an image to a sparse grid of colour samples and derives channel means and white balance
 * gains from them. Integer mosaics and BGR images become 32-bit words with red in the lowest byte,
 * then green, blue and green again, so the averaging need not know the source format. Float and
 * PWL mosaics become float red, green, blue triples instead. The fourcc selects a per-pixel
 * reader, and one shared grid walk calls it for the four sites of each 2x2 cell. Sample counts are
 * reset before anything can fail, so a rejected image leaves an empty set.
 */
#include "img_pipe/image_samplers.h"

#include "img_pipe/profile_scope.h"

#include <img/fourcc.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/portable/packed_samples.h>
#include <pixel_convert/portable/pwl_samples.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace auto_alg {
namespace {

using pixel_convert::packing;
using pixel_convert::portable::decoded_value_at;
using pixel_convert::portable::with_decoding;

// The 8-bit value of pixel x of a row `width` pixels wide.
using sample_reader = uint8_t (*)(const uint8_t* row, int32_t x, int32_t width) noexcept;

uint8_t read_8bit(const uint8_t* row, int32_t x, int32_t /*width*/) noexcept
{
    return row[x];
}

// The second byte of a little-endian 16-bit sample is its high byte: 0xABCD is stored as CD AB and
// reads as 0xAB.
uint8_t read_16bit_high_byte(const uint8_t* row, int32_t x, int32_t /*width*/) noexcept
{
    return row[2 * x + 1];
}

// Shifts the decoded value down to its top eight bits: with 12 value bits, 0xABC >> 4 gives 0xAB.
// Decoding::value_bits must be at least 8, or the shift count would be negative.
template <typename Decoding>
uint8_t read_decoded_top8(const uint8_t* row, int32_t x, int32_t width) noexcept
{
    return static_cast<uint8_t>(decoded_value_at<Decoding>(row, x, width) >> (Decoding::value_bits - 8));
}

struct mosaic_layout
{
    sample_reader read = nullptr;
    uint32_t phase = 0;
};

struct mosaic_format
{
    uint32_t fourcc;
    sample_reader read;
};

constexpr std::array<mosaic_format, 8> plain_mosaics = {{
    {img::make_fourcc("BA81"), read_8bit},
    {img::make_fourcc("GBRG"), read_8bit},
    {img::make_fourcc("GRBG"), read_8bit},
    {img::make_fourcc("RGGB"), read_8bit},
    {img::make_fourcc("BG16"), read_16bit_high_byte},
    {img::make_fourcc("GB16"), read_16bit_high_byte},
    {img::make_fourcc("BA16"), read_16bit_high_byte},
    {img::make_fourcc("RG16"), read_16bit_high_byte},
}};

// Looks in the table of unpacked mosaics first, then asks for a packing class. A fourcc found in
// neither gives no layout, which the caller treats as nothing to sample.
std::optional<mosaic_layout> mosaic_layout_of(uint32_t fourcc) noexcept
{
    for (const auto& format : plain_mosaics) {
        if (format.fourcc == fourcc)
            return mosaic_layout{format.read, static_cast<uint32_t>(pixel_convert::bayer_phase_of(fourcc))};
    }
    const auto packed = pixel_convert::packing_class_of(fourcc);
    const auto kind = static_cast<packing>(packed.packing_class);
    if (kind == packing::none)
        return std::nullopt;
    // Turns the runtime packing kind into a plain function pointer once per image, so the choice
    // of decoding is not repeated for each pixel.
    const sample_reader read = with_decoding(
        kind, []<typename D>(std::type_identity<D>) -> sample_reader { return read_decoded_top8<D>; });
    return mosaic_layout{read, packed.bayer_phase};
}

// Where in a sample the value of a site of each phase goes: blue, green of blue rows, green of red rows, red.
constexpr int byte_of_site[4] = {2, 3, 1, 0};

// Grid points k x step for k >= 1 while k x step <= last.
constexpr int32_t points_up_to(int32_t last, int32_t step) noexcept
{
    return last < step ? 0 : last / step;
}

// The steps widened, the axis with more points first, until the grid fits the buffer.
grid_steps fit_grid(grid_steps steps, int32_t last_x, int32_t last_y) noexcept
{
    // Each pass widens one step by 1, so the point counts shrink until their product fits; on a
    // tie x is widened. The product is taken in 64 bits so that it cannot overflow before the
    // comparison.
    for (;;) {
        const int32_t nx = points_up_to(last_x, steps.x), ny = points_up_to(last_y, steps.y);
        if (static_cast<int64_t>(nx) * ny <= max_cell_samples)
            return steps;
        if (nx >= ny)
            ++steps.x;
        else
            ++steps.y;
    }
}

// The row number is widened before the multiplication, so the byte offset is computed at pointer
// width.
const uint8_t* row_at(const img::img_descriptor& image, int32_t y) noexcept
{
    return image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch;
}

// Calls take(values) for the 2x2 cell at each grid point, values[site] the value of the site of that phase
// (0 blue, 1 green of blue rows, 2 green of red rows, 3 red); returns how many cells it visited.
template <typename Value, typename Read, typename Take>
int32_t visit_cells(const img::img_descriptor& image, uint32_t image_phase, grid_steps steps, Read&& read,
                    Take&& take) noexcept
{
    // The last usable origin is width - 2 and height - 2, because a cell also reads the pixel to
    // the right and the row below. These limits must match the loop bounds, or the count checked
    // by fit_grid would differ from the cells visited.
    steps = fit_grid(steps, image.width - 2, image.height - 2);
    int32_t count = 0;
    for (int32_t y = steps.y; y < image.height - 1; y += steps.y) {
        const uint8_t* rows[2] = {row_at(image, y), row_at(image, y + 1)};
        for (int32_t x = steps.x; x < image.width - 1; x += steps.x, ++count) {
            // The phase of the cell's top-left pixel: an odd row flips bit 1, an odd column bit 0.
            // With image phase 3 and x = y = 15 it is 3 ^ 2 ^ 1 = 0, so the cell starts on blue,
            // with site 1 to its right, 2 below and 3 diagonally. For a phase of 0 to 3 the XORs
            // fill all four entries exactly once.
            const uint32_t phase = image_phase ^ (y & 1 ? 2u : 0u) ^ (x & 1 ? 1u : 0u);
            Value values[4];
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx)
                    values[phase ^ (dy << 1) ^ dx] = read(rows[dy], x + static_cast<int32_t>(dx));
            take(values);
        }
    }
    return count;
}

void sample_mosaic(const img::img_descriptor& image, const mosaic_layout& layout, grid_steps steps,
                   cell_samples& out) noexcept
{
    const auto read = [&](const uint8_t* row, int32_t x) { return layout.read(row, x, image.width); };
    visit_cells<uint8_t>(image, layout.phase, steps, read, [&](const uint8_t* values) {
        uint32_t sample = 0;
        // Blue 0x10, green of blue rows 0x20, green of red rows 0x30 and red 0x40 pack to
        // 0x20103040.
        for (int site = 0; site < 4; ++site)
            sample |= uint32_t{values[site]} << (8 * byte_of_site[site]);
        out.samples[out.count++] = sample;
    });
}

// The float value of pixel x of a row of a float Bayer or PWL image.
using float_reader = float (*)(const uint8_t* row, int32_t x, int32_t width) noexcept;

// Copies the bytes instead of casting the pointer, so the row needs no float alignment.
float read_float(const uint8_t* row, int32_t x, int32_t /*width*/) noexcept
{
    float v;
    std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), sizeof v);
    return v;
}

float read_pwl_packed12(const uint8_t* row, int32_t x, int32_t width) noexcept
{
    return pixel_convert::portable::pwl_sample_packed12(row, x, width);
}

float read_pwl_low12(const uint8_t* row, int32_t x, int32_t /*width*/) noexcept
{
    return pixel_convert::portable::pwl_sample_low12(row, x);
}

float read_pwl_high12(const uint8_t* row, int32_t x, int32_t /*width*/) noexcept
{
    return pixel_convert::portable::pwl_sample_high12(row, x);
}

struct float_format
{
    uint32_t fourcc;
    float_reader read;
};

constexpr std::array<float_format, 7> float_formats = {{
    {img::make_fourcc("BGf0"), read_float},
    {img::make_fourcc("BAf0"), read_float},
    {img::make_fourcc("GBf0"), read_float},
    {img::make_fourcc("RGf0"), read_float},
    {img::make_fourcc("PWL1"), read_pwl_packed12},
    {img::make_fourcc("PWL2"), read_pwl_low12},
    {img::make_fourcc("PWL3"), read_pwl_high12},
}};

// A null result means the image is not one of the float or PWL formats; otherwise the pointer
// refers to the static table and stays valid.
const float_format* float_format_of(uint32_t fourcc) noexcept
{
    for (const auto& format : float_formats) {
        if (format.fourcc == fourcc)
            return &format;
    }
    return nullptr;
}

// One pixel per grid point: red, green, blue, green again.
void sample_colour(const img::img_descriptor& image, int32_t bytes_per_pixel, grid_steps steps,
                   cell_samples& out) noexcept
{
    // A single pixel is read per point, so the last row may be used here, unlike in the cell walk.
    // The limits again match the loops below.
    steps = fit_grid(steps, image.width - 2, image.height - 1);
    for (int32_t y = steps.y; y <= image.height - 1; y += steps.y) {
        const uint8_t* row = row_at(image, y);
        for (int32_t x = steps.x; x < image.width - 1; x += steps.x) {
            const uint8_t* p = row + bytes_per_pixel * x;
            // Pixels are stored blue, green, red. Green fills both green bytes, so the two green
            // means come out equal; a fourth byte in the pixel is ignored.
            out.samples[out.count++] = uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 24;
        }
    }
}

} // namespace

// Aims at roughly 41 by 31 points: 640x480 gives steps of 15 and 15. Division truncates, so a
// width of 81 still has step 1 and 79 columns, which is why the grid is fitted to the buffer
// later. Images of three or fewer pixels either way are refused.
std::optional<grid_steps> sample_grid_steps(const img::img_descriptor& image) noexcept
{
    if (image.width <= 3 || image.height <= 3)
        return std::nullopt;
    return grid_steps{std::max(image.width / 41, 1), std::max(image.height / 31, 1)};
}

void sample_bayer_cells(const img::img_descriptor& image, cell_samples& out) noexcept
{
    out.count = 0;
    const auto steps = sample_grid_steps(image);
    if (!steps || image.planes[0].data == nullptr)
        return;
    if (image.fourcc == img::make_fourcc("BGR3"))
        sample_colour(image, 3, *steps, out);
    else if (image.fourcc == img::make_fourcc("BGR4"))
        sample_colour(image, 4, *steps, out);
    else if (const auto layout = mosaic_layout_of(image.fourcc))
        sample_mosaic(image, *layout, *steps, out);
}

// Averages each byte lane and scales it to 0 to 1: red bytes 100 and 155 give 255 / 2 / 255 = 0.5.
// An empty set returns a default result, avoiding a division by zero.
channel_mean_values channel_means(const cell_samples& samples) noexcept
{
    if (samples.count <= 0)
        return {};
    uint64_t sums[4] = {};
    for (int32_t i = 0; i < samples.count; ++i)
        for (int k = 0; k < 4; ++k)
            sums[k] += samples.samples[i] >> (8 * k) & 0xFF;
    auto mean = [&](int k) { return static_cast<float>(sums[k]) / static_cast<float>(samples.count) / 255.f; };
    return {true, mean(0), mean(1), mean(2), mean(3)};
}

// Samples a mono image as if it were an RGGB mosaic by changing the fourcc in a copy of the
// descriptor; the pixels are not copied. Other formats return default parameters with no samples.
img_filter::transform::whitebalance_params sample_rggb_means(const img::img_descriptor& image,
                                                             cell_samples& samples) noexcept
{
    samples.count = 0;
    img::img_descriptor mosaic = image;
    if (image.fourcc == img::make_fourcc("Y800"))
        mosaic.fourcc = img::make_fourcc("RGGB");
    else if (image.fourcc == img::make_fourcc("Y16 "))
        mosaic.fourcc = img::make_fourcc("RG16");
    else
        return {};
    sample_bayer_cells(mosaic, samples);
    const auto means = channel_means(samples);
    const float m[4] = {means.red, means.green_red, means.blue, means.green_blue};
    // A channel with a zero mean would divide by zero below, so no gains are derived from it.
    if (!means.valid || std::any_of(std::begin(m), std::end(m), [](float v) { return v == 0.f; }))
        return {};
    const float top = *std::max_element(std::begin(m), std::end(m));
    img_filter::transform::whitebalance_params wb{.enable = true};
    // Raises the channels to the brightest one: means 0.25, 0.5, 0.4, 0.5 give gains 2, 1, 1.25,
    // 1.
    for (int k = 0; k < 4; ++k)
        wb.gains[k] = top / m[k];
    return wb;
}

namespace impl {

// Fills either the packed cells or the float samples, with is_float telling which, and returns
// whether there is at least one. is_float can be true on failure too, so check the result first.
bool auto_sample_by_img(const img::img_descriptor& image, image_samples& out) noexcept
{
    img_pipe::profile_scope scope{"auto_alg::impl::auto_sample_by_img"};
    out.is_float = false;
    out.float_count = 0;
    out.cells.count = 0;
    const auto* format = float_format_of(image.fourcc);
    if (format == nullptr) {
        sample_bayer_cells(image, out.cells);
        return out.cells.count > 0;
    }
    out.is_float = true;
    const auto steps = sample_grid_steps(image);
    if (!steps || image.planes[0].data == nullptr)
        return false;
    const auto read = [&](const uint8_t* row, int32_t x) { return format->read(row, x, image.width); };
    const auto phase = static_cast<uint32_t>(pixel_convert::bayer_phase_of(image.fourcc));
    visit_cells<float>(image, phase, *steps, read, [&](const float* values) {
        // Averages the two greens of the cell and stores red, green, blue, without scaling or
        // clamping the values here.
        out.float_samples[out.float_count++] = {values[3], (values[1] + values[2]) / 2.f, values[0]};
    });
    return out.float_count > 0;
}

} // namespace impl

} // namespace auto_alg
