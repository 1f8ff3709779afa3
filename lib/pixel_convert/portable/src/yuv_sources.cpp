// Conversions from the YUV layouts. Their kernels are not built yet: every row carries a null function, which the
// table search skips.
#include "named_rows.h"

#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {

using namespace named;

namespace {

// The fields are least width, least height, width step and height step. Two neighbouring pixels of
// YUY2 or UYVY share one U and one V, so a width of 7 would cut a pair.
constexpr row_size even_width{2, 1, 2, 1};
// I420 keeps one U and one V for each 2 x 2 block, so both dimensions step by 2.
constexpr row_size even_size{2, 2, 2, 2};
// Y411 and Y412 share chroma among four pixels of one row. An even width is not enough: 6 leaves
// half a group.
constexpr row_size quad_width{4, 1, 4, 1};
// Joins the source's groups of four with the row pairs of I420: 8 x 6 fits, while 8 x 5 and 6 x 6
// do not.
constexpr row_size quad_width_even_height{4, 2, 4, 2};
constexpr row_size even_height_from_2x2{2, 2, 1, 2};

} // namespace

conversion_table portable_yuv8p_to_bayer8_table()
{
    // The destination code comes first, then the source. YU8p has a chroma sample for every pixel,
    // so no row_size is passed; each Bayer phase has its own code and so its own row.
    static constexpr conversion_entry rows[] = {table_row("BA81", "YU8p"), table_row("GBRG", "YU8p"),
                                                table_row("RGGB", "YU8p"), table_row("GRBG", "YU8p")};
    return rows;
}

conversion_table portable_yuv8p_to_i420_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "YU8p", even_size)};
    return rows;
}

conversion_table portable_yuv8p_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR4", "YU8p"), table_row("BGR3", "YU8p")};
    return rows;
}

conversion_table portable_yuv8p_to_mono8_table()
{
    static constexpr conversion_entry rows[] = {table_row("Y800", "YU8p")};
    return rows;
}

conversion_table portable_yuy2_yuv8p_table()
{
    // The pairs of YUY2 set the width rule in both directions, whichever side it is on.
    static constexpr conversion_entry rows[] = {table_row("YU8p", "YUY2", even_width),
                                                table_row("YUY2", "YU8p", even_width)};
    return rows;
}

conversion_table portable_yuy2_to_i420_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "YUY2", even_size)};
    return rows;
}

conversion_table portable_yuv422_to_bgr_table()
{
    // BGR pixels stand alone, so the limit comes from the source's pairs.
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "YUY2", even_width), table_row("BGR3", "YUY2", even_width),
        table_row("BGR4", "UYVY", even_width), table_row("BGR3", "UYVY", even_width)};
    return rows;
}

conversion_table portable_yuv422_to_mono8_table()
{
    // Luma is stored per pixel, but the source still packs it in pairs, so the even width stays
    // although the mono side could take any.
    static constexpr conversion_entry rows[] = {table_row("Y800", "YUY2", even_width),
                                                table_row("Y800", "UYVY", even_width)};
    return rows;
}

conversion_table portable_i420_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR4", "I420", even_size),
                                                table_row("BGR3", "I420", even_size)};
    return rows;
}

conversion_table portable_i420_mono8_table()
{
    // Unlike the other I420 rows, these accept odd widths from 3 up; the height must still be
    // even.
    static constexpr conversion_entry rows[] = {table_row("I420", "Y800", even_height_from_2x2),
                                                table_row("Y800", "I420", even_height_from_2x2)};
    return rows;
}

conversion_table portable_yuv411_to_i420_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "Y412", quad_width_even_height),
                                                table_row("I420", "Y411", quad_width_even_height)};
    return rows;
}

conversion_table portable_yuv411_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "Y411", quad_width), table_row("BGR3", "Y411", quad_width),
        table_row("BGR4", "Y412", quad_width), table_row("BGR3", "Y412", quad_width)};
    return rows;
}

conversion_table portable_yuv411_to_mono8_table()
{
    static constexpr conversion_entry rows[] = {table_row("Y800", "Y411", quad_width),
                                                table_row("Y800", "Y412", quad_width)};
    return rows;
}

conversion_table portable_yuv411_yuv8p_table()
{
    // A kernel into Y411 or Y412 has to reduce four chroma samples to one, so the width rule holds
    // for writing as well as reading.
    static constexpr conversion_entry rows[] = {
        table_row("YU8p", "Y412", quad_width), table_row("Y412", "YU8p", quad_width),
        table_row("YU8p", "Y411", quad_width), table_row("Y411", "YU8p", quad_width)};
    return rows;
}

conversion_table portable_yuv16p_to_bgr_table()
{
    // As with YU8p, no row_size is passed here.
    static constexpr conversion_entry rows[] = {table_row("RGB6", "YUGp"), table_row("BGR4", "YUGp"),
                                                table_row("BGR3", "YUGp")};
    return rows;
}

} // namespace pixel_convert::portable
