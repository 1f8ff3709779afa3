/*
 * Answers layout questions about a pixel format: its bits per pixel, its planes, and the bytes in
 * a line, a plane or a whole image. Small constexpr helpers build the descriptors of a constant
 * table keyed by fourcc, from which img_descriptor_for_fourcc returns a copy. The public size
 * functions hand the code or its descriptor to the layout functions at the end, which count in 64
 * bits, and narrow the result to 32. Sizes assume rows without padding, and widths and heights
 * that keep to the format's multiples, which is up to the caller.
 */
#include "img/pixel_format_info.h"

#include "img/fourcc.h"
#include "img/layout_rules.h"

#include <algorithm>
#include <iterator>

namespace img {
namespace {

struct fourcc_row
{
    uint32_t fourcc;
    pixel_format_info info;
};

// One choice per format, which packed spreads over the descriptor's separate flags. The float
// variants exist because a format can need two flags at once.
enum class kind { plain, mono, yuv, mono_float, plain_float, hsv, yuv_float, polarization, pwl };

// Members not set here, plane_count among them, keep the type's own initial values.
// layout::image_bytes multiplies by plane_count, so a different initial value there would change
// the sizes of the packed formats.
constexpr pixel_format_info packed(int32_t bits, kind k = kind::plain, int32_t width_multiple = 1,
                                   int32_t height_multiple = 1)
{
    pixel_format_info info;
    info.bits_per_pixel = bits;
    // kind::mono_float sets both is_mono and is_float, while kind::plain leaves all the flags
    // false, as for the Bayer and BGR formats.
    info.is_mono = k == kind::mono || k == kind::mono_float;
    info.is_yuv = k == kind::yuv || k == kind::yuv_float;
    info.is_float = k == kind::mono_float || k == kind::plain_float || k == kind::yuv_float;
    info.is_hsv = k == kind::hsv;
    info.is_polarization = k == kind::polarization;
    info.is_pwl = k == kind::pwl;
    info.width_multiple = width_multiple;
    info.height_multiple = height_multiple;
    return info;
}

// Takes the overall values from a packed descriptor and adds the planes, their number deduced from
// the braced list. N must fit the descriptor's planes array; the largest use here has four.
template <std::size_t N>
constexpr pixel_format_info planar(pixel_format_info info, const plane_info (&planes)[N])
{
    info.plane_count = static_cast<int32_t>(N);
    for (std::size_t i = 0; i < N; ++i)
        info.planes[i] = planes[i];
    return info;
}

// The array of 5 is four characters and the terminator, so a shorter code must be padded, as in
// "Y16 ". The plane's fourcc is itself a row of format_table with the same bits. The one divisor
// serves both directions: 2 leaves a quarter of the pixels.
constexpr plane_info plane(const char (&fourcc)[5], int32_t bits, int32_t divisor = 1)
{
    return {make_fourcc(fourcc), bits, divisor, divisor};
}

constexpr auto mono8 = packed(8, kind::mono);
constexpr auto mono16 = packed(16, kind::mono);
// The width multiple is the smallest group of pixels that fills whole bytes: 4 x 10 bits are 5
// bytes, and for 12 bits below, 2 pixels are 3 bytes.
constexpr auto mono10_packed = packed(10, kind::mono, 4);
constexpr auto mono12_packed = packed(12, kind::mono, 2);
constexpr auto mono_float = packed(32, kind::mono_float);
constexpr auto bayer8 = packed(8);
constexpr auto bayer16 = packed(16);
constexpr auto bayer10_packed = packed(10, kind::plain, 4);
constexpr auto bayer12_packed = packed(12, kind::plain, 2);
constexpr auto bayer_float = packed(32, kind::plain_float);
constexpr auto yuv422 = packed(16, kind::yuv, 2);
constexpr auto yuv411 = packed(12, kind::yuv, 4);
// The 12 bits are the average per pixel: 8 of luma and 2 x 8 / 4 of chroma. 'I420' and 'YV12'
// share this descriptor, so the order of their chroma planes cannot be read from it.
constexpr auto yuv420_planar =
    planar(packed(12, kind::yuv, 2, 2), {plane("Y800", 8), plane("RAW1", 8, 2), plane("RAW1", 8, 2)});
constexpr auto polarization8 = packed(8, kind::polarization, 2, 2);
constexpr auto polarization12 = packed(12, kind::polarization, 2, 2);
constexpr auto polarization16 = packed(16, kind::polarization, 2, 2);
constexpr auto polarization32 = packed(32, kind::polarization);
constexpr auto polarization64 = packed(64, kind::polarization);

// A nonzero code without a row still counts as one plane, with the other members at their initial
// values; only fourcc 0 has none.
pixel_format_info unknown_format(uint32_t fourcc)
{
    pixel_format_info info;
    info.plane_count = fourcc == 0 ? 0 : 1;
    return info;
}

const fourcc_row format_table[] = {
    {make_fourcc("Y800"), mono8},
    {make_fourcc("RAW1"), mono8},
    {make_fourcc("Y10 "), mono16},
    {make_fourcc("Y12 "), mono16},
    {make_fourcc("Y16 "), mono16},
    {make_fourcc("RAW2"), mono16},
    {make_fourcc("RAW3"), packed(24, kind::mono)},
    {make_fourcc("RAW4"), packed(32, kind::mono)},
    {make_fourcc("Y10P"), mono10_packed},
    {make_fourcc("Y10p"), mono10_packed},
    {make_fourcc("Y12P"), mono12_packed},
    {make_fourcc("Y1DP"), mono12_packed},
    {make_fourcc("Y12p"), mono12_packed},
    {make_fourcc("MONf"), mono_float},
    {make_fourcc("RAWf"), mono_float},
    {make_fourcc("BA81"), bayer8},
    {make_fourcc("RGGB"), bayer8},
    {make_fourcc("GRBG"), bayer8},
    {make_fourcc("GBRG"), bayer8},
    {make_fourcc("BA10"), bayer16},
    {make_fourcc("GB10"), bayer16},
    {make_fourcc("BG10"), bayer16},
    {make_fourcc("RG10"), bayer16},
    {make_fourcc("BA12"), bayer16},
    {make_fourcc("GB12"), bayer16},
    {make_fourcc("BG12"), bayer16},
    {make_fourcc("RG12"), bayer16},
    {make_fourcc("BA16"), bayer16},
    {make_fourcc("GB16"), bayer16},
    {make_fourcc("BG16"), bayer16},
    {make_fourcc("RG16"), bayer16},
    {make_fourcc("GBAP"), bayer10_packed},
    {make_fourcc("BGAP"), bayer10_packed},
    {make_fourcc("RGAP"), bayer10_packed},
    {make_fourcc("GRAP"), bayer10_packed},
    {make_fourcc("GBAp"), bayer10_packed},
    {make_fourcc("BGAp"), bayer10_packed},
    {make_fourcc("RGAp"), bayer10_packed},
    {make_fourcc("GRAp"), bayer10_packed},
    {make_fourcc("GBCP"), bayer12_packed},
    {make_fourcc("BGCP"), bayer12_packed},
    {make_fourcc("RGCP"), bayer12_packed},
    {make_fourcc("GRCP"), bayer12_packed},
    {make_fourcc("GBDP"), bayer12_packed},
    {make_fourcc("BGDP"), bayer12_packed},
    {make_fourcc("RGDP"), bayer12_packed},
    {make_fourcc("GRDP"), bayer12_packed},
    {make_fourcc("GBCp"), bayer12_packed},
    {make_fourcc("BGCp"), bayer12_packed},
    {make_fourcc("RGCp"), bayer12_packed},
    {make_fourcc("GRCp"), bayer12_packed},
    {make_fourcc("BAf0"), bayer_float},
    {make_fourcc("GBf0"), bayer_float},
    {make_fourcc("BGf0"), bayer_float},
    {make_fourcc("RGf0"), bayer_float},
    {make_fourcc("BGR3"), packed(24)},
    {make_fourcc("BGR4"), packed(32)},
    {make_fourcc("RGB6"), packed(64)},
    {make_fourcc("HSV3"), packed(24, kind::hsv)},
    {make_fourcc("HSV4"), packed(32, kind::hsv)},
    {make_fourcc("YUY2"), yuv422},
    {make_fourcc("UYVY"), yuv422},
    {make_fourcc("Y411"), yuv411},
    {make_fourcc("Y412"), yuv411},
    {make_fourcc("I420"), yuv420_planar},
    {make_fourcc("YV12"), yuv420_planar},
    {make_fourcc("SGB6"), planar(packed(12, kind::yuv, 2, 2), {plane("Y800", 8), plane("RAW2", 16, 2)})},
    {make_fourcc("YU8p"), planar(packed(24, kind::yuv), {plane("Y800", 8), plane("RAW1", 8), plane("RAW1", 8)})},
    {make_fourcc("YUGp"), planar(packed(48, kind::yuv), {plane("Y16 ", 16), plane("RAW2", 16), plane("RAW2", 16)})},
    {make_fourcc("YUfp"),
     planar(packed(96, kind::yuv_float), {plane("MONf", 32), plane("RAW4", 32), plane("RAW4", 32)})},
    {make_fourcc("P180"), polarization8},
    {make_fourcc("P280"), polarization8},
    {make_fourcc("P116"), polarization16},
    {make_fourcc("P216"), polarization16},
    {make_fourcc("P1CP"), polarization12},
    {make_fourcc("P2CP"), polarization12},
    {make_fourcc("P1Cp"), polarization12},
    {make_fourcc("P2Cp"), polarization12},
    {make_fourcc("PPB1"), polarization32},
    {make_fourcc("ADI1"), polarization32},
    {make_fourcc("PPM1"), polarization32},
    {make_fourcc("ADC1"), polarization64},
    {make_fourcc("PPB2"), polarization64},
    {make_fourcc("ADI2"), polarization64},
    {make_fourcc("PPM2"), polarization64},
    {make_fourcc("ADC2"), packed(128, kind::polarization)},
    {make_fourcc("ADp1"),
     planar(packed(8, kind::polarization), {plane("RAW1", 8), plane("RAW1", 8), plane("RAW1", 8), plane("RAW1", 8)})},
    {make_fourcc("ADp2"), planar(packed(16, kind::polarization),
                                 {plane("RAW2", 16), plane("RAW2", 16), plane("RAW2", 16), plane("RAW2", 16)})},
    {make_fourcc("PWL1"), packed(12, kind::pwl, 2)},
    {make_fourcc("PWL2"), packed(16, kind::pwl)},
    {make_fourcc("PWL3"), packed(16, kind::pwl)},
    {make_fourcc("MJPG"), packed(0)},
};

// Subsampled 4:2:0 layouts whose size is the luma plane plus two quarter-size chroma planes.
constexpr uint32_t yuv420_fourccs[] = {make_fourcc("I420"), make_fourcc("YV12"), make_fourcc("SGB6")};

// Keeps the low 32 bits, so a result is exact up to 2^31 - 1. Code that handles larger images
// needs the 64-bit layout functions.
int32_t narrow(int64_t value) noexcept
{
    return static_cast<int32_t>(value);
}

} // namespace

pixel_format_info img_descriptor_for_fourcc(uint32_t fourcc) noexcept
{
    const auto* row = std::ranges::find(format_table, fourcc, &fourcc_row::fourcc);
    return row != std::end(format_table) ? row->info : unknown_format(fourcc);
}

int32_t bits_per_pixel(uint32_t fourcc) noexcept
{
    return img_descriptor_for_fourcc(fourcc).bits_per_pixel;
}

int32_t plane_count(uint32_t fourcc) noexcept
{
    return img_descriptor_for_fourcc(fourcc).plane_count;
}

bool is_planar(uint32_t fourcc) noexcept
{
    return plane_count(fourcc) > 1;
}

// For a planar format this is the line of the first plane alone: 'I420' at width 640 gives 640 x 8
// = 5120 bits, not 640 x 12.
int32_t line_bits(uint32_t fourcc, int32_t width) noexcept
{
    return narrow(layout::line_bits(img_descriptor_for_fourcc(fourcc), width));
}

int32_t line_bytes(uint32_t fourcc, int32_t width) noexcept
{
    return narrow(layout::line_bytes(img_descriptor_for_fourcc(fourcc), width));
}

int32_t image_size_for_fourcc(uint32_t fourcc, int32_t width, int32_t height) noexcept
{
    return narrow(layout::image_bytes(fourcc, width, height));
}

int32_t plane_line_bytes(uint32_t fourcc, int32_t width, int plane) noexcept
{
    const auto info = img_descriptor_for_fourcc(fourcc);
    // Without separate planes the plane index is ignored and the whole line is returned;
    // plane_size does the same.
    if (info.plane_count < 2)
        return narrow(layout::line_bytes(info, width));
    if (plane < 0 || plane >= info.plane_count)
        return 0;
    // For 'I420' at width 640, plane 1 has 640 x 8 / 2 / 8 = 320 bytes a row; for 'SGB6' it has
    // 640, as its 16 bits make up for the halved width.
    return narrow(layout::plane_row_bytes(info.planes[plane], width));
}

int32_t plane_size(uint32_t fourcc, int32_t width, int32_t height, int plane) noexcept
{
    const auto info = img_descriptor_for_fourcc(fourcc);
    if (info.plane_count < 2)
        return narrow(int64_t{height} * layout::line_bytes(info, width));
    if (plane < 0 || plane >= info.plane_count)
        return 0;
    const auto& p = info.planes[plane];
    // Multiplying by the height before dividing keeps the half row of an odd height: 'I420' at 640
    // x 5 gives 5 x 320 / 2 = 800 bytes for plane 1, the same chroma share as in image_bytes.
    // Dividing the height first would give 640.
    return narrow(int64_t{height} * layout::plane_row_bytes(p, width) / p.vertical_divisor);
}

namespace layout {

int64_t line_bits(const pixel_format_info& info, int64_t width) noexcept
{
    if (info.plane_count < 2)
        return width * info.bits_per_pixel;
    return width * info.planes[0].bits_per_pixel / info.planes[0].horizontal_divisor;
}

int64_t line_bytes(const pixel_format_info& info, int64_t width) noexcept
{
    // Rounds down, so a width off the multiple loses its last partial byte: 'Y10p' at width 4 has
    // 40 bits, 5 bytes, but at width 5 has 50 bits and gives 6.
    return line_bits(info, width) / 8;
}

int64_t plane_row_bytes(const plane_info& plane, int64_t width) noexcept
{
    return width * plane.bits_per_pixel / plane.horizontal_divisor / 8;
}

int64_t image_bytes(uint32_t fourcc, int64_t width, int64_t height) noexcept
{
    // These planes differ in size, so the general formula below does not fit them. At 640 x 480
    // this gives 307200 + 76800 x 2 = 460800 bytes; 'SGB6' has one chroma plane of 16 bits, which
    // comes to the same.
    if (std::ranges::find(yuv420_fourccs, fourcc) != std::end(yuv420_fourccs))
        return width * height + width * height / 4 * 2;
    const auto info = img_descriptor_for_fourcc(fourcc);
    // Holds only where each plane is as large as the first: 'YU8p' at 640 x 480 gives 3 x 480 x
    // 640 = 921600. A new subsampled planar format therefore needs a case of its own, or a place
    // in yuv420_fourccs if it is 4:2:0 with 8-bit samples.
    return info.plane_count * height * line_bytes(info, width);
}

} // namespace layout
} // namespace img
