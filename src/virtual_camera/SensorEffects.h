#pragma once
#include "virtual_camera/DeviceProperties.h"
#include "virtual_camera/EffectRows.h"
#include "virtual_camera/vignette/ffc_context.h"

#include <img/img_descriptor.h>

#include <array>
#include <cstdint>
#include <vector>

// Simulated sensor effects on BGR24 images (3 bytes per pixel, rows at the image's pitch).
namespace VirtualCamera::effects {

// Clamps to [0, 255] and drops the fraction; NaN counts as 0.
uint8_t saturate(double value) noexcept;

// Mirrors left-right (reverse_x), top-bottom (reverse_y) or both (a 180-degree rotation).
void flip_image(const img::img_descriptor& image, bool reverse_x, bool reverse_y) noexcept;

void add_black_level(const img::img_descriptor& image, int32_t black_level) noexcept;

channel_lut make_gamma_lut(double gamma) noexcept;
void apply_channel_lut(const img::img_descriptor& image, const channel_lut& lut) noexcept;

// Multiplies every channel by 10^(gain_db / 20).
void apply_gain(const img::img_descriptor& image, double gain_db) noexcept;

// The steps that act on each channel value alone, in the order they apply: black level, gamma, gain. A step at
// its neutral value (0, 1, 0 dB) is left out.
struct tone_parameters
{
    int32_t black_level = 0;
    double gamma = 1.0;
    double gain_db = 0.0;

    static tone_parameters of(const device_properties& properties) noexcept;
    bool neutral() const noexcept;
    friend bool operator==(const tone_parameters&, const tone_parameters&) noexcept = default;
};

// The three steps as one table: entry v is what the steps make of the channel value v, one after the other.
channel_lut make_tone_lut(const tone_parameters& tone) noexcept;

// Decimation (or, without it, binning) keeps every n-th pixel in the top-left part and blackens the rest;
// without either it copies src to dst. Both images are BGR24 of equal size.
void resample_binning_decimation(const device_properties& properties, const img::img_descriptor& src,
                                 const img::img_descriptor& dst) noexcept;

// Everything the effects of one frame need: subsampling, reversal, the vignetting gain plane (or none) and the
// tone table (or none).
struct effect_plan
{
    int32_t step_x = 1;
    int32_t step_y = 1;
    bool reverse_x = false;
    bool reverse_y = false;
    const img_filter::filter::ffc::ffc_context* vignette = nullptr;
    const channel_lut* tone = nullptr;
};

effect_plan make_effect_plan(const device_properties& properties,
                             const img_filter::filter::ffc::ffc_context* vignette, const channel_lut* tone) noexcept;

// Writes the part of the effected image that starts at pixel (origin_x, origin_y) and has target's width and
// height into target, row by row: each row is fetched (subsampled, mirrored), corrected and toned in one pass.
// src and the effected image have the same size; target is BGR24 and does not overlap src. `scratch` is a row
// buffer the caller keeps between frames.
void render_effects(const effect_plan& plan, const img::img_descriptor& src, const img::img_descriptor& target,
                    int32_t origin_x, int32_t origin_y, std::vector<uint8_t>& scratch);

// Reversal, vignetting (when enabled and `vignette` is given), black level, gamma and gain, in that order, as the
// properties ask; in place.
void apply_effects(const device_properties& properties, const img::img_descriptor& image,
                   const img_filter::filter::ffc::ffc_context* vignette = nullptr) noexcept;

} // namespace VirtualCamera::effects
