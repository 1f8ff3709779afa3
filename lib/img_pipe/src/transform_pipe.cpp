#include "img_pipe/transform_pipe.h"

#include <img/image_copy.h>

#include <algorithm>
#include <thread>

namespace img_pipe {
namespace {

// Only same-format pairs have a conversion so far: a plain copy.
bool has_conversion(const img::img_type& dst, const img::img_type& src) noexcept
{
    return img::same_format_and_dimensions(dst, src) && dst.fourcc != 0;
}

} // namespace

transform_state_ptr create_transform_state(const transform_state_config& config)
{
    transform_state_ptr state{new transform_state};
    state->default_threads =
        config.thread_count.value_or(static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency())));
    return state;
}

void delete_transform_state(transform_state* state) noexcept
{
    delete state;
}

bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& /*options*/)
{
    const auto dst_type = img::img_type_of(dst);
    const auto src_type = img::img_type_of(src);
    if (!state.selected || state.dst_type != dst_type || state.src_type != src_type) {
        state.dst_type = dst_type;
        state.src_type = src_type;
        state.selected = has_conversion(dst_type, src_type);
    }
    if (!state.selected)
        return false;
    img::copy_image_if_same_format(dst, src);
    return true;
}

} // namespace img_pipe
