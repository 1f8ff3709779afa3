/*
 * Sizes working buffers from an image's format and dimensions, widening to 64 bits before
 * multiplying so that large images do not overflow.
 */
#include "pixel_convert/adjustment_scratch.h"

#include <img/fourcc.h>
#include <img/pixel_format_info.h>

namespace pixel_convert {

int64_t pixelfix_scratch_size(const img::img_type& image) noexcept
{
    constexpr int64_t record_words = 2196;
    // For 640 x 480 this is 61 * 161 = 9821 words, and the result (9821 + 2196) * 4 = 48068 bytes.
    const int64_t level_map_words = (int64_t{image.height} / 8 + 1) * (int64_t{image.width} / 4 + 1);
    return (level_map_words + record_words) * 4;
}

int64_t tonemap_row_scratch_size(const img::img_type& image) noexcept
{
    if (image.fourcc == img::make_fourcc("Y800") || image.fourcc == img::make_fourcc("Y16 "))
        return 0;
    // Bytes for two rows.
    return 2 * (int64_t{img::bits_per_pixel(image.fourcc)} * image.width / 8);
}

int64_t tonemap_line_buffer_size(const img::img_descriptor& image) noexcept
{
    return tonemap_row_scratch_size(img::img_type_of(image));
}

int64_t i420_chroma_sum_count(int32_t width) noexcept
{
    // A row holds a sum per column pair, and 16 to spare.
    return 2 * (int64_t{width} / 2 + 16);
}

} // namespace pixel_convert
