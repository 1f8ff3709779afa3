#pragma once

#include <pixel_convert/conversion_entry.h>

// The portable backend's conversion tables, in registry order. Each getter lives beside the kernels it names.
namespace pixel_convert::portable {

conversion_table portable_rgb64_to_bgr_table();              // "BGR3", "BGR4" <- "RGB6"
conversion_table portable_rgb64_to_bayer16_table();          // 16-bit Bayer <- "RGB6"
conversion_table portable_rgb64_to_bayer10_table();          // 10-bit Bayer in 16-bit words <- "RGB6"
conversion_table portable_rgb64_to_bayer12_table();          // 12-bit Bayer in 16-bit words <- "RGB6"
conversion_table portable_rgb64_to_bayer10_packed_table();   // packed 10-bit Bayer <- "RGB6"
conversion_table portable_rgb64_to_bayer12_packed_table();   // packed 12-bit Bayer <- "RGB6"
conversion_table portable_bgr_to_bayer8_table();             // 8-bit Bayer <- "BGR3", "BGR4"
conversion_table portable_bgr_to_bayer_deep_table();         // 10-, 12-, 16-bit Bayer <- "BGR3", "BGR4"
conversion_table portable_to_mono8_table();                  // "Y800" <- "BGR3", "BGR4", "RGB6"
conversion_table portable_bgr_to_mono_deep_table();          // 10-, 12-, 16-bit mono <- "BGR3", "BGR4"
conversion_table portable_bgr_to_yuv_packed_table();         // "YUY2", "UYVY", "Y412", "Y411" <- "BGR3", "BGR4"
conversion_table portable_bgr_to_bgr_table();                // between "BGR3", "BGR4", "RGB6"
conversion_table portable_mono16_to_mono12_packed_table();   // packed 12-bit mono <- "Y16 "
conversion_table portable_mono16_to_mono10_packed_table();   // packed 10-bit mono <- "Y16 "
conversion_table portable_yuv8p_to_bayer8_table();           // 8-bit Bayer <- "YU8p"
conversion_table portable_yuv8p_to_i420_table();             // "I420" <- "YU8p"
conversion_table portable_yuv8p_to_bgr_table();              // "BGR4", "BGR3" <- "YU8p"
conversion_table portable_yuv8p_to_mono8_table();            // "Y800" <- "YU8p"
conversion_table portable_yuy2_yuv8p_table();                // "YU8p" <-> "YUY2"
conversion_table portable_yuy2_to_i420_table();              // "I420" <- "YUY2"
conversion_table portable_yuv422_to_bgr_table();             // "BGR4", "BGR3" <- "YUY2", "UYVY"
conversion_table portable_yuv422_to_mono8_table();           // "Y800" <- "YUY2", "UYVY"
conversion_table portable_i420_to_bgr_table();               // "BGR4", "BGR3" <- "I420"
conversion_table portable_i420_mono8_table();                // "I420" <-> "Y800"
conversion_table portable_yuv411_to_i420_table();            // "I420" <- "Y412", "Y411"
conversion_table portable_yuv411_to_bgr_table();             // "BGR4", "BGR3" <- "Y411", "Y412"
conversion_table portable_yuv411_to_mono8_table();           // "Y800" <- "Y411", "Y412"
conversion_table portable_yuv411_yuv8p_table();              // "YU8p" <-> "Y412", "Y411"
conversion_table portable_yuv16p_to_bgr_table();             // "RGB6", "BGR4", "BGR3" <- "YUGp"
conversion_table portable_mono8_to_bgr_table();              // "BGR3", "BGR4", "RGB6" <- "Y800"
conversion_table portable_mono16_to_bgr_table();             // "BGR3", "BGR4", "RGB6" <- "Y16 "
conversion_table portable_hsv_to_bgr_table();                // "BGR4" <- "HSV4", "HSV3"
conversion_table portable_pwl_to_float_table();              // "RGf0" <- "PWL1", "PWL2", "PWL3"
conversion_table portable_depth_8_to_16_table();             // 8 -> 16 bit, same layout
conversion_table portable_depth_16_to_8_table();             // 16 -> 8 bit, same layout
conversion_table portable_rgb64_to_mono16_table();           // "Y16 " <- "RGB6"

} // namespace pixel_convert::portable
