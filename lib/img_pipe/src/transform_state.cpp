/*
 * Creates and destroys the state that transform calls share: a handle on a worker pool, the
 * backends, the lookup context and a scratch buffer. The lookup context is built at creation only
 * on request.
 */
#include "img_pipe/transform_state.h"

#include "img_pipe/cpu_features.h"
#include "img_pipe/work_pool.h"
#include "img_pipe/lut_context.h"

#include <img/layout_rules.h>

#include <platform/thread.h>

namespace img_pipe {

transform_state_ptr create_transform_state(const transform_state_config& config)
{
    // Detection runs once here, so no transform call pays for it.
    static_cast<void>(get_cpu_features());
    transform_state_ptr state{new transform_state};
    const int64_t default_threads =
        config.thread_count.value_or(static_cast<int64_t>(platform::processor_count()));
    parallel_vexil::worker_thread_pool* pool = nullptr;
    // An unset option takes the global pool, which comes back with a reference already added. A
    // given pool gets its own reference here, and an explicit null leaves the handle without a
    // pool.
    if (!config.pool.has_value())
        pool = parallel_vexil::get_global_work_pool();
    else if ((pool = *config.pool) != nullptr)
        pool->add_ref();
    state->pool = work_pool_handle{pool, default_threads};
    if (config.create_lut_context_now)
        get_or_create_lut_context(*state);
    return state;
}

void delete_transform_state(transform_state* state) noexcept
{
    if (state == nullptr)
        return;
    state->backends.reset();
    state->lut.reset();
    state->scratch.free();
    delete state;
}

uint8_t* transform_state::take_image(uint32_t fourcc, int32_t width, int32_t height) noexcept
{
    return scratch.take_pointer(img::layout::image_bytes(fourcc, width, height));
}

} // namespace img_pipe
