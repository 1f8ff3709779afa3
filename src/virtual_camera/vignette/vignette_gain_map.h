#pragma once

#include "virtual_camera/vignette/ffc_context.h"

#include <img/img_descriptor.h>

#include <cstdint>

namespace img_filter::filter::ffc {

// The radial profile; the offsets are fractions of the half diagonal.
struct vignette_parameters
{
    float amount = 0.0f;
    float power = 1.0f;
    float inner_offset = 0.0f;
    float outer_offset = 0.0f;

    friend bool operator==(const vignette_parameters&, const vignette_parameters&) noexcept = default;
};

// Writes gain 1 / (1 - amount * t^power) into every pixel of a 'RAWf' plane, t rising from 0 at the inner offset
// to 1 at the outer offset.
void vignetting_gain_map(const vignette_parameters& parameters, const img::img_descriptor& gain) noexcept;

// A context whose gain plane is the vignetting profile of a width x height image, without dark plane.
ffc_context_ptr make_vignette_ffc_context(const vignette_parameters& parameters, int32_t width, int32_t height);

} // namespace img_filter::filter::ffc
