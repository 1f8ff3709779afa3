#pragma once

#include "pixel_convert/tonemap.h"
#include "pixel_convert/transform_params.h"

#include <cstddef>
#include <cstdint>

namespace pixel_convert {

using tonemap_kernel = void (*)(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                                uint8_t* scratch, size_t scratch_bytes) noexcept;

// A tone-mapping kernel in the adjustment-slot form: the record's factors, curve and scratch block. Without
// factors or a curve nothing happens.
template <tonemap_kernel Kernel>
void tonemap_slot(img::img_descriptor image, const adjustment_params& p)
{
    if (p.tonemap_factors == nullptr || p.curve == nullptr)
        return;
    Kernel(image, *p.tonemap_factors, *p.curve, p.scratch.data, p.scratch.size);
}

} // namespace pixel_convert
