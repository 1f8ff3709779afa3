#pragma once

#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace img_filter::filter::ffc {

// An owned plane of one 32-bit float per pixel.
struct float_plane
{
    std::vector<float> storage;
    img::img_descriptor image; // points into storage

    float_plane() = default;
    float_plane(float_plane&&) noexcept = default;
    float_plane& operator=(float_plane&&) noexcept = default;
    // A copy would keep pointing at the original's storage.
    float_plane(const float_plane&) = delete;
    float_plane& operator=(const float_plane&) = delete;

    // Counts only when every field that addresses the pixels is set.
    bool present() const noexcept;
};

// Allocates a plane of width x height, rows packed; the values are zero.
float_plane make_float_plane(int32_t width, int32_t height, uint32_t fourcc = img::make_fourcc("RAWf"));

// Row y of a plane of one 32-bit float per pixel; a descriptor is a view, so its pixels stay writable.
inline float* float_row(const img::img_descriptor& plane, int32_t y) noexcept
{
    return reinterpret_cast<float*>(plane.planes[0].data + static_cast<std::ptrdiff_t>(y) * plane.planes[0].pitch);
}

// A plane can correct the image: reading past a smaller plane would read foreign memory.
inline bool covers(const img::img_descriptor& plane, const img::img_descriptor& image) noexcept
{
    return plane.planes[0].data != nullptr && plane.width >= image.width && plane.height >= image.height;
}

// Per-pixel gain and optional dark level of the flat-field correction; never changed after it is built. Without a
// dark level it also holds the gain in the form the row kernels take (see doubled_gain).
class ffc_context
{
public:
    ffc_context(float_plane gain, float_plane dark);

    const img::img_descriptor& gain() const noexcept { return gain_.image; }
    const img::img_descriptor& dark() const noexcept { return dark_.image; }
    bool has_dark() const noexcept { return dark_.present(); }

    // The gain as the row kernels take it (doubled); empty with a dark level.
    const img::img_descriptor& kernel_gain() const noexcept { return doubled_.image; }
    // Whether row y holds a gain the doubled form cannot keep: that row is corrected by the rule itself.
    bool row_needs_rule(int32_t y) const noexcept { return rows_needing_rule_[static_cast<std::size_t>(y)]; }

private:
    float_plane gain_;
    float_plane dark_;
    float_plane doubled_;
    std::vector<bool> rows_needing_rule_;
};

using ffc_context_ptr = std::shared_ptr<const ffc_context>;

} // namespace img_filter::filter::ffc
