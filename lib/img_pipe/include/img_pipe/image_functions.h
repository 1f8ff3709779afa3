#pragma once

#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>
#include <pixel_convert/transform_params.h>

#include <cstddef>
#include <cstdint>

namespace img_pipe::functions {

// Converts src into dst with the first backend conversion for the pair; false, with nothing written, when none.
bool transform_image(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src);
bool transform_image(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                     const transform_params& params);

// Demosaicing and sharpening; false, with the destination unchanged, when no backend serves the images, so that a
// chain of steps can stop before it reads a temporary nothing wrote.
bool transform_by_matrix_to_dst(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_params& params);
bool transform_by_matrix_to_dst(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src);
bool transform_by_edge_to_dst(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_params& params);

bool transform_sharpness_denoise(transform_state& state, const img::img_descriptor& dst,
                                 const img::img_descriptor& src, int32_t sharpness, int32_t denoise);

// In-place adjustments; the image is left unchanged when no backend serves it.
void apply_brightness_contrast_params(transform_state& state, const img::img_descriptor& image, float brightness,
                                      float contrast);
void apply_saturation_hue_params(transform_state& state, const img::img_descriptor& image, float saturation,
                                 float hue);
void apply_whitebalance(transform_state& state, const img::img_descriptor& image, const whitebalance_params& params);
void apply_tonemapping(transform_state& state, const img::img_descriptor& image,
                       const pixel_convert::tonemapping_factors& factors, uint8_t* scratch, size_t scratch_size);
void apply_2x2_smooth_y8(transform_state& state, const img::img_descriptor& image);
void apply_k418_pixelfix(transform_state& state, const img::img_descriptor& image, uint8_t* scratch,
                         size_t scratch_size);

// A gamma table pair: 256 entries for 8-bit samples, then 65536 for 16-bit samples.
struct gamma_table_pair
{
    uint8_t table8[256];
    uint16_t table16[65536];
};

// Maps plane 0 of "Y800", "YU8p", "Y16 " and "YUGp" images through the table; other formats stay unchanged.
void apply_lut(transform_state& state, const img::img_descriptor& image, const gamma_table_pair* tables);

// A polarized image's visualization; false, with dst unchanged, when no backend serves the images.
bool transform_pol_fmt_to_visualization(transform_state& state, const img::img_descriptor& dst,
                                        const img::img_descriptor& src, int32_t mode);
// The colour ADI product; false, with dst unchanged, when no backend serves it.
bool transform_pol_accu_adi_rgb(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& adi_plane, const img::img_descriptor& colour_a,
                                const img::img_descriptor& colour_b);
// Float Bayer, mono or raw to 8 bits with a gain; false, with dst unchanged, when no backend serves the images.
bool transform_pwl_fccfloat_to_fcc8(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const float& gain_db);

} // namespace img_pipe::functions
