#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The library's entry. What it checks of a descriptor: a FourCC, width and height above 0, pixel memory in every
// plane of the format, and, for a format it knows, a size that fits 32 bits and rows at least one line apart (a
// negative pitch is a bottom-up image); a descriptor that fails is refused and nothing is written. Flags 0 and 1
// (rows above, rows below) belong to the stripes the library cuts itself and are cleared here.
// What it cannot check and the caller keeps:
// - each plane's buffer covers (rows - 1) x |pitch| + one line from its data pointer;
// - pitches and data pointers are multiples of the format's sample size (2 bytes for 16-bit samples, 4 for float);
// - dst does not overlap src; an image changed in place goes through the in-place overload.
// The image functions of img_pipe::functions check nothing: their callers pass images that meet all of this.
namespace img_pipe {

// Converts src into dst's format with every adjustment off; false when no transform exists for the pair, or a step
// of it could not run, and dst is then not written.
bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& options);

// Converts with adjustments; with copy_if_no_transform a pair without transform is copied as raw bytes, the rows of
// src into the rows of dst, as many bytes as both hold. A pair that has a transform is never copied so: when its
// scratch is refused the call returns false and dst is not written.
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
