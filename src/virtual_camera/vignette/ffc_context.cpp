#include "virtual_camera/vignette/ffc_context.h"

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
    plane.image = img::allocate_image(type, reinterpret_cast<uint8_t*>(plane.storage.data()));
    return plane;
}

} // namespace img_filter::filter::ffc
