/*
 * Builds a table of row kernels for each output depth at compile time, one kernel per entry of
 * unpack::layouts, and the two resolvers pass the table for their depth to select_unpack_kernel
 * along with the image types.
 */
#include "pixel_convert/neon/block_rows.h"
#include "pixel_convert/neon/raw_conversions.h"
#include "unpack_blocks.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/unpack_targets.h>

#include <tuple>
#include <utility>

// 10- and 12-bit samples of any packing to 16-bit words (the value at the top) or to bytes (its top 8 bits).
namespace pixel_convert::neon {
namespace {

using portable::convert_rows;
using unpack::block_pixels;

template <int32_t OutBits, typename Layout>
void unpack_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    // One block is 16 pixels: with mipi10 it takes 20 source bytes and yields 32 bytes at 16 bits
    // or 16 bytes at 8 bits.
    convert_row_by_blocks<block_pixels, Layout::bits_per_pixel, OutBits>(
        dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) {
            // to16 stores its own two registers, while to8 returns one that must be stored here.
            if constexpr (OutBits == 16)
                Layout::to16(in, out);
            else
                vst1q_u8(out, Layout::to8(in));
        });
}

template <int32_t OutBits, size_t... Kind>
constexpr kernels_by_packing<conversion_fn> kernels_of(std::index_sequence<Kind...>)
{
    // Kernel i comes from tuple element i, so reordering the layouts reorders both tables; index 1
    // is mipi10.
    return {&convert_rows<unpack_row<OutBits, std::tuple_element_t<Kind, unpack::layouts>>>...};
}

constexpr auto layout_kinds = std::make_index_sequence<std::tuple_size_v<unpack::layouts>>{};
constexpr kernels_by_packing<conversion_fn> to_16_kernels = kernels_of<16>(layout_kinds);
constexpr kernels_by_packing<conversion_fn> to_8_kernels = kernels_of<8>(layout_kinds);

} // namespace

conversion_fn neon_unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return select_unpack_kernel(dst, src, unpack_targets_16, to_16_kernels);
}

conversion_fn neon_unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return select_unpack_kernel(dst, src, unpack_targets_8, to_8_kernels);
}

} // namespace pixel_convert::neon
