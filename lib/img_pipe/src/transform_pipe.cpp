#include "img_pipe/transform_pipe.h"

#include "img_pipe/backend_dispatch.h"
#include "img_pipe/cpu_features.h"
#include "img_pipe/profile_scope.h"
#include "raw_byte_copy.h"

#include <img/fourcc.h>
#include <img/image_copy.h>
#include <img/layout_rules.h>
#include <img/pixel_format_info.h>
#include <pixel_convert/stripe_flags.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace img_pipe {
namespace {

// The bytes a descriptor's 32-bit sizes and offsets can hold.
constexpr int64_t max_image_bytes = std::numeric_limits<int32_t>::max();

// Every plane's rows at least one line apart, in either direction.
bool has_line_pitches(const img::img_descriptor& image, const img::pixel_format_info& info) noexcept
{
    if (info.plane_count < 2)
        return std::abs(int64_t{image.planes[0].pitch}) >= img::layout::line_bytes(info, image.width);
    for (int i = 0; i < std::min(info.plane_count, img::max_plane_count); ++i) {
        if (std::abs(int64_t{image.planes[i].pitch}) < img::layout::plane_row_bytes(info.planes[i], image.width))
            return false;
    }
    return true;
}

// The size by the layout fits 32 bits; the line is bounded before the product, so nothing on the way overflows.
bool has_addressable_size(const img::img_descriptor& image, const img::pixel_format_info& info) noexcept
{
    const int64_t line = img::layout::line_bytes(info, image.width);
    return line <= max_image_bytes / image.height &&
           img::layout::image_bytes(image.fourcc, image.width, image.height) <= max_image_bytes;
}

// Bytes from a plane's first row to the end of its last: every row but the last a pitch, the last one line.
int64_t rows_span(int64_t rows, int32_t pitch, int64_t line) noexcept
{
    return rows > 0 ? (rows - 1) * std::abs(int64_t{pitch}) + line : 0;
}

// The data size covers every row the descriptor describes, plane by plane, tight or padded, in either direction:
// a copy bounded by the data size then copies the same rows as one that walks the pitches.
bool has_data_size_for_rows(const img::img_descriptor& image, const img::pixel_format_info& info) noexcept
{
    const int32_t data_size = image.data_size;
    if (info.plane_count < 2)
        return data_size >= rows_span(image.height, image.planes[0].pitch, img::layout::line_bytes(info, image.width));
    int64_t bytes = 0;
    for (int i = 0; i < std::min(info.plane_count, img::max_plane_count); ++i) {
        const auto& plane = info.planes[i];
        bytes += rows_span(image.height / plane.vertical_divisor, image.planes[i].pitch,
                           img::layout::plane_row_bytes(plane, image.width));
    }
    return data_size >= bytes;
}

// A descriptor names an image when it has a format, a width and a height, and pixel memory in every plane its
// format has; a format the library knows also needs a size that fits, rows at least one line apart (a negative
// pitch runs bottom-up) and a data size that holds them. A format it does not know is bounded by its data size
// alone.
bool is_image(const img::img_descriptor& image) noexcept
{
    if (image.fourcc == 0 || image.width <= 0 || image.height <= 0)
        return false;
    const auto info = img::img_descriptor_for_fourcc(image.fourcc);
    const int planes = std::max(1, info.plane_count);
    for (int i = 0; i < std::min(planes, img::max_plane_count); ++i) {
        if (image.planes[i].data == nullptr)
            return false;
    }
    if (info.bits_per_pixel <= 0)
        return true;
    return has_addressable_size(image, info) && has_line_pitches(image, info) && has_data_size_for_rows(image, info);
}

// No pair resizes: a destination has the source's dimensions, except the half-size products of a polarized
// source's 2x2 cells (its raw layouts keep the source's dimensions).
bool has_pair_dimensions(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    const bool raw = dst.fourcc == img::make_fourcc("RAW1") || dst.fourcc == img::make_fourcc("RAW2");
    if (img::img_descriptor_for_fourcc(src.fourcc).is_polarization && !raw)
        return dst.width == src.width / 2 && dst.height == src.height / 2;
    return dst.width == src.width && dst.height == src.height;
}

// A feature set that selects no backend leaves nothing to convert with.
bool has_backends(const transform_state& state) noexcept
{
    return state.backends != nullptr && !state.backends->empty();
}

// Flags 0 and 1 mark a stripe with rows beyond it; the caller's image is whole, and its kernels must not read
// past its first and last rows.
img::img_descriptor as_whole_image(img::img_descriptor image) noexcept
{
    image.flags &= ~(pixel_convert::rows_above_flag | pixel_convert::rows_below_flag);
    return image;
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

// What became of a selection: stored, none for the pair, or refused its scratch.
enum class selection_outcome { stored, no_transform, scratch_refused };

// Stores a selection and reserves its scratch; a selection without a kernel is none, and one refused its scratch is
// dropped.
selection_outcome store_selection(transform_state& state, const std::optional<transform_selection>& selection,
                                  const img::img_type& dst, const img::img_type& src)
{
    if (!selection || (selection->transform == nullptr && selection->inplace_transform == nullptr)) {
        clear_selection(state);
        return selection_outcome::no_transform;
    }
    state.selection = *selection;
    state.dst_type = dst;
    state.src_type = src;
    ++state.counters.scratch_reservations;
    if (!state.scratch.reserve(selection->scratch_bytes)) {
        clear_selection(state);
        return selection_outcome::scratch_refused;
    }
    return selection_outcome::stored;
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

// The cached kernel for the pair, selecting on a change of types, and what became of the selection.
struct transform_lookup
{
    transform_kernel kernel = nullptr;
    selection_outcome outcome = selection_outcome::stored;
};

transform_lookup lookup_transform(transform_state& state, const img::img_descriptor& dst,
                                  const img::img_descriptor& src, const transform_options& options)
{
    const auto dst_type = img::img_type_of(dst);
    const auto src_type = img::img_type_of(src);
    if (state.selection.transform == nullptr || !is_cached(state, dst_type, src_type)) {
        ++state.counters.table_lookups;
        const auto outcome = store_selection(state, select_transform(dst_type, src_type), dst_type, src_type);
        if (outcome != selection_outcome::stored)
            return {nullptr, outcome};
    }
    apply_transform_options(state, options);
    return {state.selection.transform};
}

void copy_without_transform(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    if (dst.fourcc == src.fourcc && img::bits_per_pixel(dst.fourcc) > 0)
        img::copy_image_if_same_format(dst, src);
    else
        impl::copy_raw_bytes(dst, src);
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
    return lookup_transform(state, dst, src, options).kernel;
}

inplace_transform_kernel find_inplace_transform(transform_state& state, const img::img_descriptor& image,
                                                const transform_options& options)
{
    const auto type = img::img_type_of(image);
    if (state.selection.inplace_transform == nullptr || !is_cached(state, type, type)) {
        ++state.counters.table_lookups;
        if (store_selection(state, find_inplace_row(type), type, type) != selection_outcome::stored)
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
    const auto whole_dst = as_whole_image(dst);
    const auto whole_src = as_whole_image(src);
    const auto [kernel, outcome] = lookup_transform(state, whole_dst, whole_src, params.options);
    bool wrote = false;
    if (kernel != nullptr)
        wrote = has_backends(state) && has_pair_dimensions(whole_dst, whole_src) &&
                kernel(state, whole_dst, whole_src, with_nan_as_neutral(params), result);
    else if (params.copy_if_no_transform && outcome == selection_outcome::no_transform)
        copy_without_transform(whole_dst, whole_src);
    state.scratch.reset();
    return wrote;
}

bool transform_pipe(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                    tonemapping_result& result)
{
    profile_scope scope{"img_pipe::transform_pipe"};
    if (!is_image(image))
        return false;
    const auto whole = as_whole_image(image);
    const auto kernel = find_inplace_transform(state, whole, params.options);
    const bool wrote =
        kernel != nullptr && has_backends(state) && kernel(state, whole, with_nan_as_neutral(params), result);
    state.scratch.reset();
    return wrote;
}

} // namespace img_pipe
