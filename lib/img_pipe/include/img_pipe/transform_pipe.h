#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

namespace img_pipe {

// Converts src into dst's format with every adjustment off; false when no transform exists for the pair, or a step
// of it could not run, and dst is then not written.
bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& options);

// Converts with adjustments; with copy_if_no_transform a pair without transform is copied as raw bytes.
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
