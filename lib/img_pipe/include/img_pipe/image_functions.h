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

// The in-place adjustments the backends offer.
enum class adjustment { brightness_contrast, saturation_hue, whitebalance, tonemapping, smooth_2x2_y8, k418_pixelfix };

// Whether a backend of the state serves the adjustment for an image of this type: the implementation the function
// that runs it would find, looked up without running anything.
bool serves(const transform_state& state, adjustment kind, const img::img_descriptor& image) noexcept;

// In-place adjustments; each returns whether a backend ran it, and leaves the image unchanged when none serves it.
bool apply_brightness_contrast_params(transform_state& state, const img::img_descriptor& image, float brightness,
                                      float contrast);
bool apply_saturation_hue_params(transform_state& state, const img::img_descriptor& image, float saturation,
                                 float hue);
bool apply_whitebalance(transform_state& state, const img::img_descriptor& image, const whitebalance_params& params);
bool apply_tonemapping(transform_state& state, const img::img_descriptor& image,
                       const pixel_convert::tonemapping_factors& factors, uint8_t* scratch, size_t scratch_size);
// "Y800" images only.
bool apply_2x2_smooth_y8(transform_state& state, const img::img_descriptor& image);
// "Y800" and "Y16 " images of even width and a height that is a multiple of 4.
bool apply_k418_pixelfix(transform_state& state, const img::img_descriptor& image, uint8_t* scratch,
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
