/*
 * Collects the NEON kernels, finders, resolvers and conversion tables into one backend table that
 * callers fetch through a single function. A resolver picks a kernel for a pair of image types,
 * while a getter hands over a list of supported pairs. In raw_whitebalance.cpp,
 * whitebalance_kernel_for queries this table first and turns to the portable one when it finds
 * nothing.
 */
#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_registry.h"
#include "pixel_convert/neon/neon_demosaic.h"
#include "pixel_convert/neon/neon_tables.h"
#include "pixel_convert/neon/raw_conversions.h"

namespace pixel_convert::neon {

// Unpacking of 10/12-bit formats to 16 and to 8 bit.
const std::array<dynamic_resolver, 2> neon_dynamic_resolvers = {neon_unpack_to_16bit_resolver,
                                                                neon_unpack_to_8bit_resolver};

// 16-bit and 10/12-bit to 8 bit with white-balance gains.
const std::array<param_resolver, 2> neon_param_resolvers = {neon_wb_from_16bit_resolver, neon_wb_unpack_resolver};

// In search order.
const std::array<table_getter, 21> neon_table_getters = {
    neon_table_mono8_to_bgr,
    neon_table_mono16_to_bgr,
    neon_table_yu8p_to_bayer8,
    neon_table_yu8p_to_i420,
    neon_table_yu8p_to_bgr,
    neon_table_yu8p_yuy2,
    neon_table_yuy2_to_i420,
    neon_table_yuv422_to_mono8,
    neon_table_yuv422_to_bgr,
    neon_table_i420_to_bgr,
    neon_table_yuv411_yu8p,
    neon_table_yuv411_to_i420,
    neon_table_yuv411_to_mono8,
    neon_table_yuv411_to_bgr,
    neon_table_yugp_to_bgr,
    neon_table_16bit_to_8bit,
    neon_table_8bit_to_16bit,
    neon_table_rgb64_to_bgr,
    neon_table_to_mono8,
    neon_table_rgb64_to_mono16,
    neon_table_rgb64_to_bayer16,
};

conversion_backend_table get_neon_backend_table()
{
    // Built once; concurrent first callers wait for it. Slots without a NEON kernel stay null, so
    // the portable backend serves them.
    static const conversion_backend_table table = [] {
        // A slot not assigned below takes its value from the struct's own member initialiser, so a
        // new slot needs a null default there.
        conversion_backend_table t;
        t.cpu_mask = neon_cpu_mask;
        t.find_by_matrix = neon_find_by_matrix;
        t.find_by_edge = neon_find_by_edge;
        t.find_sharpness_denoise = neon_find_sharpness_denoise;
        t.find_tonemapping = neon_find_tonemapping;
        // A null result for an image is a valid answer here: whitebalance_kernel_for then asks the
        // next backend.
        t.find_whitebalance = neon_find_whitebalance;
        t.find_brightness_contrast = neon_find_brightness_contrast;
        t.find_saturation_hue = neon_find_saturation_hue;
        t.apply_2x2_smooth_y8 = neon_smooth_2x2_y8;
        t.find_pwl_fccfloat_to_fcc8 = neon_find_pwl_fccfloat_to_fcc8;
        t.dynamic_resolvers = neon_dynamic_resolvers;
        // Both resolvers return null to decline, for instance for a destination less than 32
        // pixels wide with a 16-bit source.
        t.param_resolvers = neon_param_resolvers;
        t.table_getters = neon_table_getters;
        return t;
    }();
    return table;
}

} // namespace pixel_convert::neon
