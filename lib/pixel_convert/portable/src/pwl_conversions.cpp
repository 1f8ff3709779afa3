// PWL decompanding: the codes of an RGGB mosaic to linear float samples, with or without white-balance gains,
// and straight to 8-bit samples through the white-balance tables it is given.
#include "pixel_convert/portable/table_rows.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/portable/colour_pixels.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/portable/portable_tables.h>
#include <pixel_convert/portable/pwl_samples.h>
#include <pixel_convert/whitebalance_tables.h>

#include <img/fourcc.h>

#include <algorithm>
#include <array>

namespace pixel_convert::portable {
namespace {

// Every code of src mapped into dst: out = map(site, code), site 0 to 3 being even row even column, even row odd
// column, odd row even column, odd row odd column. The descriptor's first row counts as even, as in every
// paired-row kernel, and an odd last row or column takes the even gains.
template <typename Codes, typename Out, typename Map>
void map_codes(const img::img_descriptor& dst, const img::img_descriptor& src, Map map) noexcept
{
    for (int32_t y = 0; y < dst.height; ++y) {
        uint8_t* out = row_of(dst, y); // a pitch need not keep float rows aligned
        const int32_t row_sites = (y & 1) * 2;
        Codes::read_row(row_of(src, y), dst.width, [&](int32_t x, uint16_t code) {
            store_as<Out>(out + sizeof(Out) * static_cast<size_t>(x), map(row_sites + (x & 1), code));
        });
    }
}

template <typename Codes>
void pwl_to_float(img::img_descriptor dst, img::img_descriptor src)
{
    const float* table = pwl_float_table();
    map_codes<Codes, float>(dst, src, [table](int32_t, uint16_t code) { return table[code]; });
}

// The gain (or table) index of each site of the destination's mosaic. The resolvers pass only "RGf0" and "RGGB",
// whose phase is the PWL sources' own; the fallback is that phase's order.
site_gain_order site_order_of(uint32_t bayer_fourcc) noexcept
{
    return whitebalance_site_gains(bayer_fourcc).value_or(site_gain_order{0, 1, 3, 2});
}

template <typename Codes>
void pwl_to_float_with_gains(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    if (!params.wb_enable) {
        pwl_to_float<Codes>(dst, src);
        return;
    }
    const auto order = site_order_of(dst.fourcc);
    std::array<float, 4> gains{};
    for (size_t site = 0; site < gains.size(); ++site)
        gains[site] = params.wb_gains[order[site]];
    const float* table = pwl_float_table();
    map_codes<Codes, float>(dst, src, [table, &gains](int32_t site, uint16_t code) {
        return std::min(table[code] * gains[static_cast<size_t>(site)], 1.f);
    });
}

// Without tables (a record that was not filled by the pipeline) the destination is left unchanged.
template <typename Codes>
void pwl_to_rggb(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    const whitebalance_tables* tables = params.wb_tables;
    if (tables == nullptr)
        return;
    const auto order = site_order_of(dst.fourcc);
    std::array<const uint8_t*, 4> luts{};
    for (size_t site = 0; site < luts.size(); ++site)
        luts[site] = tables->wb_lut[order[site]];
    map_codes<Codes, uint8_t>(dst, src,
                              [&luts](int32_t site, uint16_t code) { return luts[static_cast<size_t>(site)][code]; });
}

struct pwl_source
{
    uint32_t fourcc;
    param_conversion_fn to_float_with_gains;
    param_conversion_fn to_rggb;
};

template <typename Codes>
constexpr pwl_source source_of(const char (&name)[5]) noexcept
{
    return {img::make_fourcc(name), pwl_to_float_with_gains<Codes>, pwl_to_rggb<Codes>};
}

constexpr std::array<pwl_source, 3> pwl_sources = {source_of<pwl_low12_codes>("PWL2"),
                                                   source_of<pwl_packed12_codes>("PWL1"),
                                                   source_of<pwl_high12_codes>("PWL3")};

// The source's entry when both images have the same size and the destination is `dst_name`.
const pwl_source* pwl_source_for(const img::img_type& dst, const img::img_type& src, const char (&dst_name)[5])
{
    if (dst.fourcc != img::make_fourcc(dst_name) || dst.width != src.width || dst.height != src.height)
        return nullptr;
    const auto found = std::ranges::find(pwl_sources, src.fourcc, &pwl_source::fourcc);
    return found != pwl_sources.end() ? &*found : nullptr;
}

} // namespace

conversion_table portable_pwl_to_float_table()
{
    static constexpr conversion_entry rows[] = {table_row("RGf0", "PWL2", any_size, pwl_to_float<pwl_low12_codes>),
                                                table_row("RGf0", "PWL1", any_size, pwl_to_float<pwl_packed12_codes>),
                                                table_row("RGf0", "PWL3", any_size, pwl_to_float<pwl_high12_codes>)};
    return rows;
}

param_conversion_fn pwl_to_float_with_gains_resolver(const img::img_type& dst, const img::img_type& src)
{
    const auto* source = pwl_source_for(dst, src, "RGf0");
    return source != nullptr ? source->to_float_with_gains : nullptr;
}

param_conversion_fn pwl_to_rggb_resolver(const img::img_type& dst, const img::img_type& src)
{
    const auto* source = pwl_source_for(dst, src, "RGGB");
    return source != nullptr ? source->to_rggb : nullptr;
}

} // namespace pixel_convert::portable
