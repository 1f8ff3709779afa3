/*
 * Pairs each conversion kernel with the scratch bytes it needs, worked out from formats and
 * dimensions alone. The small helpers price one buffer each, and the builders combine them: a sum
 * makes room for buffers side by side, a maximum for one buffer that serves several uses. The
 * total becomes the arena's reservation before the kernel runs, so a kernel that takes another
 * temporary needs its term added here. Too small a total shows up as a refused piece during the
 * conversion.
 */
#include "transform_builders.h"

#include "img_pipe/bayer_transform_kernels.h"
#include "img_pipe/inplace_transform_kernels.h"
#include "img_pipe/mono_transform_kernels.h"
#include "img_pipe/polarization_transforms.h"
#include "img_pipe/pwl_transform_kernels.h"
#include "img_pipe/scratch_arena.h"
#include "img_pipe/transform_kernels.h"
#include "img_pipe/yuv_transform_kernels.h"

#include <img/fourcc.h>
#include <img/layout_rules.h>
#include <pixel_convert/adjustment_scratch.h>

#include <algorithm>

namespace img_pipe::builders {
namespace {

using namespace impl::transform_helper;
using img::make_fourcc;

// Every term counts as the arena hands it out: rounded up to its granularity.
int64_t rounded(int64_t bytes) noexcept
{
    // Rounding each term matters: two pieces one byte over a granule take two granules each, four
    // in all, while their rounded sum would give only three. Negative sizes count as 0.
    return scratch_arena::rounded(std::max<int64_t>(bytes, 0));
}

// S(F): an image of FourCC F at the type's dimensions.
int64_t image_of(const char (&fourcc)[5], const img_type& at) noexcept
{
    // The array of five is four characters and the terminator, so a literal of another length does
    // not compile.
    return rounded(img::layout::image_bytes(make_fourcc(fourcc), at.width, at.height));
}

// S(type): an image of the type itself.
int64_t image_of(const img_type& type) noexcept
{
    return rounded(img::layout::image_bytes(type.fourcc, type.width, type.height));
}

int64_t pixelfix_bytes(const img_type& type) noexcept
{
    return rounded(pixel_convert::pixelfix_scratch_size(type));
}

int64_t tonemap_bytes(const img_type& type) noexcept
{
    return rounded(pixel_convert::tonemap_row_scratch_size(type));
}

// The in-place slot stays null. The lookup for two images reads only the transform slot, and a
// selection with both slots null counts as no transform.
transform_selection two_image(transform_kernel kernel, int64_t scratch) noexcept
{
    return {kernel, nullptr, scratch};
}

transform_selection in_place(inplace_transform_kernel kernel, int64_t scratch) noexcept
{
    return {nullptr, kernel, scratch};
}

// The mono chain's work buffer: pixel fix, tone-mapping lines or a copy of the image, whichever is largest.
int64_t mono_work_bytes(const img_type& dst) noexcept
{
    return std::max({pixelfix_bytes(dst), tonemap_bytes(dst), image_of("Y800", dst)});
}

bool is_any_of(uint32_t fourcc, std::initializer_list<const char*> names) noexcept
{
    // Four characters of each name are read, so a shorter one would be read past its end.
    return std::ranges::any_of(names, [fourcc](const char* n) { return make_fourcc(n[0], n[1], n[2], n[3]) == fourcc; });
}

} // namespace

transform_selection bgr_and_yuv_to_mono8(const img_type&, const img_type&)
{
    // Zero bytes is a valid reservation, but it leaves the arena without a block: a kernel
    // selected this way gets nothing if it asks for a piece.
    return two_image(transform_BGRXX_and_YUV_to_MONO8, 0);
}

transform_selection bgr_to_bgr_layout(const img_type&, const img_type&)
{
    return two_image(transform_BGRXX_to_BGRXX, 0);
}

transform_selection bgr_to_bayer_or_mono(const img_type&, const img_type&)
{
    return two_image(transform_BGRXX_to_ByXX, 0);
}

transform_selection bgr_to_yuv(const img_type&, const img_type&)
{
    return two_image(transform_BGRXX_to_YuvXX, 0);
}

transform_selection bgr_copy(const img_type&, const img_type&)
{
    return two_image(transform_bgr_to_bgr, 0);
}

transform_selection yuv_to_bgr(const img_type&, const img_type&)
{
    return two_image(transform_yuv_to_bgr, 0);
}

transform_selection yuv_packed_to_yuv_planar(const img_type&, const img_type&)
{
    return two_image(transform_yuv_packed_to_yuv_planar, 0);
}

// A row whose kernel is still null selects nothing; its scratch size is already fixed.

transform_selection bayer8_to_raw8(const img_type&, const img_type&)
{
    return two_image(transform_by8_to_raw8, 0);
}

transform_selection bayer16_to_raw16(const img_type&, const img_type&)
{
    return two_image(transform_by16_to_raw16, 0);
}

// A Bayer destination may be green-filtered from an unpacked copy; a "RAW1" one is only unpacked.
transform_selection bayer_packed_to_out(const img_type& dst, const img_type&)
{
    return two_image(transform_by_packed_to_out, dst.fourcc == make_fourcc("RAW1") ? 0 : image_of(dst));
}

transform_selection pwl_to_float_image(const img_type&, const img_type&)
{
    // The kernel decompands straight into dst and takes no temporaries.
    return two_image(transform_pwl_to_float_image, 0);
}

transform_selection bayer8_to_mono8(const img_type& dst, const img_type&)
{
    return two_image(transform_Bayer8_to_MONO8, image_of("BGR3", dst));
}

transform_selection bayer_deep_to_mono8(const img_type& dst, const img_type&)
{
    // One RAW1 buffer more than the 8-bit builder above reserves.
    return two_image(transform_BayerXX_to_MONO8, image_of("BGR3", dst) + image_of("RAW1", dst));
}

transform_selection mono8_to_bgrx(const img_type& dst, const img_type&)
{
    // mono_work_bytes is never below one Y800 image, so the total is at least three of them.
    return two_image(transform_MONO8_to_BGRx, mono_work_bytes(dst) + 2 * image_of("Y800", dst));
}

transform_selection mono8_to_yuv411_planar(const img_type& dst, const img_type&)
{
    return two_image(transform_MONO8_to_YUV411_planar, mono_work_bytes(dst) + 2 * image_of("Y800", dst));
}

transform_selection mono_deep_to_yuv411_planar(const img_type& dst, const img_type&)
{
    // The deep source costs one more Y800 image than the 8-bit one, which makes at least four.
    return two_image(transform_MONOXX_to_YUV411_planar, mono_work_bytes(dst) + 3 * image_of("Y800", dst));
}

transform_selection mono_deep_to_bgra32(const img_type& dst, const img_type&)
{
    return two_image(transform_MonoXX_to_BGRA32, mono_work_bytes(dst) + 3 * image_of("Y800", dst));
}

transform_selection mono8or16_to_mono8or16(const img_type& dst, const img_type& src)
{
    // The image term follows src, not dst: going from 16 to 8 bits it is twice what dst's format
    // would give, before rounding. Pixel fix and tone mapping share one buffer through the
    // maximum.
    return two_image(transform_Mono8or16_to_Mono8or16,
                     std::max(pixelfix_bytes(dst), tonemap_bytes(dst)) + image_of(src));
}

transform_selection mono_deep_to_mono8or16(const img_type& dst, const img_type&)
{
    // Here pixel fix and tone mapping are added, so each has its own room, unlike in the builder
    // above.
    return two_image(transform_MonoXX_to_Mono8or16, pixelfix_bytes(dst) + tonemap_bytes(dst) + image_of(dst));
}

transform_selection bayer8_to_bgr(const img_type& dst, const img_type& src)
{
    return two_image(transform_bayer8_to_bgr_helper, 2 * image_of("YU8p", dst) + image_of(src) + tonemap_bytes(dst));
}

transform_selection bayer_deep_to_bgra32(const img_type& dst, const img_type& src)
{
    // The terms of bayer8_to_bgr and a BA81 image at dst's dimensions.
    return two_image(transform_by10or12or16_to_bgra32,
                     2 * image_of("YU8p", dst) + image_of(src) + tonemap_bytes(dst) + image_of("BA81", dst));
}

transform_selection pwl_bayer_to_x(const img_type& dst, const img_type& src)
{
    // The kernel keeps its RGGB mosaic while it calls the helper that bayer8_to_bgr selects, so
    // that builder's terms come back here. The RGf0 image is used only with tone mapping, but the
    // builder does not see the parameters and has to reserve for the larger case.
    return two_image(transform_pwl_bayer_to_x, 2 * image_of("YU8p", dst) + image_of(src) + tonemap_bytes(dst) +
                                                   image_of("RGf0", dst) + image_of("RGGB", dst));
}

transform_selection bayer_deep_to_bgra64(const img_type& dst, const img_type&)
{
    return two_image(transform_by10or12or16_to_bgra64, tonemap_bytes(dst) + 2 * image_of("YUGp", dst));
}

transform_selection bayer_deep_to_raw16(const img_type& dst, const img_type&)
{
    return two_image(transform_by1x_to_raw16, image_of(dst));
}

transform_selection yuv_to_yuv_via_yuv8p(const img_type& dst, const img_type&)
{
    return two_image(transform_yuv_to_yuv_via_yuv8p, 2 * image_of("YU8p", dst));
}

transform_selection polarization_to_xx(const img_type& dst, const img_type& src)
{
    // This source format changes the scratch only for a BGR4 destination; the sums further down do
    // not look at it.
    const bool from_bayer_sensor = src.fourcc == make_fourcc("P280");
    if (dst.fourcc == make_fourcc("BGR4")) {
        if (from_bayer_sensor)
            return two_image(transform_polarization_img_to_XX,
                             image_of("ADp1", dst) + image_of("ADC1", dst) + 2 * image_of("BGR4", dst));
        return two_image(transform_polarization_img_to_XX, image_of("ADp1", dst) + image_of("Y800", dst));
    }
    int64_t scratch = 0;
    // Sized by src on purpose: apart from the raw layouts, dst has half the width and height, so a
    // Y16 image of the source takes four times the bytes of one at dst's dimensions.
    if (is_any_of(src.fourcc, {"P1CP", "P2CP", "P1Cp", "P2Cp"}))
        scratch += image_of("Y16 ", src);
    // Adds to the term above, so a source from that list going to ADC1 or ADC2 reserves both.
    // Other destinations add nothing here.
    if (dst.fourcc == make_fourcc("ADC1"))
        scratch += image_of("ADp1", dst) + 2 * image_of("BGR4", dst);
    else if (dst.fourcc == make_fourcc("ADC2"))
        scratch += image_of("ADp2", dst) + 2 * image_of("RGB6", dst);
    return two_image(transform_polarization_img_to_XX, scratch);
}

transform_selection unary_bayer8(const img_type& image)
{
    return in_place(transform_unary_by8,
                    tonemap_bytes(image) + image_of("BGR3", image) + image_of(image) + 2 * image_of("YU8p", image));
}

transform_selection unary_bayer_deep(const img_type& image)
{
    // Tone mapping is priced for BG16 at the image's dimensions, not for the image's own format,
    // in line with the BG16 buffer reserved below.
    const img_type bayer16{make_fourcc("BG16"), image.width, image.height};
    return in_place(transform_unary_byXX, tonemap_bytes(bayer16) + image_of("RGB6", image) +
                                              2 * image_of("YUGp", image) + image_of("BG16", image));
}

transform_selection unary_mono8or16(const img_type& image)
{
    // The same formula as mono8or16_to_mono8or16 with the image as both dst and src.
    return in_place(transform_unary_mono8or16,
                    std::max(pixelfix_bytes(image), tonemap_bytes(image)) + image_of(image));
}

transform_selection unary_mono_deep(const img_type& image)
{
    // The trailing space belongs to the code, since a FourCC has four characters. Row scratch is
    // priced for this 16-bit format, not for the image's own.
    const img_type mono16{make_fourcc("Y16 "), image.width, image.height};
    return in_place(transform_unary_MonoXX,
                    std::max(pixelfix_bytes(mono16), tonemap_bytes(mono16)) + 2 * image_of("Y16 ", image));
}

transform_selection unary_yuv_packed(const img_type& image)
{
    return in_place(transform_unary_yuv_packed, tonemap_bytes(image) + 2 * image_of("YU8p", image));
}

} // namespace img_pipe::builders
