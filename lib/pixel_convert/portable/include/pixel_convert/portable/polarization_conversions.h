#pragma once

#include <pixel_convert/conversion_backend_table.h>

#include <cstdint>

// Polarization super-pixels (90 45 / 135 0 degrees in each 2x2 cell) to half-size angle, degree and intensity
// ("ADI") images, to the four samples sorted by angle, to visualizations, and the colour ADI layout.
namespace pixel_convert::portable {

// The size rule every polarization kernel tests before it writes: source bytes per sample, destination bytes per
// output pixel, subsampling, destination planes.
struct pol_layout
{
    int32_t source_sample_bytes;
    int32_t output_pixel_bytes;
    int32_t subsampling;
    int32_t planes;
};

// Width and height are the source's (of A for the colour ADI layout); the destination's size is its data size. A
// negative pitch is a bottom-up image, whose rows are as far apart as a positive one's.
bool pol_size_check(const pol_layout& layout, int32_t width, int32_t height, int32_t src_pitch, int32_t dst_pitch,
                    int64_t dst_size) noexcept;

// One super-pixel's quantities; S1 = I0 - I90, S2 = I45 - I135, S0 = I0 + I90.
uint8_t pol_angle8(int32_t s1, int32_t s2) noexcept;
uint8_t pol_magnitude8(int32_t s1, int32_t s2) noexcept;
uint8_t pol_degree8(int32_t magnitude, int32_t s0) noexcept;
uint16_t pol_angle16(int32_t s1, int32_t s2) noexcept;
uint16_t pol_degree16(int32_t s0, int32_t s1, int32_t s2) noexcept;

// Half-size ADI (interleaved or planar) and packed images from "P180", "P280", "P116" and "P216"; null unless the
// destination is exactly half the source in both directions.
conversion_fn pol_half_size_resolver(const img::img_type& dst, const img::img_type& src);

// The visualization kernel for a "P180", "ADI1", "P280" or "ADC1" source, whatever the destination.
param_conversion_fn portable_find_pol_fmt_to_visualization(img::img_type dst, img::img_type src) noexcept;

// The colour ADI layout from an angle image and two colour images: "ADC1" and "ADC2".
accumulate_fn portable_find_pol_accu_adi_rgb(img::img_type dst) noexcept;

} // namespace pixel_convert::portable
