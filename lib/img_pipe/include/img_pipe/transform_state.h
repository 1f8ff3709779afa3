#pragma once

#include "img_pipe/scratch_arena.h"
#include "img_pipe/striped_execution.h"
#include "img_pipe/transform_table.h"

#include <img/img_type.h>
#include <pixel_convert/conversion_backend_table.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace img_pipe {

class lut_context;

// Frees a lookup-table context where its type is complete.
struct lut_context_deleter
{
    void operator()(lut_context* context) const noexcept;
};

using backend_list = std::vector<pixel_convert::conversion_backend_table>;

// How often a state did the work that a steady stream of same-typed frames must not repeat.
struct selection_counters
{
    int64_t table_lookups = 0;
    int64_t scratch_reservations = 0;
    int64_t backend_builds = 0;
};

// What survives between the transform calls of one owner, who serialises them.
struct transform_state
{
    uint32_t cpu_features = 0; // the feature set `backends` was built for; 0 until the first call
    img::img_type dst_type;
    img::img_type src_type;
    transform_selection selection;
    work_pool_handle pool;
    scratch_arena scratch;
    std::unique_ptr<backend_list> backends; // in the order they are searched
    selection_counters counters;
    std::unique_ptr<lut_context, lut_context_deleter> lut; // made on first use

    // A piece of scratch for an image of the given format and dimensions; null when it does not fit.
    uint8_t* take_image(uint32_t fourcc, int32_t width, int32_t height) noexcept;
};

struct transform_state_config
{
    std::optional<int64_t> thread_count;                     // unset: the processor count
    // Unset: the process-wide pool; set to null: run on the calling thread.
    std::optional<parallel_vexil::worker_thread_pool*> pool;
    bool create_lut_context_now = false;
};

void delete_transform_state(transform_state* state) noexcept;

struct transform_state_deleter
{
    void operator()(transform_state* state) const noexcept { delete_transform_state(state); }
};
using transform_state_ptr = std::unique_ptr<transform_state, transform_state_deleter>;

transform_state_ptr create_transform_state(const transform_state_config& config);

} // namespace img_pipe
