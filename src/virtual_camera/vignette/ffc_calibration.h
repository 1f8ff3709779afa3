#pragma once

#include "virtual_camera/vignette/ffc_context.h"

#include <img/img_descriptor.h>

namespace img_filter::filter::ffc {

// Means of a plane of one 32-bit float per pixel, and of the per-pixel difference of two such planes: rows summed
// left to right, row sums added top to bottom, divided by width x height; 0 for a plane without pixels and for two
// planes of different sizes.
float plane_mean(const img::img_descriptor& plane) noexcept;
float plane_difference_mean(const img::img_descriptor& minuend, const img::img_descriptor& subtrahend) noexcept;

// Gain mean(flat) / max(flat, 0.01) per pixel, no dark plane. nullptr unless flat is a non-empty float plane.
ffc_context_ptr make_ffc_context_from_flat(const img::img_descriptor& flat);

// Gain mean(flat - dark) / max(flat - dark, 0.01) per pixel, with an owned copy of dark as the dark plane.
// nullptr unless both are non-empty float planes of the same size.
ffc_context_ptr make_ffc_context_from_flat_and_dark(const img::img_descriptor& flat, const img::img_descriptor& dark);

} // namespace img_filter::filter::ffc
