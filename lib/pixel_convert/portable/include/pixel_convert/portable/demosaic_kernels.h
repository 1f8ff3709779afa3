#pragma once

#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>

#include <cstdint>

// Bayer demosaicing of the by-edge and by-matrix slots. A descriptor's flag bit 0 says rows exist above it,
// bit 1 that rows exist below it (a stripe of a larger image); without them the borders mirror by two rows.
namespace pixel_convert::portable {

inline constexpr uint32_t rows_above_flag = 1u << 0;
inline constexpr uint32_t rows_below_flag = 1u << 1;

// 8-bit Bayer to "BGR3" / "BGR4" by gradient-tested green, optional green smoothing and colour matrix.
void edge_demosaic_to_bgr3(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
void edge_demosaic_to_bgr4(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;

// Bayer to colour or luma/chroma by weighted sums of the 5 x 5 neighbourhood.
void matrix_demosaic_u16(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
void matrix_demosaic_u8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
// Writes nothing when its two accumulator rows cannot be had.
void matrix_demosaic_u8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                const transform_params& params) noexcept;

inline void copy_byte_in_row(uint8_t* row, int from, int to) noexcept
{
    row[to] = row[from];
}

// The Bayer phase of a row (0 blue-green, 1 green-blue, 2 green-red, 3 red-green) from the FourCC's and the
// row's parity: odd rows have the partner phase.
int bayer_row_phase(uint32_t fourcc, int32_t y) noexcept;

} // namespace pixel_convert::portable
