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

// YUV sources and targets.
conversion_table neon_table_yu8p_to_bayer8();   // 8-bit Bayer <- "YU8p"
conversion_table neon_table_yu8p_to_i420();     // "I420" <- "YU8p"
conversion_table neon_table_yu8p_to_bgr();      // "BGR4", "BGR3" <- "YU8p"
conversion_table neon_table_yu8p_yuy2();        // "YU8p" <-> "YUY2"
conversion_table neon_table_yuy2_to_i420();     // "I420" <- "YUY2"
conversion_table neon_table_yuv422_to_mono8();  // "Y800" <- "YUY2", "UYVY"
conversion_table neon_table_yuv422_to_bgr();    // "BGR4", "BGR3" <- "UYVY", "YUY2"
conversion_table neon_table_i420_to_bgr();      // "BGR4", "BGR3" <- "I420"
conversion_table neon_table_yuv411_yu8p();      // "YU8p" <-> "Y411", "Y412"
conversion_table neon_table_yuv411_to_i420();   // "I420" <- "Y412", "Y411"
conversion_table neon_table_yuv411_to_mono8();  // "Y800" <- "Y411", "Y412"
conversion_table neon_table_yuv411_to_bgr();    // "BGR4", "BGR3" <- "Y411", "Y412"
conversion_table neon_table_yugp_to_bgr();      // "RGB6", "BGR4", "BGR3" <- "YUGp"

// Eight pixels from x of one row; the inner steps of the mono kernels.
void neon_rgb64_to_mono16_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_bgr24_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_bgra32_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;
void neon_rgb64_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept;

// Sixteen pixels from x of the Y, U and V rows of a "YU8p" image as four groups of a "Y411" or "Y412" row.
void neon_yu8p_to_y411_block(int32_t x, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst) noexcept;
void neon_yu8p_to_y412_block(int32_t x, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst) noexcept;

} // namespace pixel_convert::neon
