#pragma once

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <cstdint>

namespace pixel_convert {

// Bytes the pixel fix needs: its record of 2196 words followed by the level map.
int64_t pixelfix_scratch_size(const img::img_type& image) noexcept;

// Bytes of the two line buffers of tone mapping; mono images are mapped through a table and need none.
int64_t tonemap_row_scratch_size(const img::img_type& image) noexcept;
int64_t tonemap_line_buffer_size(const img::img_descriptor& image) noexcept;

// Entries of the two rows of chroma sums that the matrix demosaic to "I420" of any backend keeps for a width.
int64_t i420_chroma_sum_count(int32_t width) noexcept;

} // namespace pixel_convert
