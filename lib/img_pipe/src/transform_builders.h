/*
 * Offers the functions that answer which kernel converts given image types and how much scratch it
 * needs. They see formats and dimensions but no pixels or parameters, so an answer holds until a
 * type changes and can be cached with the types it was made for. For the same reason the scratch
 * has to cover whatever the parameters may switch on later.
 */
#pragma once

#include "img_pipe/transform_table.h"

#include <img/img_type.h>

// One builder per transform kernel: the kernel (null while it is not built) and the scratch it takes.
namespace img_pipe::builders {

using img::img_type;

// dst comes before src throughout. Both have the same type, so swapped arguments compile and give
// a wrong size.
transform_selection bgr_and_yuv_to_mono8(const img_type& dst, const img_type& src);
transform_selection bgr_to_bgr_layout(const img_type& dst, const img_type& src);
transform_selection bgr_to_bayer_or_mono(const img_type& dst, const img_type& src);
transform_selection bgr_to_yuv(const img_type& dst, const img_type& src);
transform_selection bgr_copy(const img_type& dst, const img_type& src);
transform_selection bayer8_to_raw8(const img_type& dst, const img_type& src);
transform_selection bayer16_to_raw16(const img_type& dst, const img_type& src);
// The one builder in this first group, up to yuv_packed_to_yuv_planar, that may ask for scratch.
transform_selection bayer_packed_to_out(const img_type& dst, const img_type& src);
transform_selection pwl_to_float_image(const img_type& dst, const img_type& src);
transform_selection yuv_to_bgr(const img_type& dst, const img_type& src);
transform_selection yuv_packed_to_yuv_planar(const img_type& dst, const img_type& src);
// From here on sizes follow the dimensions, and several builders also price a term by src, so both
// types need their real width and height.
transform_selection bayer8_to_mono8(const img_type& dst, const img_type& src);
transform_selection bayer_deep_to_mono8(const img_type& dst, const img_type& src);
transform_selection mono8_to_bgrx(const img_type& dst, const img_type& src);
transform_selection mono8_to_yuv411_planar(const img_type& dst, const img_type& src);
transform_selection mono_deep_to_yuv411_planar(const img_type& dst, const img_type& src);
transform_selection mono_deep_to_bgra32(const img_type& dst, const img_type& src);
transform_selection mono8or16_to_mono8or16(const img_type& dst, const img_type& src);
transform_selection mono_deep_to_mono8or16(const img_type& dst, const img_type& src);
transform_selection bayer8_to_bgr(const img_type& dst, const img_type& src);
transform_selection bayer_deep_to_bgra32(const img_type& dst, const img_type& src);
transform_selection pwl_bayer_to_x(const img_type& dst, const img_type& src);
transform_selection bayer_deep_to_bgra64(const img_type& dst, const img_type& src);
transform_selection bayer_deep_to_raw16(const img_type& dst, const img_type& src);
transform_selection yuv_to_yuv_via_yuv8p(const img_type& dst, const img_type& src);
transform_selection polarization_to_xx(const img_type& dst, const img_type& src);

// The unary builders fill only the in-place slot, which the two-image lookup ignores.
transform_selection unary_bayer8(const img_type& image);
transform_selection unary_bayer_deep(const img_type& image);
transform_selection unary_mono8or16(const img_type& image);
transform_selection unary_mono_deep(const img_type& image);
transform_selection unary_yuv_packed(const img_type& image);

} // namespace img_pipe::builders
