/*
 * Searches a conversion table for the first row that fits a fourcc pair and an image size. Both
 * public lookups share one template, so rows with and without parameters follow the same rules.
 */
#include "pixel_convert/conversion_entry.h"

namespace pixel_convert {
namespace {

template <typename Row>
bool row_matches(const Row& row, uint32_t dst_fourcc, const img::img_type& src) noexcept
{
    // The minimum matters beside the multiple: a width of 0 passes 0 % 2 == 0 and is stopped only
    // by min_width. Multiples must not be 0, and a row without a function never matches.
    return row.src == src.fourcc && row.dst == dst_fourcc && src.width >= row.min_width &&
           src.height >= row.min_height && src.width % row.width_multiple == 0 &&
           src.height % row.height_multiple == 0 && row.fn != nullptr;
}

template <typename Row>
const Row* find_row(const Row* rows, size_t count, const img::img_type& dst, const img::img_type& src) noexcept
{
    // Conversions do not scale, so unequal sizes match nothing.
    if (dst.width != src.width || dst.height != src.height)
        return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (row_matches(rows[i], dst.fourcc, src))
            return &rows[i];
    }
    return nullptr;
}

} // namespace

bool conversion_entry_matches(const conversion_entry& row, uint32_t dst_fourcc, const img::img_type& src) noexcept
{
    return row_matches(row, dst_fourcc, src);
}

const conversion_entry* find_conversion_entry(const conversion_entry* rows, size_t count, const img::img_type& dst,
                                              const img::img_type& src) noexcept
{
    return find_row(rows, count, dst, src);
}

const param_conversion_entry* find_conversion_entry(const param_conversion_entry* rows, size_t count,
                                                    const img::img_type& dst, const img::img_type& src) noexcept
{
    return find_row(rows, count, dst, src);
}

} // namespace pixel_convert
