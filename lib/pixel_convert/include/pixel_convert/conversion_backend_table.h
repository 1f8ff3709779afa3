#pragma once

#include "pixel_convert/conversion_entry.h"
#include "pixel_convert/transform_params.h"

#include <cstdint>
#include <span>

namespace pixel_convert {

using adjustment_fn = void (*)(img::img_descriptor image, const adjustment_params& params);
using adjustment_pair_fn = void (*)(img::img_descriptor dst, img::img_descriptor src,
                                    const adjustment_params& params);
using param_table_getter = param_conversion_table (*)();
using accumulate_fn = void (*)(img::img_descriptor dst, img::img_descriptor a, img::img_descriptor b,
                               img::img_descriptor c);

using param_pair_resolver = param_conversion_fn (*)(img::img_type dst, img::img_type src);
using demosaic_resolver = demosaic_fn (*)(img::img_type dst, img::img_type src);
using adjustment_pair_resolver = adjustment_pair_fn (*)(img::img_type dst, img::img_type src);
using adjustment_resolver = adjustment_fn (*)(img::img_type image);
using accumulate_resolver = accumulate_fn (*)(img::img_type dst);

// Conversions decided by code rather than by rows (unpacking, half-size splits).
using dynamic_resolver = conversion_fn (*)(const img::img_type& dst, const img::img_type& src);
using param_resolver = param_conversion_fn (*)(const img::img_type& dst, const img::img_type& src);

// One backend's functions. A null slot (or a null entry of a list) means the backend does not offer the
// operation, and the pipeline asks the next backend.
struct conversion_backend_table
{
    uint32_t cpu_mask = 0; // feature bits the backend needs
    demosaic_resolver find_by_matrix = nullptr;
    demosaic_resolver find_by_edge = nullptr;
    adjustment_pair_resolver find_sharpness_denoise = nullptr;
    adjustment_resolver find_tonemapping = nullptr;
    adjustment_resolver find_whitebalance = nullptr;
    adjustment_resolver find_brightness_contrast = nullptr;
    adjustment_resolver find_saturation_hue = nullptr;
    adjustment_fn apply_k418_pixelfix = nullptr;
    adjustment_fn apply_2x2_smooth_y8 = nullptr;
    param_pair_resolver find_pol_fmt_to_visualization = nullptr;
    accumulate_resolver find_pol_accu_adi_rgb = nullptr;
    param_pair_resolver find_pwl_fccfloat_to_fcc8 = nullptr;
    std::span<const dynamic_resolver> dynamic_resolvers;
    std::span<const param_resolver> param_resolvers;
    std::span<const table_getter> table_getters;
};

// The first conversion of one backend for the pair: its tables first, then its dynamic resolvers.
conversion_fn find_backend_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                      const img::img_type& src) noexcept;

// The first parameter conversion of one backend for the pair.
param_conversion_fn find_backend_param_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                                  const img::img_type& src) noexcept;

} // namespace pixel_convert
