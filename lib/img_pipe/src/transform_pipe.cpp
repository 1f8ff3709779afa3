#include "img_pipe/transform_pipe.h"

#include "img_pipe/backend_dispatch.h"
#include "img_pipe/cpu_features.h"
#include "img_pipe/profile_scope.h"

#include <img/image_copy.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <cstring>

namespace img_pipe {
namespace {

// A descriptor names an image when it has a format and pixel memory in every plane its format has.
bool is_image(const img::img_descriptor& image) noexcept
{
    if (image.fourcc == 0)
        return false;
    const int planes = std::max(1, img::plane_count(image.fourcc));
    for (int i = 0; i < std::min(planes, img::max_plane_count); ++i) {
        if (image.planes[i].data == nullptr)
            return false;
    }
    return true;
}

bool is_cached(const transform_state& state, const img::img_type& dst, const img::img_type& src) noexcept
{
    return img::same_format_and_dimensions(state.dst_type, dst) && img::same_format_and_dimensions(state.src_type, src);
}

void clear_selection(transform_state& state) noexcept
{
    state.selection = {};
    state.dst_type = {};
    state.src_type = {};
    state.scratch.free();
}

// Stores a selection and reserves its scratch; a selection without a kernel, or without its scratch, is none.
bool store_selection(transform_state& state, const std::optional<transform_selection>& selection,
                     const img::img_type& dst, const img::img_type& src)
{
    if (!selection || (selection->transform == nullptr && selection->inplace_transform == nullptr)) {
        clear_selection(state);
        return false;
    }
    state.selection = *selection;
    state.dst_type = dst;
    state.src_type = src;
    ++state.counters.scratch_reservations;
    if (!state.scratch.reserve(selection->scratch_bytes)) {
        clear_selection(state);
        return false;
    }
    return true;
}

// Kernels lay temporaries of either image's size over scratch their row sizes from the destination: a source larger
// than the destination needs the scratch of both at the larger size. Polarized sources convert to half their size by
// design and size their scratch from the source themselves.
std::optional<transform_selection> select_transform(const img::img_type& dst, const img::img_type& src)
{
    auto selection = find_transform_row(dst, src);
    const bool same_size = dst.width == src.width && dst.height == src.height;
    if (!selection || same_size || img::img_descriptor_for_fourcc(src.fourcc).is_polarization)
        return selection;
    const int32_t width = std::max(dst.width, src.width);
    const int32_t height = std::max(dst.height, src.height);
    if (const auto covering = find_transform_row({dst.fourcc, width, height}, {src.fourcc, width, height}))
        selection->scratch_bytes = std::max(selection->scratch_bytes, covering->scratch_bytes);
    return selection;
}

// Raw bytes of plane 0, as much as both images hold, for a pair the pipeline cannot convert.
void copy_raw_bytes(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    const int32_t bytes = std::min(dst.data_size, src.data_size);
    if (bytes > 0)
        std::memmove(dst.planes[0].data, src.planes[0].data, static_cast<size_t>(bytes));
}

void copy_without_transform(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    if (dst.fourcc == src.fourcc && img::bits_per_pixel(dst.fourcc) > 0)
        img::copy_image_if_same_format(dst, src);
    else
        copy_raw_bytes(dst, src);
}

} // namespace

void apply_transform_options(transform_state& state, const transform_options& options)
{
    set_active_threads(state.pool, options.thread_count);
    const uint32_t features = options.cpu_features != 0 ? options.cpu_features : get_cpu_features();
    if (features == state.cpu_features && state.backends != nullptr)
        return;
    state.cpu_features = features;
    state.backends = std::make_unique<backend_list>(collect_backend_tables(features));
    ++state.counters.backend_builds;
}

transform_kernel find_transform(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_options& options)
{
    const auto dst_type = img::img_type_of(dst);
    const auto src_type = img::img_type_of(src);
    if (state.selection.transform == nullptr || !is_cached(state, dst_type, src_type)) {
        ++state.counters.table_lookups;
        if (!store_selection(state, select_transform(dst_type, src_type), dst_type, src_type))
            return nullptr;
    }
    apply_transform_options(state, options);
    return state.selection.transform;
}

inplace_transform_kernel find_inplace_transform(transform_state& state, const img::img_descriptor& image,
                                                const transform_options& options)
{
    const auto type = img::img_type_of(image);
    if (state.selection.inplace_transform == nullptr || !is_cached(state, type, type)) {
        ++state.counters.table_lookups;
        if (!store_selection(state, find_inplace_row(type), type, type))
            return nullptr;
    }
    apply_transform_options(state, options);
    return state.selection.inplace_transform;
}

bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_options& options)
{
    transform_pipe_params params;
    params.options = options;
    params.copy_if_no_transform = false;
    tonemapping_result result;
    return transform_pipe(state, dst, src, params, result);
}

bool transform_pipe(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                    const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"img_pipe::transform_pipe"};
    if (!is_image(dst) || !is_image(src))
        return false;
    const auto kernel = find_transform(state, dst, src, params.options);
    state.step_failed = false;
    if (kernel != nullptr)
        kernel(state, dst, src, params, result);
    else if (params.copy_if_no_transform)
        copy_without_transform(dst, src);
    state.scratch.reset();
    return kernel != nullptr && !state.step_failed;
}

bool transform_pipe(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                    tonemapping_result& result)
{
    profile_scope scope{"img_pipe::transform_pipe"};
    if (!is_image(image))
        return false;
    const auto kernel = find_inplace_transform(state, image, params.options);
    state.step_failed = false;
    if (kernel != nullptr)
        kernel(state, image, params, result);
    state.scratch.reset();
    return kernel != nullptr && !state.step_failed;
}

} // namespace img_pipe
