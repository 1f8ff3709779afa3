#include "img_pipe/polarization_transforms.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"

#include <img/fourcc.h>
#include <img/image_copy.h>
#include <img/overlay/draw_text.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace img_pipe::impl::transform_helper {
namespace {

using img::img_descriptor;
using img::make_fourcc;

constexpr uint32_t mono8_sensor = make_fourcc("P180");
constexpr uint32_t colour8_sensor = make_fourcc("P280");
constexpr uint32_t mono16_sensor = make_fourcc("P116");
constexpr uint32_t colour16_sensor = make_fourcc("P216");
constexpr uint32_t bgra32 = make_fourcc("BGR4");

constexpr std::string_view colour_mode_text = "Not intended for Color cameras";

// The 12-bit packed sensor layouts, the unpacking layout whose samples they share and whether they are colour.
struct packed_sensor
{
    uint32_t fourcc;
    uint32_t samples;
    bool colour;
};

constexpr packed_sensor packed_sensors[] = {
    {make_fourcc("P1CP"), make_fourcc("Y12P"), false},
    {make_fourcc("P2CP"), make_fourcc("Y12P"), true},
    {make_fourcc("P1Cp"), make_fourcc("Y12p"), false},
    {make_fourcc("P2Cp"), make_fourcc("Y12p"), true},
};

const packed_sensor* find_packed_sensor(uint32_t fourcc) noexcept
{
    const auto* it = std::ranges::find(packed_sensors, fourcc, &packed_sensor::fourcc);
    return it == std::end(packed_sensors) ? nullptr : it;
}

img_descriptor retyped(const img_descriptor& image, uint32_t fourcc) noexcept
{
    img_descriptor view = image;
    view.fourcc = fourcc;
    return view;
}

// Whole 2x2 cells only: the half-size conversions write nothing for anything else, and what follows them must then
// not run on scratch that was never written. Rows run either way (a negative pitch is a bottom-up image).
bool covers_whole_cells(const img_descriptor& src) noexcept
{
    return src.width >= 2 && src.height >= 2 && src.width % 2 == 0 && src.height % 2 == 0 &&
           std::abs(int64_t{src.planes[0].pitch}) >= img::line_bytes(src.fourcc, src.width);
}

img_descriptor half_size_scratch(transform_state& state, uint32_t fourcc, const img_descriptor& src) noexcept
{
    return make_scratch_image(state, fourcc, src.width / 2, src.height / 2);
}

// Whole cells into a destination of half the source's dimensions; for anything else the half-size products cannot
// run, and the destination is left as it is.
bool halves_into(const img_descriptor& dst, const img_descriptor& src) noexcept
{
    return covers_whole_cells(src) && dst.width == src.width / 2 && dst.height == src.height / 2;
}

// The sensor's samples as they are, row by row through each image's pitch; images of other dimensions are left.
bool copy_raw_rows(const img_descriptor& dst, const img_descriptor& src) noexcept
{
    if (dst.width != src.width || dst.height != src.height)
        return false;
    img::copy_plane_rows(dst.planes[0].data, dst.planes[0].pitch, src.planes[0].data, src.planes[0].pitch,
                         dst.height, img::line_bytes(dst.fourcc, dst.width));
    return true;
}

// Each step of a chain below runs only when the one before it wrote its image, so that nothing goes on from a
// temporary nothing wrote.
bool convert(transform_state& state, const img_descriptor& dst, const img_descriptor& src)
{
    return functions::transform_image(state, dst, src);
}

// The backends' visualization of a polarized image.
bool visualize(transform_state& state, const img_descriptor& dst, const img_descriptor& src, int32_t mode)
{
    return functions::transform_pol_fmt_to_visualization(state, dst, src, mode);
}

// Angle, degree, intensity and zeros, each a half-size image; the degree and intensity planes of a colour sensor
// are Bayer mosaics.
using adi_planes = std::array<img_descriptor, 4>;

std::optional<adi_planes> transform_polarization_bayerXX_to_ADI_planes(transform_state& state,
                                                                      const img_descriptor& src)
{
    profile_scope scope{"transform_polarization_bayerXX_to_ADI_planes"};
    const bool eight_bit = src.fourcc == colour8_sensor || src.fourcc == mono8_sensor;
    if (!covers_whole_cells(src))
        return std::nullopt;
    const auto planes = half_size_scratch(state, make_fourcc(eight_bit ? "ADp1" : "ADp2"), src);
    if (!has_pixels(planes) || !convert(state, planes, src))
        return std::nullopt;
    const uint32_t mono = make_fourcc(eight_bit ? "Y800" : "Y16 ");
    const uint32_t mosaic = make_fourcc(eight_bit ? "BA81" : "BG16");
    return adi_planes{plane_view(planes, 0, mono), plane_view(planes, 1, mosaic), plane_view(planes, 2, mosaic),
                      plane_view(planes, 3, mono)};
}

// The angle plane beside the demosaiced degree and intensity planes; planes too small or odd for the demosaic
// stop it before dst is written.
bool transform_polarization_bayerXX_to_ADI_rgb(transform_state& state, const img_descriptor& dst,
                                               const img_descriptor& src)
{
    profile_scope scope{"transform_polarization_bayerXX_to_ADI_rgb"};
    const auto planes = transform_polarization_bayerXX_to_ADI_planes(state, src);
    if (!planes)
        return false;
    const uint32_t colour = make_fourcc(src.fourcc == colour8_sensor ? "BGR4" : "RGB6");
    const auto degree = make_scratch_image(state, colour, dst.width, dst.height);
    const auto intensity = make_scratch_image(state, colour, dst.width, dst.height);
    return has_pixels(degree) && has_pixels(intensity) &&
           functions::transform_by_matrix_to_dst(state, degree, (*planes)[1]) &&
           functions::transform_by_matrix_to_dst(state, intensity, (*planes)[2]) &&
           functions::transform_pol_accu_adi_rgb(state, dst, (*planes)[0], degree, intensity);
}

bool transform_polarization_inner_img_to_XX(transform_state& state, const img_descriptor& dst,
                                            const img_descriptor& src)
{
    profile_scope scope{"transform_polarization_inner_img_to_XX"};
    const bool colour_adi = (src.fourcc == colour8_sensor && dst.fourcc == make_fourcc("ADC1")) ||
                            (src.fourcc == colour16_sensor && dst.fourcc == make_fourcc("ADC2"));
    if (colour_adi)
        return transform_polarization_bayerXX_to_ADI_rgb(state, dst, src);
    return convert(state, dst, src);
}

// Angle as hue and degree as saturation, at full value (mode 2) or at the intensity (modes 5 and above), as a
// half-size "HSV4" image; no image when nothing was written.
img_descriptor hue_visualization(transform_state& state, const img_descriptor& src, int32_t mode)
{
    auto hsv = half_size_scratch(state, make_fourcc("ADI1"), src);
    if (!has_pixels(hsv))
        return {};
    if (mode == 2 ? !visualize(state, hsv, src, mode) : !convert(state, hsv, src))
        return {};
    return retyped(hsv, make_fourcc("HSV4"));
}

// The half-size grey image of modes 0, 1, 3 and 4; no image when nothing was written.
img_descriptor grey_visualization(transform_state& state, const img_descriptor& src, int32_t mode)
{
    const uint32_t grey = make_fourcc("Y800");
    if (mode <= 1) {
        const auto planes = transform_polarization_bayerXX_to_ADI_planes(state, src);
        return planes ? retyped((*planes)[mode == 0 ? 2 : 1], grey) : img_descriptor{};
    }
    const auto image = half_size_scratch(state, grey, src);
    if (!has_pixels(image))
        return {};
    if (mode == 3)
        return visualize(state, image, src, mode) ? image : img_descriptor{};
    const auto adi = half_size_scratch(state, make_fourcc("ADI1"), src);
    if (!has_pixels(adi) || !convert(state, adi, retyped(src, mono8_sensor)))
        return {};
    return visualize(state, image, adi, mode) ? image : img_descriptor{};
}

// A colour sensor's grey images are mosaics of its Bayer colours, and demosaiced; a mono sensor's are shown grey.
// The colour sensor's text is all its modes 5 and above draw: the rest of dst keeps what it held.
bool transform_polarization_to_visualization(transform_state& state, const img_descriptor& dst,
                                             const img_descriptor& src, int32_t requested_mode)
{
    const int32_t mode = std::max(requested_mode, 0);
    const bool colour = src.fourcc == colour8_sensor;
    if (colour && mode >= 5) {
        img_descriptor target = dst;
        img_overlay::draw_text(target, {-1, -1}, 3, colour_mode_text, img_overlay::white_on_red);
        return true;
    }
    if (!halves_into(dst, src))
        return false;
    if (mode == 2 || mode >= 5) {
        const auto hsv = hue_visualization(state, src, mode);
        return has_pixels(hsv) && convert(state, dst, hsv);
    }
    const auto grey = grey_visualization(state, src, mode);
    if (!has_pixels(grey))
        return false;
    if (colour)
        return functions::transform_by_matrix_to_dst(state, dst, retyped(grey, make_fourcc("BA81")));
    return convert(state, dst, grey);
}

} // namespace

bool transform_polarization_img_to_XX(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                      const transform_pipe_params& params, tonemapping_result&)
{
    profile_scope scope{"transform_polarization_img_to_XX"};
    const bool eight_bit_sensor = src.fourcc == mono8_sensor || src.fourcc == colour8_sensor;
    if (eight_bit_sensor && dst.fourcc == bgra32)
        return transform_polarization_to_visualization(state, dst, src, params.polarization_mode);
    if (eight_bit_sensor && dst.fourcc == make_fourcc("RAW1"))
        return copy_raw_rows(dst, src);
    const auto* packed = find_packed_sensor(src.fourcc);
    if (dst.fourcc == make_fourcc("RAW2")) {
        if (packed != nullptr)
            return functions::transform_image(state, dst, retyped(src, packed->samples));
        return (src.fourcc == mono16_sensor || src.fourcc == colour16_sensor) && copy_raw_rows(dst, src);
    }
    if (!halves_into(dst, src))
        return false;
    if (packed == nullptr)
        return transform_polarization_inner_img_to_XX(state, dst, src);
    const auto unpacked = make_scratch_image(state, make_fourcc("Y16 "), src.width, src.height);
    return has_pixels(unpacked) && convert(state, unpacked, retyped(src, packed->samples)) &&
           transform_polarization_inner_img_to_XX(state, dst,
                                                  retyped(unpacked, packed->colour ? colour16_sensor : mono16_sensor));
}

} // namespace img_pipe::impl::transform_helper
