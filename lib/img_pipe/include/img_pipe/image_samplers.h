#pragma once

#include <img/img_descriptor.h>
#include <pixel_convert/transform_params.h>

#include <cstdint>
#include <optional>

// The samplers of the automatic algorithms: 2x2 Bayer cells read on a sparse grid and their channel means.
namespace auto_alg {

inline constexpr int32_t max_cell_samples = 1500;

// One 2x2 cell per sample, bytes lowest first: red, green of the red row, blue, green of the blue row.
struct cell_samples
{
    int32_t count = 0;
    uint32_t samples[max_cell_samples] = {};
};

struct grid_steps
{
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const grid_steps&, const grid_steps&) noexcept = default;
};

// (max(width / 41, 1), max(height / 31, 1)); no grid when either side is 3 or less.
std::optional<grid_steps> sample_grid_steps(const img::img_descriptor& image) noexcept;

// One cell per grid point of 8- and 16-bit Bayer, 10- and 12-bit Bayer and mono layouts, "BGR3" and "BGR4";
// count 0 for other formats. A grid with more points than the buffer holds is widened until they fit.
void sample_bayer_cells(const img::img_descriptor& image, cell_samples& out) noexcept;

struct channel_mean_values
{
    bool valid = false;
    float red = 0.f;
    float green_red = 0.f; // green of red rows
    float blue = 0.f;
    float green_blue = 0.f; // green of blue rows
};

// Each channel's mean over the samples, scaled to [0, 1]; invalid without samples.
channel_mean_values channel_means(const cell_samples& samples) noexcept;

// Gains that level the channel means of a mono frame sampled as an RGGB mosaic ("Y800", "Y16 "); the
// disabled record with gains 1 for other formats, without samples or when a mean is 0.
img_filter::transform::whitebalance_params sample_rggb_means(const img::img_descriptor& image,
                                                             cell_samples& samples) noexcept;

struct float_cell
{
    float red = 0.f;
    float green = 0.f; // the mean of the two greens
    float blue = 0.f;
};

// The samples of one frame: float cells for float Bayer and PWL frames, byte cells for the others.
struct image_samples
{
    bool is_float = false;
    cell_samples cells;
    int32_t float_count = 0;
    float_cell float_samples[max_cell_samples] = {};
};

namespace impl {

// Samples any frame the automatic algorithms read; false when no sample was taken.
bool auto_sample_by_img(const img::img_descriptor& image, image_samples& out) noexcept;

} // namespace impl

} // namespace auto_alg
