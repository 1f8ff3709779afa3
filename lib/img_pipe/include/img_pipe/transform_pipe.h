#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The library's entry. What it checks of a descriptor: a FourCC, width and height above 0, pixel memory in every
// plane of the format, and, for a format it knows, a size that fits 32 bits, rows at least one line apart (a
// negative pitch is a bottom-up image) and a data size that holds the rows of every plane, (rows - 1) x |pitch| +
// one line each; a descriptor that fails is refused and nothing is written. Flags 0 and 1 (rows above, rows below)
// belong to the stripes the library cuts itself and are cleared here.
// What it cannot check and the caller keeps:
// - each plane's buffer covers (rows - 1) x |pitch| + one line from its data pointer;
// - pitches and data pointers are multiples of the format's sample size (2 bytes for 16-bit samples, 4 for float);
// - dst does not overlap src; an image changed in place goes through the in-place overload.
// The image functions of img_pipe::functions check nothing: their callers pass images that meet all of this.
//
// Every overload answers true only when it wrote the whole destination (the whole image, in place), and false,
// with the destination as it was, when it did not: no transform for the pair, a destination of other dimensions
// than the pair converts to (no pair resizes: the source's, or half of them for the half-size products of a
// polarized source), a feature set that selects no conversion backend, scratch that could not be reserved, a
// step the backends lack for these images (a demosaic, conversion or repacking their sizes or the chosen backends
// do not offer), or an adjustment the call asks for that no chosen backend serves for the image it works on (the
// NEON backend alone: every adjustment below 16 pixels wide but smoothing and gamma, and tone mapping of mono, of
// planar YUV's luma and of 8-bit Bayer and the pixel fix at any size; every backend: tone mapping of a mosaic
// narrower or lower than 2 pixels, the pixel fix at an odd width or a height that is not a multiple of 4, the green
// filter on a mosaic smaller than 4 x 4). An adjustment is asked for when its parameters would change pixels: white
// balance enabled with a gain other than 1, brightness or contrast other than 0 as used, gamma other than 1,
// saturation other than 1, hue other than 0, the colour matrix (`use_color_matrix`), tone mapping enabled
// (automatic, or manual with factors), sharpness or denoise other than 0, smoothing, the empia fix, the pixel fix,
// the Bayer green filter (`bayer_inplace_filter`); neutral values ask for nothing and never refuse a call.
// `force_matrix_demosaic`, `pwl_gain_db` and `polarization_mode` are choices of how a route runs, not adjustments,
// and ask for nothing. "As used": the mono and YUV routes hold brightness to 0..255, so a negative one is taken as
// 0, while the Bayer routes' matrix demosaic takes -256..256 and a negative one darkens. Automatic tone mapping
// smooths its factors over the earlier images of the same state, so a reused state gives other bytes than a fresh
// one. Two answers write less or more: the "BGR4" visualization of a "P280" source in polarization modes 5 and
// above draws only its text box and keeps the rest of dst, and is true; the long overload's raw-copy fallback
// writes dst and is false (below).
//
// Each route applies only the adjustments its design has a place for and ignores the others, answering true as
// without them: lib/img_pipe/ADJUSTMENTS.md lists them route by route. Among the routes that ignore some: "Y16 "
// has no smoothing; BGR sources, YUV to BGR, "I420", "YV12" or "Y800", Bayer to "Y800" and the polarized products
// apply none; a mosaic passed on to Bayer or raw gets only the green filter and white balance (a 10- or 12-bit one
// to "RAW1" neither); "YUY2", "Y412" and "Y411" to the same format are not tone-mapped (in place they are).
//
// The source is const, but its pixels are not always kept: unless its flags have bit 3 set, the adjustments that
// work in place run on the source itself (the mono steps - smoothing, empia or pixel fix, tone mapping, brightness,
// contrast and gamma - of "Y800" and "Y16 " sources, white balance and tone mapping of 8- and 16-bit Bayer
// sources), so a second identical call converts the adjusted pixels and gives another image. With bit 3 set they
// work on a copy. An adjustment without a backend is refused before the source is adjusted, but a later step
// (conversion, demosaic, sharpening) refused after the adjustments leaves the source adjusted and dst unchanged.
// With every adjustment off, as in the short overload, no source is written.
namespace img_pipe {

// Converts src into dst's format with every adjustment off.
bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& options);

// Converts with adjustments. With copy_if_no_transform a pair without a transform is copied as raw bytes, the rows
// of src into the rows of dst, as many bytes as both hold, and the call still returns false: dst is then written
// although the answer is false. A pair that has a transform is never copied so: when its scratch is refused, or a
// step cannot run, the call returns false and dst is not written.
bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_pipe_params& params, tonemapping_result& result);

// Processes one image in place.
bool transform_pipe(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                    tonemapping_result& result);

// The cached kernel for the pair, selecting and reserving scratch on a change of types; null when there is none.
transform_kernel find_transform(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_options& options);
inplace_transform_kernel find_inplace_transform(transform_state& state, const img::img_descriptor& image,
                                                const transform_options& options);

// Thread count for this call; rebuilds the backend list when the feature set changes.
void apply_transform_options(transform_state& state, const transform_options& options);

} // namespace img_pipe
