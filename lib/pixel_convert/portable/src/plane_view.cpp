/*
 * Describes one plane of a planar image as an image of its own that shares the original pixel
 * memory, or gives an empty descriptor if the plane does not exist.
 */
#include "pixel_convert/portable/plane_view.h"

namespace pixel_convert {

img::img_descriptor get_plane_as_image(img::img_descriptor image, int32_t plane) noexcept
{
    const img::pixel_format_info info = img::img_descriptor_for_fourcc(image.fourcc);
    if (plane < 0 || plane >= info.plane_count || plane >= img::max_plane_count)
        return {};
    const img::plane_info& entry = info.planes[plane];
    // Must come before the divisions below, which a zero divisor would break.
    if (entry.horizontal_divisor <= 0 || entry.vertical_divisor <= 0)
        return {};

    img::img_descriptor view{};
    view.fourcc = entry.fourcc;
    view.width = image.width / entry.horizontal_divisor;
    view.height = image.height / entry.vertical_divisor;
    view.flags = image.flags;
    view.plane_count = 0;
    view.planes[0] = image.planes[plane];
    view.data_size = static_cast<int32_t>(int64_t{view.height} * view.planes[0].pitch);
    return view;
}

} // namespace pixel_convert
