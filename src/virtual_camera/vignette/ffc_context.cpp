/*
 * Allocates float planes and builds the correction context, which prepares per-row data for the
 * fast kernels once, so that correcting a frame only reads it.
 */
#include "virtual_camera/vignette/ffc_context.h"

#include "virtual_camera/vignette/ffc_rows.h"

#include <algorithm>

namespace img_filter::filter::ffc {

bool float_plane::present() const noexcept
{
    return image.fourcc != 0 && image.width != 0 && image.height != 0 && image.planes[0].data != nullptr &&
           image.planes[0].pitch != 0;
}

float_plane make_float_plane(int32_t width, int32_t height, uint32_t fourcc)
{
    const img::img_type type{fourcc, std::max(width, 0), std::max(height, 0)};
    float_plane plane;
    plane.storage.resize(static_cast<std::size_t>(type.size) / sizeof(float));
    // The descriptor points into the vector's heap buffer, which a move hands over intact, so
    // returning or moving the plane keeps it valid.
    plane.image = img::allocate_image(type, reinterpret_cast<uint8_t*>(plane.storage.data()));
    return plane;
}

ffc_context::ffc_context(float_plane gain, float_plane dark) : gain_(std::move(gain)), dark_(std::move(dark))
{
    const auto& plane = gain_.image;
    // With a dark level the kernels are not used, so the doubled plane and the row flags stay
    // empty and row_needs_rule must not be called.
    if (has_dark() || plane.planes[0].data == nullptr)
        return;
    doubled_ = make_float_plane(plane.width, plane.height);
    rows_needing_rule_.resize(static_cast<std::size_t>(std::max(plane.height, 0)));
    for (int32_t y = 0; y < plane.height; ++y) {
        const float* from = float_row(plane, y);
        float* to = float_row(doubled_.image, y);
        std::transform(from, from + plane.width, to, doubled_gain);
        // One gain that cannot be doubled exactly, such as 10 million (255 times it exceeds 2^31),
        // sends its whole row to the rule.
        rows_needing_rule_[static_cast<std::size_t>(y)] = !std::all_of(from, from + plane.width, doubles_exactly);
    }
}

} // namespace img_filter::filter::ffc
