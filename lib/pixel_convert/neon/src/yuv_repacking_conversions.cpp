/*
 * Binds the shared packed and planar kernel templates to the concrete 4:1:1 and YUY2 layouts and
 * publishes them as conversion tables. Each alias fixes one layout at compile time, a table row
 * pairs it with two format codes and a size condition, and the functions at the end hand out the
 * tables. Two block functions with external linkage expose the planar-to-packed step for a single
 * block.
 */
#include "pixel_convert/neon/neon_tables.h"
#include "yuv_blocks.h"

#include <pixel_convert/portable/table_rows.h>

// NEON conversions between the 4:1:1 layouts and "YU8p", and from 4:1:1 and "YUY2" to "I420": samples are
// moved, repeated or averaged with truncation, exactly as the portable kernels do.
namespace pixel_convert::neon {
namespace {

using namespace yuv;
using portable::table_row;

constexpr conversion_fn neon_y411_to_yu8p = packed_to_planar<y411_layout>;
constexpr conversion_fn neon_y412_to_yu8p = packed_to_planar<y412_layout>;
constexpr conversion_fn neon_yu8p_to_y411 = planar_to_packed<y411_layout>;
constexpr conversion_fn neon_yu8p_to_y412 = planar_to_packed<y412_layout>;
constexpr conversion_fn neon_y412_to_i420 = packed_to_i420<y412_layout>;
constexpr conversion_fn neon_y411_to_i420 = packed_to_i420<y411_layout>;
constexpr conversion_fn neon_yuy2_to_i420 = packed_to_i420<yuy2_layout>;

// Rows name the destination first and the source second: the first entry turns "Y411" into "YU8p".
// Swapping the two strings would select a kernel that runs the other way.
constexpr conversion_entry yuv411_yu8p_rows[] = {table_row("YU8p", "Y411", wide16_quads, neon_y411_to_yu8p),
                                                 table_row("YU8p", "Y412", wide16_quads, neon_y412_to_yu8p),
                                                 table_row("Y411", "YU8p", wide16_quads, neon_yu8p_to_y411),
                                                 table_row("Y412", "YU8p", wide16_quads, neon_yu8p_to_y412)};
// "I420" keeps one chroma row for two image rows, hence a condition on row pairs here.
constexpr conversion_entry yuv411_to_i420_rows[] = {
    table_row("I420", "Y412", wide16_quads_row_pairs, neon_y412_to_i420),
    table_row("I420", "Y411", wide16_quads_row_pairs, neon_y411_to_i420)};
constexpr conversion_entry yuy2_to_i420_rows[] = {table_row("I420", "YUY2", wide16_row_pairs, neon_yuy2_to_i420)};

} // namespace

void neon_yu8p_to_y411_block(int32_t x, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst) noexcept
{
    planar_to_packed_block<y411_layout>(x, y, u, v, dst);
}

void neon_yu8p_to_y412_block(int32_t x, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst) noexcept
{
    planar_to_packed_block<y412_layout>(x, y, u, v, dst);
}

conversion_table neon_table_yuv411_yu8p()
{
    return yuv411_yu8p_rows;
}

conversion_table neon_table_yuv411_to_i420()
{
    return yuv411_to_i420_rows;
}

conversion_table neon_table_yuy2_to_i420()
{
    return yuy2_to_i420_rows;
}

} // namespace pixel_convert::neon
