#include "virtual_camera/vignette/ffc_rows.h"

#include <img/pixel_value_conversion.h>
#include <img/row_clones.h>

namespace img_filter::filter::ffc {

IMG_FLOAT_ROW_CLONES void correct_row_mono(const uint8_t* __restrict in, uint8_t* __restrict out,
                                     const float* __restrict gain, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = round_to_u8(static_cast<float>(in[x]) * gain[x]);
}

IMG_FLOAT_ROW_CLONES void correct_row_bgr(const uint8_t* __restrict in, uint8_t* __restrict out,
                                    const float* __restrict gain, int32_t width) noexcept
{
    // Groups of four pixels: twelve channels whose gains follow a fixed pattern the compiler turns into shuffles.
    constexpr int group = 4;
    int32_t x = 0;
    for (; x + group <= width; x += group) {
        const float* g = gain + x;
        const uint8_t* from = in + static_cast<std::ptrdiff_t>(x) * 3;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(x) * 3;
        for (int c = 0; c < 3 * group; ++c)
            to[c] = round_to_u8(static_cast<float>(from[c]) * g[c / 3]);
    }
    for (; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = round_to_u8(static_cast<float>(in[3 * x + c]) * gain[x]);
}

} // namespace img_filter::filter::ffc
