/*
 * Turns Bayer mosaics into colour, mono or raw images. The colour routes bring the mosaic into a
 * form that may be changed, run the green filter, white balance and tone mapping on it, and then
 * demosaic it, either straight into the destination or through a planar YUV image on which gamma
 * and sharpening work. The raw routes do not demosaic: they view the destination under a Bayer
 * FourCC and filter and balance it there. Intermediate images lie in scratch memory taken from the
 * state, and a step that fails ends the kernel with false.
 */
#include "img_pipe/bayer_transform_kernels.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/lut_context.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/yv12_view.h"

#include <img/fourcc.h>
#include <pixel_convert/packing_class.h>

#include <algorithm>
#include <array>
#include <span>

namespace img_pipe::impl::transform_helper {
namespace {

using img::img_descriptor;
using img::make_fourcc;

// The FourCCs of one depth, indexed by Bayer phase.
constexpr std::array<uint32_t, 4> bayer8_by_phase = {make_fourcc("BA81"), make_fourcc("GBRG"), make_fourcc("GRBG"),
                                                     make_fourcc("RGGB")};
// The phases stand in the same order as in the 8-bit table, so one index picks matching layouts
// from both: index 1 is GBRG there and GB16 here.
constexpr std::array<uint32_t, 4> bayer16_by_phase = {make_fourcc("BG16"), make_fourcc("GB16"), make_fourcc("BA16"),
                                                      make_fourcc("RG16")};

uint32_t same_phase(const std::array<uint32_t, 4>& family, uint32_t fourcc) noexcept
{
    // The mask keeps the index inside the four entries whatever the phase lookup returns: 5 would
    // read entry 1.
    return family[static_cast<size_t>(pixel_convert::bayer_phase_of(fourcc) & 3)];
}

// The descriptor is taken by value, so the caller's own keeps its FourCC. No pixel is converted;
// the result is the same memory under another format.
img_descriptor with_fourcc(img_descriptor image, uint32_t fourcc) noexcept
{
    image.fourcc = fourcc;
    return image;
}

// Sharpening and gamma are left out because wants_planar_route tests them. The comparisons are
// exact: only saturation 1 with hue, brightness and contrast at 0 counts as neutral.
bool wants_colour_adjustment(const transform_pipe_params& params) noexcept
{
    return params.saturation != 1.f || params.hue != 0.f || params.brightness != 0 || params.contrast != 0;
}

// The edge demosaic is chosen only while the colour adjustments are neutral, so just the colour
// matrix and empia_fix are carried over and the other fields keep their defaults.
transform_params edge_params(const transform_pipe_params& params) noexcept
{
    transform_params p;
    p.empia_fix = params.empia_fix;
    p.use_color_matrix = params.use_color_matrix;
    std::copy(std::begin(params.color_matrix), std::end(params.color_matrix), std::begin(p.color_matrix));
    return p;
}

// Gamma is not carried over here; transform_by_to_out applies it by table once the demosaic has
// written its image.
transform_params matrix_params(const transform_pipe_params& params) noexcept
{
    transform_params p;
    p.use_color_matrix = params.use_color_matrix;
    std::copy(std::begin(params.color_matrix), std::end(params.color_matrix), std::begin(p.color_matrix));
    // Contrast and brightness are scaled by 1/256: 64 becomes 0.25 and -128 becomes -0.5.
    p.contrast = static_cast<float>(params.contrast) / 256.f;
    p.brightness = static_cast<float>(params.brightness) / 256.f;
    p.saturation = params.saturation;
    p.hue = params.hue;
    return p;
}

// An image laid over a block taken earlier; no image when the block is too small for it.
img_descriptor image_over(std::span<uint8_t> block, uint32_t fourcc, int32_t width, int32_t height) noexcept
{
    const img::img_type type{fourcc, width, height};
    // The sign is tested before the cast, which would turn a negative size into a huge unsigned
    // one. A block larger than the image is accepted, so one block can hold images of different
    // formats in turn.
    if (block.empty() || type.size <= 0 || static_cast<size_t>(type.size) > block.size())
        return {};
    return img::allocate_image(type, block.data());
}

// The matrix demosaic into planar YUV `planar`, sharpened into `spare` when asked, then converted into dst. Each
// step runs only when the one before it wrote its image.
bool demosaic_through_planar(transform_state& state, const img_descriptor& dst, const img_descriptor& mosaic,
                             const transform_pipe_params& params, const img_descriptor& planar,
                             const img_descriptor& spare)
{
    // Gamma has already been applied to planar when this call returns, so sharpening works on the
    // gamma-corrected image.
    if (!has_pixels(planar) || !transform_by_to_out(state, planar, mosaic, params))
        return false;
    auto converted = planar;
    if (needs_sharpness_denoise(params)) {
        if (!has_pixels(spare) || !apply_sharpness_denoise(state, spare, planar, params))
            return false;
        // The last conversion reads the image written most recently: spare after sharpening,
        // planar otherwise.
        converted = spare;
    }
    return functions::transform_image(state, dst, converted);
}

// The edge demosaic into a scratch "BGR3", then its luma.
bool edge_demosaic_to_mono8(transform_state& state, const img_descriptor& dst, const img_descriptor& mosaic)
{
    const auto colour = make_scratch_image(state, make_fourcc("BGR3"), dst.width, dst.height);
    // Default parameters are used, so a colour matrix or adjustment in the caller's request does
    // not reach the mono result.
    if (!has_pixels(colour) || !functions::transform_by_edge_to_dst(state, colour, mosaic, transform_params{}))
        return false;
    return functions::transform_image(state, dst, colour);
}

// Filtered or copied into `view` (a destination seen in the source's format), then white-balanced; a white
// balance without a backend for the view is refused before the view is written.
bool pass_mosaic_on(transform_state& state, const img_descriptor& view, const img_descriptor& src,
                    const transform_pipe_params& params)
{
    if (!requested_adjustments_available(state, view, params, white_balance_step))
        return false;
    // The filter reads src and writes view, so it takes the place of the copy instead of following
    // it.
    const bool passed = params.bayer_inplace_filter ? apply_bayer_green_filter(state, view, src)
                                                    : copy_same_type(view, src);
    return passed && apply_whitebalance_from_params(state, view, params);
}

// Unpacked into `view` (a destination seen as a Bayer mosaic), through the green filter when asked for, then
// white-balanced; a white balance without a backend for the view is refused before the view is written.
bool unpack_mosaic_on(transform_state& state, const img_descriptor& view, const img_descriptor& src,
                      const transform_pipe_params& params)
{
    if (!requested_adjustments_available(state, view, params, white_balance_step))
        return false;
    if (params.bayer_inplace_filter) {
        // The filter takes a separate source and destination. The unpacked mosaic therefore goes
        // to scratch first and the filter writes view; without the filter the unpacking writes
        // view directly.
        const auto unpacked = make_scratch_image(state, view.fourcc, src.width, src.height);
        if (!has_pixels(unpacked) || !functions::transform_image(state, unpacked, src) ||
            !apply_bayer_green_filter(state, view, unpacked))
            return false;
    } else if (!functions::transform_image(state, view, src)) {
        return false;
    }
    return apply_whitebalance_from_params(state, view, params);
}

} // namespace

// Both requests work on planar YUV, so either one forces the detour through YU8p or YUGp. A gamma
// of exactly 1 is the neutral value.
bool wants_planar_route(const transform_pipe_params& params) noexcept
{
    return needs_sharpness_denoise(params) || params.gamma != 1.f;
}

bool transform_by_to_out(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                         const transform_pipe_params& params)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_by_to_out"};
    if (!functions::transform_by_matrix_to_dst(state, dst, src, matrix_params(params)))
        return false;
    // The gamma table is applied only to a planar destination. For other destinations a caller
    // that needs gamma has to take the planar route first, which is what wants_planar_route
    // decides.
    if (params.gamma != 1.f && (dst.fourcc == make_fourcc("YU8p") || dst.fourcc == make_fourcc("YUGp")))
        functions::apply_lut(state, dst, get_lut_context(state, params.gamma));
    return true;
}

// wb_done tells that src is already balanced, and skip_tonemap leaves tone mapping out. The
// parameters then choose the demosaic: for a BGR4 destination without force_matrix_demosaic,
// neutral values give the edge demosaic, saturation 1.2 alone gives the matrix demosaic straight
// into the destination, and gamma 2.2 gives the matrix demosaic through YU8p.
bool transform_bayer8_to_bgr_helper(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                    const transform_pipe_params& params, tonemapping_result& result, bool wb_done,
                                    bool skip_tonemap)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_bayer8_to_bgr_helper"};
    // A YV12 destination becomes an I420 view with its chroma planes exchanged, so it also meets
    // the I420 test below and goes by matrix.
    const auto out = as_i420_view(dst);
    const bool planar_route = wants_planar_route(params);
    const bool by_matrix = planar_route || wants_colour_adjustment(params) || params.force_matrix_demosaic ||
                           out.fourcc == make_fourcc("I420");
    // wb and tone only decide whether the mosaic must be writable. The steps themselves read
    // params again, limited by mosaic_steps.
    const auto wb = wb_done ? whitebalance_params{} : whitebalance_from_params(params);
    const bool tone = params.tonemapping.enable && !skip_tonemap;
    const uint32_t mosaic_steps = (wb_done ? 0u : white_balance_step) | (skip_tonemap ? 0u : tone_mapping_step);

    auto mosaic = src;
    // The filter's output is scratch and may be changed in place. Without the filter, balance or
    // tone mapping first needs a writable mosaic; when neither is wanted, src is read as it is.
    if (params.bayer_inplace_filter) {
        mosaic = make_scratch_image(state, src.fourcc, src.width, src.height);
        if (!has_pixels(mosaic) || !apply_bayer_green_filter(state, mosaic, src))
            return false;
    } else if (wb.enable || tone) {
        mosaic = writable_image(state, src);
        if (!has_pixels(mosaic))
            return false;
    }
    // Nothing has been written to the destination so far, so a refused step leaves it as it was.
    if (!apply_adjustment_steps(state, mosaic, params, mosaic_steps, result))
        return false;

    if (!by_matrix)
        return functions::transform_by_edge_to_dst(state, out, mosaic, edge_params(params));
    if (!planar_route)
        return transform_by_to_out(state, out, mosaic, params);
    const auto planar = make_scratch_image(state, make_fourcc("YU8p"), out.width, out.height);
    // The second planar image is taken only for sharpening. Otherwise the empty descriptor is
    // passed on, and demosaic_through_planar does not look at it.
    const auto spare = needs_sharpness_denoise(params)
                           ? make_scratch_image(state, make_fourcc("YU8p"), out.width, out.height)
                           : img_descriptor{};
    return demosaic_through_planar(state, out, mosaic, params, planar, spare);
}

// The form with the common kernel signature: nothing has been done to src beforehand, so white
// balance and tone mapping both remain to be run if requested.
bool transform_bayer8_to_bgr_helper(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                    const transform_pipe_params& params, tonemapping_result& result)
{
    return transform_bayer8_to_bgr_helper(state, dst, src, params, result, false, false);
}

// Reduces the samples to an 8-bit mosaic of the same phase, so that a source of phase 2 becomes
// GRBG, and leaves the rest to the 8-bit route.
bool transform_by10or12or16_to_bgra32(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                      const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_by10or12or16_to_bgra32"};
    const auto mosaic = make_scratch_image(state, same_phase(bayer8_by_phase, src.fourcc), src.width, src.height);
    if (!has_pixels(mosaic))
        return false;
    // A backend may unpack and balance in one pass; otherwise the 8-bit mosaic is balanced after unpacking.
    bool wb_done = false;
    if (params.wb_enable) {
        transform_params p;
        const auto wb = whitebalance_from_params(params);
        p.wb_enable = wb.enable;
        std::copy(std::begin(wb.gains), std::end(wb.gains), std::begin(p.wb_gains));
        // True means that the mosaic is filled and the gains are used up. Handing wb_done on keeps
        // them from being applied twice, where a gain of 1.5 would act as 2.25.
        wb_done = functions::transform_image(state, mosaic, src, p);
    }
    if (!wb_done && !functions::transform_image(state, mosaic, src))
        return false;
    return transform_bayer8_to_bgr_helper(state, dst, mosaic, params, result, wb_done, false);
}

// Works on 16-bit samples in two scratch blocks, each sized for a YUGp image of the destination's
// dimensions. For a packed source with filter and sharpening, the mosaic is unpacked into block 0
// and filtered into block 1, the planar image goes into block 0, and the sharpened one goes into
// block 1 over the mosaic.
bool transform_by10or12or16_to_bgra64(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                      const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_by10or12or16_to_bgra64"};
    const int64_t block_bytes = img::img_type{make_fourcc("YUGp"), dst.width, dst.height}.size;
    const std::array<std::span<uint8_t>, 2> blocks = {take_scratch(state, block_bytes),
                                                      take_scratch(state, block_bytes)};
    // Both blocks are required before any work starts, even on routes that use fewer, so a
    // shortage leaves dst unwritten.
    if (blocks[0].empty() || blocks[1].empty())
        return false;

    // The working mosaic, and the block it lies in (none while it is the source itself).
    const uint32_t bayer16 = same_phase(bayer16_by_phase, src.fourcc);
    auto mosaic = src;
    int occupied = -1;
    // Fills the given block from the current mosaic. mosaic and occupied change only after the
    // write succeeded, so the two keep describing the same image.
    auto move_into = [&](int block, auto&& write) {
        const auto image = image_over(blocks[static_cast<size_t>(block)], bayer16, src.width, src.height);
        if (!has_pixels(image) || !write(image, mosaic))
            return false;
        mosaic = image;
        occupied = block;
        return true;
    };
    const auto unpack = [&](const img_descriptor& d, const img_descriptor& s) {
        return functions::transform_image(state, d, s);
    };
    const auto filter = [&](const img_descriptor& d, const img_descriptor& s) {
        return apply_bayer_green_filter(state, d, s);
    };
    const auto copy = [&](const img_descriptor& d, const img_descriptor& s) { return copy_same_type(d, s); };
    if (src.fourcc != bayer16 && !move_into(0, unpack))
        return false;
    // The filter must not write over its own input, so it takes the block the mosaic does not
    // occupy. A source that is already 16-bit is filtered from its own memory into block 0.
    if (params.bayer_inplace_filter && !move_into(occupied == 0 ? 1 : 0, filter))
        return false;
    const auto wb = whitebalance_from_params(params);
    // A copy is needed only while the mosaic is still the source, its pixels are to be kept and a
    // step is about to change them. Without the flag the steps write into the source itself.
    if (occupied < 0 && (src.flags & keep_pixels_flag) != 0 && (wb.enable || params.tonemapping.enable) &&
        !move_into(0, copy))
        return false;

    if (!apply_adjustment_steps(state, mosaic, params, white_balance_step | tone_mapping_step, result))
        return false;
    if (!wants_planar_route(params))
        return transform_by_to_out(state, dst, mosaic, params);
    // The planar image takes the block the mosaic leaves free; sharpening writes into the other one.
    const size_t planar_block = occupied == 0 ? 1 : 0;
    const auto planar = image_over(blocks[planar_block], make_fourcc("YUGp"), dst.width, dst.height);
    // When the mosaic lies in scratch, spare covers its block. That is allowed because the
    // demosaic has finished reading the mosaic before sharpening writes.
    const auto spare = image_over(blocks[1 - planar_block], make_fourcc("YUGp"), dst.width, dst.height);
    return demosaic_through_planar(state, dst, mosaic, params, planar, spare);
}

// The request's parameters are ignored: the luma comes from the mosaic as it is, without filter,
// balance or tone mapping.
bool transform_Bayer8_to_MONO8(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                               const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_Bayer8_to_MONO8"};
    return edge_demosaic_to_mono8(state, dst, src);
}

bool transform_BayerXX_to_MONO8(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_BayerXX_to_MONO8"};
    // The phase is carried over to the 8-bit mosaic, because the demosaic tells the colour of a
    // sample by it.
    const auto mosaic = make_scratch_image(state, same_phase(bayer8_by_phase, src.fourcc), src.width, src.height);
    return has_pixels(mosaic) && functions::transform_image(state, mosaic, src) &&
           edge_demosaic_to_mono8(state, dst, mosaic);
}

bool transform_by8_to_raw8(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                           const transform_pipe_params& params, tonemapping_result&)
{
    profile_scope scope{"transform_by8_to_raw8"};
    // Under the source's FourCC the destination counts as the same type of mosaic, which the copy
    // needs and which lets a white balance kernel be found for it.
    return pass_mosaic_on(state, with_fourcc(dst, src.fourcc), src, params);
}

bool transform_by16_to_raw16(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result&)
{
    profile_scope scope{"transform_by16_to_raw16"};
    return pass_mosaic_on(state, with_fourcc(dst, src.fourcc), src, params);
}

bool transform_by1x_to_raw16(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result&)
{
    profile_scope scope{"transform_by1x_to_raw16"};
    // The destination is viewed as the 16-bit mosaic of the source's phase, so the unpacking is
    // looked up as a conversion from Bayer to Bayer.
    return unpack_mosaic_on(state, with_fourcc(dst, same_phase(bayer16_by_phase, src.fourcc)), src, params);
}

bool transform_by_packed_to_out(transform_state& state, const img_descriptor& dst, const img_descriptor& src,
                                const transform_pipe_params& params, tonemapping_result&)
{
    profile_scope scope{"transform_by_packed_to_out"};
    // Only a Bayer destination is filtered and balanced, as the "RAW2" rows do: a "RAW1" result keeps the samples
    // as unpacked.
    if (dst.fourcc == make_fourcc("RAW1"))
        return functions::transform_image(state, dst, src);
    // Here dst keeps its own FourCC, under which the white balance is looked up.
    return unpack_mosaic_on(state, dst, src, params);
}

} // namespace img_pipe::impl::transform_helper
