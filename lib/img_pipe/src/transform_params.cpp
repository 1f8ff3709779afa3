#include "img_pipe/transform_params.h"

#include <algorithm>

namespace img_pipe {

whitebalance_params make_whitebalance_params(const transform_pipe_params& params) noexcept
{
    whitebalance_params wb;
    if (!params.wb_enable)
        return wb;
    wb.enable = true;
    for (int i = 0; i < 4; ++i)
        wb.gains[i] = std::clamp(params.wb_gains[i], 0.f, img_filter::transform::max_whitebalance_gain);
    return wb;
}

} // namespace img_pipe
