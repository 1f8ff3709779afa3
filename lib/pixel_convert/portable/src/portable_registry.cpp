/*
 * Gathers the portable conversions into one backend table, through which callers reach them. Fixed
 * operations are set as single function pointers. Format conversions are offered through three
 * lists: getters for constant tables, resolvers that pick a function from the image types, and
 * resolvers for conversions with parameters. The table is filled on the first call to
 * get_portable_backend_table, and later calls hand out the same contents.
 */
#include <pixel_convert/pixelfix.h>
#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/portable/polarization_conversions.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {

// Unpacking to 16 and to 8 bit and the half-size polarization split; a null entry is a resolver not built yet.
const std::array<dynamic_resolver, 3> portable_dynamic_resolvers = {unpack_to_16bit_resolver, unpack_to_8bit_resolver,
                                                                   pol_half_size_resolver};

// PWL to float Bayer with parameters and PWL to 8-bit Bayer through the white-balance tables.
const std::array<param_resolver, 2> portable_param_resolvers = {pwl_to_float_with_gains_resolver,
                                                                 pwl_to_rggb_resolver};

// The length is written out and must follow the list: one getter too many does not compile, but
// one too few leaves a null pointer at the end.
const std::array<table_getter, 36> portable_table_getters = {
    portable_rgb64_to_bgr_table,
    portable_rgb64_to_bayer16_table,
    portable_rgb64_to_bayer10_table,
    portable_rgb64_to_bayer12_table,
    portable_rgb64_to_bayer10_packed_table,
    portable_rgb64_to_bayer12_packed_table,
    portable_bgr_to_bayer8_table,
    portable_bgr_to_bayer_deep_table,
    portable_to_mono8_table,
    portable_bgr_to_mono_deep_table,
    portable_bgr_to_yuv_packed_table,
    portable_bgr_to_bgr_table,
    portable_mono16_to_mono12_packed_table,
    portable_mono16_to_mono10_packed_table,
    portable_yuv8p_to_bayer8_table,
    portable_yuv8p_to_i420_table,
    portable_yuv8p_to_bgr_table,
    portable_yuv8p_to_mono8_table,
    portable_yuy2_yuv8p_table,
    portable_yuy2_to_i420_table,
    portable_yuv422_to_bgr_table,
    portable_yuv422_to_mono8_table,
    portable_i420_to_bgr_table,
    portable_i420_mono8_table,
    portable_yuv411_to_i420_table,
    portable_yuv411_to_bgr_table,
    portable_yuv411_to_mono8_table,
    portable_yuv411_yuv8p_table,
    portable_yuv16p_to_bgr_table,
    portable_mono8_to_bgr_table,
    portable_mono16_to_bgr_table,
    portable_hsv_to_bgr_table,
    portable_pwl_to_float_table,
    portable_depth_8_to_16_table,
    portable_depth_16_to_8_table,
    portable_rgb64_to_mono16_table,
};

// The table is returned by value, so a caller that changes a member of its copy does not change
// the shared one.
conversion_backend_table get_portable_backend_table()
{
    // The scalar part never changes; the lists are set once, and concurrent first callers wait for it.
    static const conversion_backend_table table = [] {
        // A function added to the table type has to be assigned below as well, or callers of this
        // backend will not get it.
        conversion_backend_table t;
        t.cpu_mask = portable_cpu_mask;
        t.find_by_matrix = portable_find_by_matrix;
        t.find_by_edge = portable_find_by_edge;
        t.find_sharpness_denoise = portable_find_sharpness_denoise;
        t.find_tonemapping = portable_find_tonemapping;
        t.find_whitebalance = portable_find_whitebalance;
        t.find_brightness_contrast = portable_find_brightness_contrast;
        t.find_saturation_hue = portable_find_saturation_hue;
        t.apply_k418_pixelfix = apply_k418_pixelfix;
        t.apply_2x2_smooth_y8 = apply_2x2_smooth_y8;
        t.find_pwl_fccfloat_to_fcc8 = portable_find_pwl_fccfloat_to_fcc8;
        t.find_pol_fmt_to_visualization = portable_find_pol_fmt_to_visualization;
        t.find_pol_accu_adi_rgb = portable_find_pol_accu_adi_rgb;
        t.dynamic_resolvers = portable_dynamic_resolvers;
        t.param_resolvers = portable_param_resolvers;
        t.table_getters = portable_table_getters;
        return t;
    }();
    return table;
}

} // namespace pixel_convert::portable
