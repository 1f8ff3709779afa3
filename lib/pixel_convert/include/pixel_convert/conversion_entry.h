#pragma once

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace img_filter::transform {
struct transform_params;
}

namespace pixel_convert {

// A conversion writes dst's planes from src; both descriptors are copies, so a stripe can be passed as one.
using conversion_fn = void (*)(img::img_descriptor dst, img::img_descriptor src);
using param_conversion_fn = void (*)(img::img_descriptor dst, img::img_descriptor src,
                                     const img_filter::transform::transform_params& params);
// A demosaic (by matrix or by edge) returns false when it could not run for want of scratch memory; it has then
// written nothing.
using demosaic_fn = bool (*)(img::img_descriptor dst, img::img_descriptor src,
                             const img_filter::transform::transform_params& params);

// One row of a conversion table. The row guarantees its kernel the minimum size and the multiples.
struct conversion_entry
{
    uint32_t dst = 0;
    uint32_t src = 0;
    int32_t min_width = 1;
    int32_t min_height = 1;
    int32_t width_multiple = 1;  // never 0
    int32_t height_multiple = 1; // never 0
    conversion_fn fn = nullptr;
};

// The by-matrix and by-edge tables carry kernels that take the parameter record.
struct param_conversion_entry
{
    uint32_t dst = 0;
    uint32_t src = 0;
    int32_t min_width = 1;
    int32_t min_height = 1;
    int32_t width_multiple = 1;
    int32_t height_multiple = 1;
    demosaic_fn fn = nullptr;
};

using conversion_table = std::span<const conversion_entry>;
using param_conversion_table = std::span<const param_conversion_entry>;
using table_getter = conversion_table (*)();

} // namespace pixel_convert

namespace pixel_convert {

// Whether a row serves (dst fourcc, src type); the caller has already checked that both sizes are equal.
bool conversion_entry_matches(const conversion_entry& row, uint32_t dst_fourcc, const img::img_type& src) noexcept;

// The first row of the table for the pair, or null; images of different sizes never match a table row.
const conversion_entry* find_conversion_entry(const conversion_entry* rows, size_t count, const img::img_type& dst,
                                              const img::img_type& src) noexcept;
const param_conversion_entry* find_conversion_entry(const param_conversion_entry* rows, size_t count,
                                                    const img::img_type& dst, const img::img_type& src) noexcept;

} // namespace pixel_convert
