#pragma once

#include <pixel_convert/conversion_entry.h>

#include <cstdint>

// The NEON backend's conversion tables built so far. Each getter lives beside the kernels it names.
namespace pixel_convert::neon {

conversion_table neon_table_rgb64_to_bgr();     // "BGR3", "BGR4" <- "RGB6"
conversion_table neon_table_to_mono8();         // "Y800" <- "BGR3", "BGR4", "RGB6"
conversion_table neon_table_rgb64_to_mono16();  // "Y16 " <- "RGB6"
conversion_table neon_table_rgb64_to_bayer16(); // 16-bit Bayer <- "RGB6"
conversion_table neon_table_mono8_to_bgr();     // "BGR3", "BGR4", "RGB6" <- "Y800"
conversion_table neon_table_mono16_to_bgr();    // "BGR3", "BGR4", "RGB6" <- "Y16 "
conversion_table neon_table_16bit_to_8bit();    // 8-bit <- 16-bit Bayer, mono and raw
conversion_table neon_table_8bit_to_16bit();    // 16-bit <- 8-bit Bayer, mono and raw

// Eight pixels from x of one row; the inner steps of the mono kernels.
void neon_rgb64_to_mono16_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_bgr24_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_bgra32_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_rgb64_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;

} // namespace pixel_convert::neon
