/*
 * Presents YV12 images as I420 by editing a copy of the descriptor; other formats pass through
 * unchanged.
 */
#include "img_pipe/yv12_view.h"

#include <img/fourcc.h>

#include <utility>

namespace img_pipe {

img::img_descriptor as_i420_view(const img::img_descriptor& image) noexcept
{
    if (image.fourcc != img::make_fourcc("YV12"))
        return image;
    auto view = image;
    view.fourcc = img::make_fourcc("I420");
    // YV12 keeps V in plane 1 and U in plane 2, I420 the reverse.
    std::swap(view.planes[1], view.planes[2]);
    return view;
}

} // namespace img_pipe
