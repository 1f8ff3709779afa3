#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

#include <cstdint>
#include <span>

// The adjustment steps the transform kernels share, the tests that decide whether a kernel needs them, and
// temporary images over the state's scratch. With default parameters every test is false and no step changes
// a pixel.
namespace img_pipe::impl::transform_helper {

// Descriptor flag: the pipeline must not change this image's pixels, so in-place steps work on a copy.
inline constexpr uint32_t keep_pixels_flag = 1u << 3;

bool needs_brightness_contrast_gamma(const transform_pipe_params& params) noexcept;
// Smoothing, empia fix, pixel fix, tone mapping, or brightness/contrast/gamma.
bool needs_mono_processing(const transform_pipe_params& params) noexcept;
bool needs_color_processing(const transform_pipe_params& params) noexcept;
// A non-zero sharpness or denoise.
bool needs_sharpness_denoise(const transform_pipe_params& params) noexcept;

// Gains clamped to [0, 4] when enabled, else disabled with gains 1.
whitebalance_params whitebalance_from_params(const transform_pipe_params& params) noexcept;

// n bytes (counted rounded up to the arena's granularity), or an empty span when they do not fit.
std::span<uint8_t> take_scratch(transform_state& state, int64_t n) noexcept;
// Whether an image has pixels: an image over a take that did not fit has none.
bool has_pixels(const img::img_descriptor& image) noexcept;
// An image of the type laid over fresh scratch, flags 0; no image (null plane 0) when the scratch does not fit.
img::img_descriptor make_scratch_image(transform_state& state, uint32_t fourcc, int32_t width,
                                       int32_t height) noexcept;
// The image itself, or a copy in scratch when it carries `keep_pixels_flag`; no image when the copy does not fit.
img::img_descriptor writable_image(transform_state& state, const img::img_descriptor& image) noexcept;
// Copies src into dst when both have the same format and dimensions and pixels; returns whether it did.
bool copy_same_type(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept;
// One plane of a planar image as a single-plane image of the given FourCC, sharing its pixels.
img::img_descriptor plane_view(const img::img_descriptor& image, int32_t plane, uint32_t fourcc) noexcept;

// The in-place steps a chain runs on one image, in this order: white balance of a mosaic, tone mapping, and the
// mono chain (which has tone mapping of its own).
enum adjustment_step : uint32_t {
    white_balance_step = 1u << 0,
    tone_mapping_step = 1u << 1,
    mono_chain_step = 1u << 2,
};

// Whether every adjustment of the steps that the parameters ask for has a backend for an image of this type; a
// neutral adjustment asks for nothing. Nothing runs, so a chain that writes its destination before it adjusts it
// asks with the destination first, and can refuse with the destination unwritten.
bool requested_adjustments_available(const transform_state& state, const img::img_descriptor& image,
                                     const transform_pipe_params& params, uint32_t steps) noexcept;
// The steps on the image in place once every adjustment they ask for has a backend; false, with the image
// unchanged, when one has none.
bool apply_adjustment_steps(transform_state& state, const img::img_descriptor& image,
                            const transform_pipe_params& params, uint32_t steps, tonemapping_result& result);

// Each step below returns true when it ran or was asked for nothing, and false, with the image unchanged, when an
// adjustment it is asked for has no backend for the image.

// The mono chain on a "Y800" or "Y16 " image in place: one of smoothing, empia fix or pixel fix (in that
// priority), then tone mapping, then brightness and contrast, then gamma.
bool apply_yXX_mono_inplace_params(transform_state& state, const img::img_descriptor& image,
                                   const transform_pipe_params& params, tonemapping_result& result);
// Levels the four positions of every 2x2 cell of a mono image to the largest of their means.
bool apply_empia_fix(transform_state& state, const img::img_descriptor& image);
// Brightness and contrast always (neutral values leave the pixels), then gamma when it is not 1.
bool apply_brightness_contrast_gamma(transform_state& state, const img::img_descriptor& image,
                                     const transform_pipe_params& params);
// Saturation and hue of "YU8p" and "YUGp" images; other formats stay unchanged.
bool apply_img_yuvp_params(transform_state& state, const img::img_descriptor& image,
                           const transform_pipe_params& params);
// False, with dst unchanged, when no backend sharpens these images.
bool apply_sharpness_denoise(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params);
// Manual or automatic tone mapping in place; an automatic run fills `result`.
bool apply_tonemapping(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                       tonemapping_result& result);
// White balance of 8-bit, 16-bit and float Bayer images when the parameters enable it.
bool apply_whitebalance_from_params(transform_state& state, const img::img_descriptor& image,
                                    const transform_pipe_params& params);
bool apply_whitebalance_if_enabled(transform_state& state, const img::img_descriptor& image,
                                   const whitebalance_params& wb);
// Green equalisation of 8- and 16-bit Bayer images of equal size from 4 x 4; false, with dst unchanged, otherwise.
bool apply_bayer_green_filter(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src);

} // namespace img_pipe::impl::transform_helper
