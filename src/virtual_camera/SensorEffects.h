#pragma once
#include "virtual_camera/DeviceProperties.h"
#include "virtual_camera/vignette/ffc_context.h"

#include <img/img_descriptor.h>

#include <array>
#include <cstdint>

// Simulated sensor effects on BGR24 images (3 bytes per pixel, rows at the image's pitch).
namespace VirtualCamera::effects {

// Clamps to [0, 255] and drops the fraction; NaN counts as 0.
uint8_t saturate(double value) noexcept;

// Mirrors left-right (reverse_x), top-bottom (reverse_y) or both (a 180-degree rotation).
void flip_image(const img::img_descriptor& image, bool reverse_x, bool reverse_y) noexcept;

void add_black_level(const img::img_descriptor& image, int32_t black_level) noexcept;

using channel_lut = std::array<uint8_t, 256>;
channel_lut make_gamma_lut(double gamma) noexcept;
void apply_channel_lut(const img::img_descriptor& image, const channel_lut& lut) noexcept;

// Multiplies every channel by 10^(gain_db / 20).
void apply_gain(const img::img_descriptor& image, double gain_db) noexcept;

// Decimation (or, without it, binning) keeps every n-th pixel in the top-left part and blackens the rest;
// without either it copies src to dst. Both images are BGR24 of equal size.
void resample_binning_decimation(const device_properties& properties, const img::img_descriptor& src,
                                 const img::img_descriptor& dst) noexcept;

// Reversal, vignetting (when enabled and `vignette` is given), black level, gamma and gain, in that order, as the
// properties ask.
void apply_effects(const device_properties& properties, const img::img_descriptor& image,
                   const img_filter::filter::ffc::ffc_context* vignette = nullptr) noexcept;

} // namespace VirtualCamera::effects
