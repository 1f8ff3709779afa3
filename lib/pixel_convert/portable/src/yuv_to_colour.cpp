/*
 * Supplies conversion tables whose rows tie a destination and source fourcc to a size rule and a
 * function that walks the image. Colour from two-column chroma takes a vector path that works out
 * the chroma terms once per pair. Other integer conversions read runs of samples from a Source and
 * hand them to a Target, which writes colour, one Bayer channel or luma. 16-bit planar input goes
 * pixel by pixel through a float rule and a Store that lays out the bytes.
 */
#include "pixel_convert/portable/table_rows.h"
#include "yuv_rows.h"

#include <pixel_convert/portable/plane_view.h>
#include <pixel_convert/portable/portable_tables.h>

#include <img/image_copy.h>

// YUV images to colour, 8-bit Bayer and 8-bit mono: "YU8p", the packed layouts and "I420" by the integer rule,
// "YUGp" by the float rule.
namespace pixel_convert::portable {


namespace {

using yuv::samples;

// Samples are read from index 0 and dst is the first pixel of the run, so callers offset the row
// themselves. A count of 0 writes nothing.
template <int DstBytes>
inline void write_bgr8_run(uint8_t* __restrict dst, const samples& s, int32_t count) noexcept
{
    int32_t i = 0;
    // A 3-byte step needs 18 pixels left, not 16: its last 16-byte store starts at byte 36 and
    // ends at 52, past the 48 bytes of its own pixels. The two pixels that follow take the 4 spare
    // bytes and are written afterwards.
    for (; i + 16 + yuv::spare_pixels<DstBytes> <= count; i += 16) {
        u16x16 y, u, v, b, g, r;
        yuv::widen16(s.y + i, y);
        yuv::widen16(s.u + i, u);
        yuv::widen16(s.v + i, v);
        yuv::yuv16_to_bgr(y, u, v, b, g, r);
        yuv::store_bgr16<DstBytes>(dst + DstBytes * i, b, g, r);
    }
    // Leaves at most 15 pixels for 4-byte output and 17 for 3-byte output, so this loop must apply
    // the same integer rule as the vectors or a seam would show.
    for (; i < count; ++i) {
        const rgb8 c = yuv8_to_rgb_int(s.y[i], s.u[i], s.v[i]);
        uint8_t* pixel = dst + DstBytes * i;
        pixel[blue] = c.blue;
        pixel[green] = c.green;
        pixel[red] = c.red;
        if constexpr (DstBytes == 4)
            pixel[3] = 255;
    }
}

template <int DstBytes>
struct bgr8_target
{
    uint8_t* row;

    // A target is bound to one row here; write is then called with x in pixels from the row's
    // start, while the samples still begin at index 0.
    static bgr8_target at(const img::img_descriptor& image, int32_t y) noexcept { return {row_of(image, y)}; }

    void write(const samples& s, int32_t x, int32_t count) const noexcept
    {
        write_bgr8_run<DstBytes>(row + DstBytes * x, s, count);
    }
};

// Colour from sources of paired chroma, sixteen pixels a step; the rest of each row through the samples.
template <int DstBytes, typename Source>
[[gnu::always_inline]] inline void convert_to_bgr8_body(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    samples s;
    for (int32_t y = 0; y < dst.height; ++y) {
        const Source from = Source::at(src, y);
        uint8_t* out = row_of(dst, y);
        int32_t x = 0;
        // Steps of 16 from 0 keep x even, so a chroma pair is never split between two steps. The
        // room test is the one in write_bgr8_run.
        for (; x + 16 + yuv::spare_pixels<DstBytes> <= dst.width; x += 16) {
            u16x16 luma, chroma, b, g, r;
            from.read16_pairs(x, luma, chroma);
            yuv::yuv_pairs16_to_bgr(luma, chroma, b, g, r);
            yuv::store_bgr16<DstBytes>(out + DstBytes * x, b, g, r);
        }
        // What is left of the row is unpacked into s and written as a run; the minimum keeps the
        // last block inside the row.
        for (; x < dst.width; x += yuv::block) {
            const int32_t count = std::min(yuv::block, dst.width - x);
            from.read(s, x, count);
            write_bgr8_run<DstBytes>(out + DstBytes * x, s, count);
        }
    }
}

template <int DstBytes, typename Source>
constexpr auto convert_to_bgr8 = img::leveled_row<&convert_to_bgr8_body<DstBytes, Source>>;

// Bayer sites: 0 blue, 1 green of a blue row, 2 green of a red row, 3 red; a phase names the site of pixel
// (0, 0), and each odd row or column flips one bit of it.
template <int Phase>
struct bayer8_target
{
    uint8_t* row;
    // The site of columns 0, 2, 4 and so on in this row; odd columns differ from it in the low
    // bit.
    int even_column_site;

    static bayer8_target at(const img::img_descriptor& image, int32_t y) noexcept
    {
        // An odd row flips bit 1. For phase 1, row 1 starts at 1 ^ 2 = 3, red, and its odd columns
        // are 3 ^ 1 = 2, green.
        return {row_of(image, y), Phase ^ ((y & 1) << 1)};
    }

    void write(const samples& s, int32_t x, int32_t count) const noexcept
    {
        for (int32_t i = 0; i < count; ++i) {
            // The column is taken from x + i, not i, so the pattern stays in step when a run
            // starts at an odd x.
            const int site = even_column_site ^ ((x + i) & 1);
            const rgb8 c = yuv8_to_rgb_int(s.y[i], s.u[i], s.v[i]);
            // Each pixel keeps one channel of its own colour, with no averaging over neighbours;
            // sites 1 and 2 both take green.
            row[x + i] = site == 0 ? c.blue : site == 3 ? c.red : c.green;
        }
    }
};

template <typename Target, typename Source>
constexpr conversion_fn kernel = yuv::convert_image<Target, Source>;

// "YUGp": the float rule, each operation rounded on its own; 16-bit channels, narrowed by >> 8 for 8-bit outputs.
struct rgb16
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// The clamp comes before the cast because converting a float outside the integer's range is
// undefined. The cast truncates: 0.5 gives 32767.5 and so 32767.
inline uint16_t unit_to_16(float value) noexcept
{
    return static_cast<uint16_t>(std::min(std::max(value, 0.0f), 1.0f) * 65535.0f);
}

// Chroma is centred by taking 0.5 off after scaling to 0..1. With y, u and v all 0, red and blue
// come out negative and clamp to 0, while green is 0.357 + 0.172 = 0.529, about 34668.
inline rgb16 yuv16p_to_rgb_float(uint16_t y_sample, uint16_t u_sample, uint16_t v_sample) noexcept
{
    const float y = static_cast<float>(y_sample) / 65535.0f;
    const float u = static_cast<float>(u_sample) / 65535.0f - 0.5f;
    const float v = static_cast<float>(v_sample) / 65535.0f - 0.5f;
    // The grouping of the green term is part of the result: adding in another order can change the
    // last bits.
    return {unit_to_16(v * 1.403f + y), unit_to_16((y - v * 0.714f) - u * 0.344f), unit_to_16(u * 1.77f + y)};
}

struct rgb64_store
{
    static constexpr int bytes = 8;
    static void store(uint8_t* pixel, rgb16 c) noexcept
    {
        // blue, green and red are byte positions in an 8-bit pixel, doubled here for 16-bit
        // channels; the fourth channel at byte 6 is held at full scale.
        store_u16(pixel + 2 * blue, c.blue);
        store_u16(pixel + 2 * green, c.green);
        store_u16(pixel + 2 * red, c.red);
        store_u16(pixel + 6, 65535);
    }
};

template <int Bytes>
struct bgr8_store
{
    static constexpr int bytes = Bytes;
    static void store(uint8_t* pixel, rgb16 c) noexcept
    {
        // The shift drops the low byte without rounding, so 65535 becomes 255 and 255 becomes 0.
        pixel[blue] = static_cast<uint8_t>(c.blue >> 8);
        pixel[green] = static_cast<uint8_t>(c.green >> 8);
        pixel[red] = static_cast<uint8_t>(c.red >> 8);
        if constexpr (Bytes == 4)
            pixel[3] = 255;
    }
};

template <typename Store>
void yuv16p_to_colour(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for (int32_t y = 0; y < dst.height; ++y) {
        // All three planes are read at the same x and y, two bytes a sample, so chroma must be
        // stored at full resolution.
        const uint8_t* planes[] = {yuv::plane_row(src, 0, y), yuv::plane_row(src, 1, y), yuv::plane_row(src, 2, y)};
        uint8_t* out = row_of(dst, y);
        for (int32_t x = 0; x < dst.width; ++x)
            Store::store(out + Store::bytes * x, yuv16p_to_rgb_float(load_u16(planes[0] + 2 * x),
                                                                     load_u16(planes[1] + 2 * x),
                                                                     load_u16(planes[2] + 2 * x)));
    }
}

// Plane 0 is a "Y800" image of its own.
void yuv8p_to_mono8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    // Luma is copied unchanged and the chroma planes are not used.
    img::copy_image_if_same_format(dst, get_plane_as_image(src, 0));
}

// Smallest width and height, then the multiples they must keep. Two pixels share a chroma pair, so
// a width of 641 does not match.
constexpr row_size even_width{2, 1, 2, 1};
// I420 chroma is shared by two columns and two rows, so the height must be even as well.
constexpr row_size even_size{2, 2, 2, 2};
// Four pixels share chroma here: a width of 644 matches, 642 does not.
constexpr row_size quad_width{4, 1, 4, 1};

template <typename Layout>
using packed = yuv::packed_source<Layout>;

} // namespace

// The phase numbers must agree with the sites in bayer8_target; they are also the ones
// bayer_phase_of gives for these fourccs.
conversion_table portable_yuv8p_to_bayer8_table()
{
    using source = yuv::planar444_source;
    static constexpr conversion_entry rows[] = {
        table_row("BA81", "YU8p", any_size, kernel<bayer8_target<0>, source>),
        table_row("GBRG", "YU8p", any_size, kernel<bayer8_target<1>, source>),
        table_row("RGGB", "YU8p", any_size, kernel<bayer8_target<3>, source>),
        table_row("GRBG", "YU8p", any_size, kernel<bayer8_target<2>, source>)};
    return rows;
}

// Every pixel has its own chroma, so these rows use the sample route and not the paired one.
conversion_table portable_yuv8p_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "YU8p", any_size, kernel<bgr8_target<4>, yuv::planar444_source>),
        table_row("BGR3", "YU8p", any_size, kernel<bgr8_target<3>, yuv::planar444_source>)};
    return rows;
}

conversion_table portable_yuv8p_to_mono8_table()
{
    static constexpr conversion_entry rows[] = {table_row("Y800", "YU8p", any_size, yuv8p_to_mono8)};
    return rows;
}

// Both layouts hold chroma in pairs, which is what convert_to_bgr8 needs from its source.
conversion_table portable_yuv422_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "YUY2", even_width, convert_to_bgr8<4, packed<yuy2_layout>>),
        table_row("BGR3", "YUY2", even_width, convert_to_bgr8<3, packed<yuy2_layout>>),
        table_row("BGR4", "UYVY", even_width, convert_to_bgr8<4, packed<uyvy_layout>>),
        table_row("BGR3", "UYVY", even_width, convert_to_bgr8<3, packed<uyvy_layout>>)};
    return rows;
}

// Only luma is written, but the width must still be even.
conversion_table portable_yuv422_to_mono8_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("Y800", "YUY2", even_width, kernel<yuv::mono8_target, packed<yuy2_layout>>),
        table_row("Y800", "UYVY", even_width, kernel<yuv::mono8_target, packed<uyvy_layout>>)};
    return rows;
}

conversion_table portable_i420_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "I420", even_size, convert_to_bgr8<4, yuv::i420_source>),
        table_row("BGR3", "I420", even_size, convert_to_bgr8<3, yuv::i420_source>)};
    return rows;
}

// Chroma spans four pixels, not two, so the paired vector path does not fit and the samples carry
// it per pixel.
conversion_table portable_yuv411_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BGR4", "Y411", quad_width, kernel<bgr8_target<4>, packed<y411_layout>>),
        table_row("BGR3", "Y411", quad_width, kernel<bgr8_target<3>, packed<y411_layout>>),
        table_row("BGR4", "Y412", quad_width, kernel<bgr8_target<4>, packed<y412_layout>>),
        table_row("BGR3", "Y412", quad_width, kernel<bgr8_target<3>, packed<y412_layout>>)};
    return rows;
}

conversion_table portable_yuv411_to_mono8_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("Y800", "Y411", quad_width, kernel<yuv::mono8_target, packed<y411_layout>>),
        table_row("Y800", "Y412", quad_width, kernel<yuv::mono8_target, packed<y412_layout>>)};
    return rows;
}

// The arithmetic is the same for all three outputs; only the Store differs, and only "RGB6" keeps
// 16 bits a channel.
conversion_table portable_yuv16p_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("RGB6", "YUGp", any_size, yuv16p_to_colour<rgb64_store>),
                                                table_row("BGR4", "YUGp", any_size, yuv16p_to_colour<bgr8_store<4>>),
                                                table_row("BGR3", "YUGp", any_size, yuv16p_to_colour<bgr8_store<3>>)};
    return rows;
}

} // namespace pixel_convert::portable
