#pragma once

#include "img_pipe/transform_params.h"

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace img_pipe {

struct transform_state;

// A kernel returns whether it wrote the whole destination (the image, in place). When a step it needs did not run
// it returns false and has left the destination as it was.
using transform_kernel = bool (*)(transform_state& state, const img::img_descriptor& dst,
                                  const img::img_descriptor& src, const transform_pipe_params& params,
                                  tonemapping_result& result);
using inplace_transform_kernel = bool (*)(transform_state& state, const img::img_descriptor& image,
                                          const transform_pipe_params& params, tonemapping_result& result);

// The kernel chosen for a pair of image types and the scratch it takes during one call.
struct transform_selection
{
    transform_kernel transform = nullptr;
    inplace_transform_kernel inplace_transform = nullptr;
    int64_t scratch_bytes = 0;

    friend bool operator==(const transform_selection&, const transform_selection&) = default;
};

using transform_builder = transform_selection (*)(const img::img_type& dst, const img::img_type& src);
using inplace_transform_builder = transform_selection (*)(const img::img_type& image);

inline constexpr uint32_t transform_row_hidden = 1; // not listed among targets and sources

struct transform_table_entry
{
    uint32_t src_fourccs[7] = {};
    uint32_t dst_fourccs[4] = {};
    transform_builder builder = nullptr;
    uint32_t flags = 0;
};

struct inplace_transform_table_entry
{
    uint32_t fourccs[7] = {};
    inplace_transform_builder builder = nullptr;
};

std::optional<transform_selection> find_transform_row(const img::img_type& dst, const img::img_type& src);
std::optional<transform_selection> find_inplace_row(const img::img_type& image);

// What the pipeline can produce from a source (every target for 0), in table order without repeats.
std::vector<uint32_t> transform_targets(uint32_t src_fourcc);
// The sources the pipeline can convert into a destination (every source for 0).
std::vector<uint32_t> transform_sources(uint32_t dst_fourcc);
std::vector<uint32_t> inplace_formats();

// The tables themselves, for checks of their contents.
std::span<const transform_table_entry> transform_table();
std::span<const inplace_transform_table_entry> inplace_transform_table();

} // namespace img_pipe
