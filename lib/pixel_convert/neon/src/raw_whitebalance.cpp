// 16-bit, unpacked and packed 10/12-bit Bayer, mono and raw images to 8 bits with the white-balance gains
// applied in the same pass: the top 8 bits of each sample times its site's multiplier (64 = gain 1), / 64,
// saturated at 255.
#include "pixel_convert/neon/block_rows.h"
#include "pixel_convert/neon/neon_registry.h"
#include "pixel_convert/neon/neon_tables.h"
#include "pixel_convert/neon/raw_conversions.h"
#include "unpack_blocks.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/unpack_targets.h>

#include <img/fourcc.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace pixel_convert::neon {
namespace {

using portable::row_of;

// The 8-bit Bayer format of each phase; the gains of its sites follow the white-balance site order.
constexpr uint32_t bayer8_of_phase[4] = {img::make_fourcc("BA81"), img::make_fourcc("GBRG"),
                                         img::make_fourcc("GRBG"), img::make_fourcc("RGGB")};

// Sixteen 16-bit samples: their high bytes.
struct high_bytes_of_words
{
    static constexpr int32_t bits_per_pixel = 16;
    static uint8x16_t to8(const uint8_t* in) noexcept { return vld2q_u8(in).val[1]; }
};

// A row's two multipliers in alternating lanes, for blocks that start on an even and on an odd column.
struct row_multipliers
{
    uint8x16_t even_first;
    uint8x16_t odd_first;
};

row_multipliers multipliers_of(uint8_t even_column, uint8_t odd_column) noexcept
{
    const uint8x16_t lanes = vzip1q_u8(vdupq_n_u8(even_column), vdupq_n_u8(odd_column));
    return {lanes, vrev16q_u8(lanes)};
}

// min(255, (v x m) >> 6) per lane; multipliers are bytes, so every product fits a 16-bit lane.
inline uint8x16_t balanced(uint8x16_t v, uint8x16_t m) noexcept
{
    return vcombine_u8(vqshrn_n_u16(vmull_u8(vget_low_u8(v), vget_low_u8(m)), 6),
                       vqshrn_n_u16(vmull_high_u8(v, m), 6));
}

std::array<uint8_t, 4> multiplier_quad(uint32_t src_fourcc, const transform_params& params) noexcept
{
    const std::array<float, 4> gains = bayer_gain_quad(src_fourcc, params);
    adjustment_params sites{.wb_enable = true};
    std::copy(gains.begin(), gains.end(), sites.wb_gains);
    return whitebalance_gain_bytes(sites);
}

// Rows of N-pixel blocks, each read as 16-pixel pieces of the source; odd rows take the odd-row multipliers.
template <typename Source, int32_t N>
void balance_rows(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    const std::array<uint8_t, 4> quad = multiplier_quad(src.fourcc, params);
    const row_multipliers rows[2] = {multipliers_of(quad[0], quad[1]), multipliers_of(quad[2], quad[3])};
    for (int32_t y = 0; y < dst.height; ++y) {
        const row_multipliers& m = rows[y & 1];
        convert_row_by_blocks<N, Source::bits_per_pixel, 8>(
            row_of(dst, y), row_of(src, y), dst.width, [&m](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8x16_t lanes = (x & 1) == 0 ? m.even_first : m.odd_first;
                for (int32_t i = 0; i < N; i += 16)
                    vst1q_u8(out + i, balanced(Source::to8(in + i * Source::bits_per_pixel / 8), lanes));
            });
    }
}

constexpr param_conversion_fn wb_16bit_to_8bit = balance_rows<high_bytes_of_words, 32>;

// The packings whose samples are balanced as they are unpacked; the others are unpacked, then balanced.
constexpr bool balanced_while_unpacking(size_t kind) noexcept
{
    return kind != static_cast<size_t>(packing::packed10_lsb) && kind != static_cast<size_t>(packing::packed12_lsb);
}

template <size_t... Kind>
constexpr kernels_by_packing<param_conversion_fn> wb_unpack_kernels_of(std::index_sequence<Kind...>)
{
    return {(balanced_while_unpacking(Kind)
                 ? &balance_rows<std::tuple_element_t<Kind, unpack::layouts>, unpack::block_pixels>
                 : &unpack_then_whitebalance)...};
}

constexpr kernels_by_packing<param_conversion_fn> wb_unpack_kernels =
    wb_unpack_kernels_of(std::make_index_sequence<std::tuple_size_v<unpack::layouts>>{});

// The in-place white balance for the image: the NEON backend's, else the portable one's.
adjustment_fn whitebalance_kernel_for(const img::img_type& image)
{
    for (const conversion_backend_table& backend :
         {get_neon_backend_table(), portable::get_portable_backend_table()}) {
        if (backend.find_whitebalance == nullptr)
            continue;
        if (const adjustment_fn kernel = backend.find_whitebalance(image))
            return kernel;
    }
    return nullptr;
}

} // namespace

std::array<float, 4> bayer_gain_quad(uint32_t src_fourcc, const transform_params& params) noexcept
{
    const site_gain_order order = *whitebalance_site_gains(bayer8_of_phase[bayer_phase_of(src_fourcc) & 3]);
    return {params.wb_gains[order[0]], params.wb_gains[order[1]], params.wb_gains[order[2]],
            params.wb_gains[order[3]]};
}

param_conversion_fn neon_wb_from_16bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    // The pairs are those of the plain 16-to-8-bit table.
    const conversion_table pairs = neon_table_16bit_to_8bit();
    if (dst.width < 32 || find_conversion_entry(pairs.data(), pairs.size(), dst, src) == nullptr)
        return nullptr;
    return wb_16bit_to_8bit;
}

param_conversion_fn neon_wb_unpack_resolver(const img::img_type& dst, const img::img_type& src)
{
    // Narrower images and odd heights are declined, and so are destinations that no backend can balance: the
    // pipeline then converts without gains and balances on its own, so the gains are never lost.
    if (dst.width < unpack::block_pixels || dst.height % 2 != 0)
        return nullptr;
    const param_conversion_fn kernel = select_unpack_kernel(dst, src, unpack_targets_8, wb_unpack_kernels);
    if (kernel == unpack_then_whitebalance && whitebalance_kernel_for(dst) == nullptr)
        return nullptr;
    return kernel;
}

void unpack_then_whitebalance(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    const img::img_type dst_type = img::img_type_of(dst);
    const conversion_fn unpack = neon_unpack_to_8bit_resolver(dst_type, img::img_type_of(src));
    if (unpack == nullptr)
        return;
    unpack(dst, src);
    const adjustment_fn balance = whitebalance_kernel_for(dst_type);
    if (balance == nullptr)
        return;
    adjustment_params gains{.wb_enable = params.wb_enable};
    std::copy(std::begin(params.wb_gains), std::end(params.wb_gains), gains.wb_gains);
    balance(dst, gains);
}

} // namespace pixel_convert::neon
