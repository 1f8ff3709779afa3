// The demosaic tables behind the by-edge and by-matrix slots.
#include "pixel_convert/portable/table_rows.h"

#include <pixel_convert/portable/demosaic_kernels.h>

#include <pixel_convert/portable/portable_registry.h>

namespace pixel_convert::portable {


namespace {

// Both sizes are handed to param_table_row, so changing one alters every row of its kind.
constexpr row_size edge_size{4, 2, 2, 2};
constexpr row_size matrix_size{8, 4, 2, 2};

// Four destinations by four mosaic orders, all served by one kernel, which therefore has to tell
// the formats apart itself when it is called.
param_conversion_table matrix_bayer16_table()
{
    // Static storage keeps the rows alive after the function returns, whether or not the returned
    // table copies them.
    static constexpr param_conversion_entry rows[] = {
        param_table_row("YUGp", "BG16", matrix_size, matrix_demosaic_u16),
        param_table_row("YUGp", "GB16", matrix_size, matrix_demosaic_u16),
        param_table_row("YUGp", "RG16", matrix_size, matrix_demosaic_u16),
        param_table_row("YUGp", "BA16", matrix_size, matrix_demosaic_u16),
        param_table_row("BGR4", "BG16", matrix_size, matrix_demosaic_u16),
        param_table_row("BGR4", "GB16", matrix_size, matrix_demosaic_u16),
        param_table_row("BGR4", "RG16", matrix_size, matrix_demosaic_u16),
        param_table_row("BGR4", "BA16", matrix_size, matrix_demosaic_u16),
        param_table_row("RGB6", "BG16", matrix_size, matrix_demosaic_u16),
        param_table_row("RGB6", "GB16", matrix_size, matrix_demosaic_u16),
        param_table_row("RGB6", "RG16", matrix_size, matrix_demosaic_u16),
        param_table_row("RGB6", "BA16", matrix_size, matrix_demosaic_u16),
        param_table_row("Y16 ", "BG16", matrix_size, matrix_demosaic_u16),
        param_table_row("Y16 ", "GB16", matrix_size, matrix_demosaic_u16),
        param_table_row("Y16 ", "RG16", matrix_size, matrix_demosaic_u16),
        param_table_row("Y16 ", "BA16", matrix_size, matrix_demosaic_u16)};
    return rows;
}

// The 8-bit counterpart, with three destinations by four orders. "BGR3" appears here but not among
// the 16-bit rows, while "RGB6" and "Y16 " are reached from 16-bit sources only.
param_conversion_table matrix_bayer8_table()
{
    static constexpr param_conversion_entry rows[] = {
        param_table_row("YU8p", "BA81", matrix_size, matrix_demosaic_u8),
        param_table_row("YU8p", "GBRG", matrix_size, matrix_demosaic_u8),
        param_table_row("YU8p", "RGGB", matrix_size, matrix_demosaic_u8),
        param_table_row("YU8p", "GRBG", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR4", "BA81", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR4", "GBRG", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR4", "RGGB", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR4", "GRBG", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR3", "BA81", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR3", "GBRG", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR3", "RGGB", matrix_size, matrix_demosaic_u8),
        param_table_row("BGR3", "GRBG", matrix_size, matrix_demosaic_u8)};
    return rows;
}

// "I420" has chroma at half size in both directions and its own kernel, so these rows are kept
// apart from the other 8-bit ones.
param_conversion_table matrix_bayer8_to_i420_table()
{
    static constexpr param_conversion_entry rows[] = {
        param_table_row("I420", "BA81", matrix_size, matrix_demosaic_u8_to_i420),
        param_table_row("I420", "GBRG", matrix_size, matrix_demosaic_u8_to_i420),
        param_table_row("I420", "RGGB", matrix_size, matrix_demosaic_u8_to_i420),
        param_table_row("I420", "GRBG", matrix_size, matrix_demosaic_u8_to_i420)};
    return rows;
}

// Turns a table lookup into a plain function pointer, with null standing for "no row matches".
// Both public finders rely on that null.
demosaic_fn first_param_conversion(param_conversion_table table, const img::img_type& dst,
                                           const img::img_type& src) noexcept
{
    const auto* row = find_conversion_entry(table.data(), table.size(), dst, src);
    return row != nullptr ? row->fn : nullptr;
}

} // namespace

// The array order is the search order of portable_find_by_matrix. No fourcc pair occurs in two of
// these tables, so the order does not change which kernel a pair gets. A getter added here also
// needs the array size raised.
const std::array<param_table_getter, 3> portable_by_matrix_getters = {matrix_bayer16_table, matrix_bayer8_table,
                                                                      matrix_bayer8_to_i420_table};

// The destination picks the kernel, since the bytes per pixel are fixed at compile time in
// edge_demosaic. The four mosaic orders share it because it works out the row phases from the
// source fourcc.
param_conversion_table portable_by_edge_table()
{
    static constexpr param_conversion_entry rows[] = {
        param_table_row("BGR4", "BA81", edge_size, edge_demosaic_to_bgr4),
        param_table_row("BGR4", "GBRG", edge_size, edge_demosaic_to_bgr4),
        param_table_row("BGR4", "RGGB", edge_size, edge_demosaic_to_bgr4),
        param_table_row("BGR4", "GRBG", edge_size, edge_demosaic_to_bgr4),
        param_table_row("BGR3", "BA81", edge_size, edge_demosaic_to_bgr3),
        param_table_row("BGR3", "GBRG", edge_size, edge_demosaic_to_bgr3),
        param_table_row("BGR3", "RGGB", edge_size, edge_demosaic_to_bgr3),
        param_table_row("BGR3", "GRBG", edge_size, edge_demosaic_to_bgr3)};
    return rows;
}

demosaic_fn portable_find_by_matrix(img::img_type dst, img::img_type src) noexcept
{
    for (const auto getter : portable_by_matrix_getters) {
        // A null from one table moves on to the next; the first match ends the search.
        if (const auto fn = first_param_conversion(getter(), dst, src))
            return fn;
    }
    // Callers must check for null before calling the result: a 16-bit source with an "I420"
    // destination, for example, ends here.
    return nullptr;
}

// One table holds all the by-edge rows, so a single lookup is enough; null again means that the
// pair is not supported.
demosaic_fn portable_find_by_edge(img::img_type dst, img::img_type src) noexcept
{
    return first_param_conversion(portable_by_edge_table(), dst, src);
}

} // namespace pixel_convert::portable
