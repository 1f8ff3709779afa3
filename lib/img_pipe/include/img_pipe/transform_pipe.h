#pragma once

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace img_pipe {

namespace parallel_vexil {
class worker_thread_pool;
}

// What survives between transform calls of one owner: the conversion chosen for the last pair of image types.
struct transform_state
{
    uint32_t cpu_features = 0;
    img::img_type dst_type;
    img::img_type src_type;
    bool selected = false; // a conversion exists for (dst_type, src_type)
    int64_t default_threads = 1;
};

struct transform_state_config
{
    std::optional<int64_t> thread_count;                    // unset: the processor count
    std::optional<parallel_vexil::worker_thread_pool*> pool; // set to null: run on the calling thread
    bool create_lut_context_now = false;
};

struct transform_options
{
    uint32_t cpu_features = 0; // 0: the features the processor reports
    uint32_t thread_count = 0; // 0: the state's default
};

void delete_transform_state(transform_state* state) noexcept;

struct transform_state_deleter
{
    void operator()(transform_state* state) const noexcept { delete_transform_state(state); }
};
using transform_state_ptr = std::unique_ptr<transform_state, transform_state_deleter>;

transform_state_ptr create_transform_state(const transform_state_config& config);

// Converts src into dst's format; false when no conversion exists for the pair, and dst is then not written.
bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& options);

} // namespace img_pipe
