/*
 * Supplies the rows that convert between planar, paired and four-pixel YUV layouts and 8-bit mono.
 * Each table function returns a static array whose rows join a destination code, a source code, a
 * size rule and a kernel. The YUV kernels are instances of the run loops in yuv_rows.h, where
 * source and target meet only in per-pixel sample arrays; the mono kernels work on the planes
 * directly. No kernel checks sizes, so the size rule must fit both layouts.
 */
#include "pixel_convert/portable/table_rows.h"
#include "yuv_rows.h"

#include <pixel_convert/portable/plane_view.h>
#include <pixel_convert/portable/portable_tables.h>

#include <img/image_copy.h>

#include <cstring>

// Between the YUV layouts: luma is copied unchanged, chroma is reduced by truncating means and enlarged by
// repetition.
namespace pixel_convert::portable {


namespace {

template <typename Layout>
using packed = yuv::packed_source<Layout>;

template <typename Target, typename Source>
constexpr conversion_fn kernel = yuv::convert_image<Target, Source>;

// Each chroma sample is a truncated mean of four: 10, 11, 12 and 14 sum to 47 and give 47 >> 2 =
// 11. Rows are taken in pairs, which is why the rows using it require even heights.
template <typename Source>
constexpr conversion_fn to_i420 = yuv::convert_to_i420<Source>;

// The midpoint of 8-bit chroma means no colour, so the I420 image stays grey.
constexpr uint8_t neutral_chroma = 128;

// Plane 0 is the mono image; both chroma planes are neutral.
void mono8_to_i420(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    img::copy_plane_rows(dst.planes[0].data, dst.planes[0].pitch, src.planes[0].data, src.planes[0].pitch,
                         dst.height, dst.width);
    // A height of 6 fills 3 rows in each chroma plane. Going row by row leaves any pitch padding
    // untouched.
    for (int plane = 1; plane <= 2; ++plane)
        for (int32_t y = 0; y < dst.height / 2; ++y)
            std::memset(yuv::plane_row(dst, plane, y), neutral_chroma, static_cast<size_t>(dst.width / 2));
}

void i420_to_mono8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    // Chroma is never read, so the width need not be even.
    img::copy_plane_rows(dst.planes[0].data, dst.planes[0].pitch, src.planes[0].data, src.planes[0].pitch,
                         dst.height, dst.width);
}

constexpr row_size even_width{2, 1, 2, 1};
constexpr row_size even_size{2, 2, 2, 2};
constexpr row_size quad_width{4, 1, 4, 1};
constexpr row_size quad_width_even_height{4, 2, 4, 2};
// Width steps by 1 and height by 2, both from 2: 5 x 4 fits, 5 x 3 does not.
constexpr row_size even_height_from_2x2{2, 2, 1, 2};

} // namespace

conversion_table portable_yuv8p_to_i420_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "YU8p", even_size, to_i420<yuv::planar444_source>)};
    return rows;
}

conversion_table portable_yuy2_yuv8p_table()
{
    // Into YUY2 a pair's U values 100 and 103 become 101; the way back repeats 101 for both
    // pixels, so a round trip can lose chroma.
    static constexpr conversion_entry rows[] = {
        table_row("YU8p", "YUY2", even_width, kernel<yuv::planar444_target, packed<yuy2_layout>>),
        table_row("YUY2", "YU8p", even_width, kernel<yuv::packed_target<yuy2_layout>, yuv::planar444_source>)};
    return rows;
}

conversion_table portable_yuy2_to_i420_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "YUY2", even_size, to_i420<packed<yuy2_layout>>)};
    return rows;
}

conversion_table portable_i420_mono8_table()
{
    static constexpr conversion_entry rows[] = {table_row("I420", "Y800", even_height_from_2x2, mono8_to_i420),
                                                table_row("Y800", "I420", even_height_from_2x2, i420_to_mono8)};
    return rows;
}

conversion_table portable_yuv411_to_i420_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("I420", "Y412", quad_width_even_height, to_i420<packed<y412_layout>>),
        table_row("I420", "Y411", quad_width_even_height, to_i420<packed<y411_layout>>)};
    return rows;
}

conversion_table portable_yuv411_yuv8p_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("YU8p", "Y412", quad_width, kernel<yuv::planar444_target, packed<y412_layout>>),
        table_row("Y412", "YU8p", quad_width, kernel<yuv::packed_target<y412_layout>, yuv::planar444_source>),
        table_row("YU8p", "Y411", quad_width, kernel<yuv::planar444_target, packed<y411_layout>>),
        table_row("Y411", "YU8p", quad_width, kernel<yuv::packed_target<y411_layout>, yuv::planar444_source>)};
    return rows;
}

} // namespace pixel_convert::portable
