#include "virtual_camera/FrameTransform.h"

#include "virtual_camera/ImageOffsets.h"
#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc.h>
#include <img/image_copy.h>

#include <algorithm>
#include <mutex>

namespace VirtualCamera {
namespace {

constexpr uint32_t bgr24 = img::make_fourcc("BGR3");

bool has_pixels(const img::img_descriptor& image) noexcept
{
    return image.width != 0 && image.height != 0 && image.planes[0].pitch != 0 && image.fourcc != 0 &&
           image.planes[0].data != nullptr;
}

const img::img_descriptor& intermediate_for(transform::context& ctx, const img::img_descriptor& src)
{
    const auto type = img::img_type_of(src);
    if (ctx.intermediate.planes[0].data == nullptr || img::img_type_of(ctx.intermediate) != type) {
        ctx.intermediate_storage.assign(static_cast<std::size_t>(std::max(type.size, 0)), 0);
        ctx.intermediate = img::allocate_image(type, ctx.intermediate_storage.data());
    }
    return ctx.intermediate;
}

// Rebuilt only when the parameters or the image size change: the gain map costs a square root per pixel.
void refresh_vignette(transform::context& ctx, const device_properties& p, const img::img_descriptor& src)
{
    const img_filter::filter::ffc::vignette_parameters parameters{p.VignetteParamAmount, p.VignetteParamPower,
                                                                  p.VignetteParamInnerOffset,
                                                                  p.VignetteParamOuterOffset};
    if (ctx.vignette && ctx.vignette_parameters == parameters && ctx.vignette->gain().width == src.width &&
        ctx.vignette->gain().height == src.height)
        return;
    ctx.vignette = img_filter::filter::ffc::make_vignette_ffc_context(parameters, src.width, src.height);
    ctx.vignette_parameters = parameters;
}

// The table of the tone steps, rebuilt only when their parameters change; none when every step is neutral.
const effects::channel_lut* tone_table(transform::context& ctx, const device_properties& p)
{
    const auto tone = effects::tone_parameters::of(p);
    if (tone.neutral())
        return nullptr;
    if (!ctx.tone_lut || !(ctx.tone == tone)) {
        ctx.tone_lut = effects::make_tone_lut(tone);
        ctx.tone = tone;
    }
    return &*ctx.tone_lut;
}

// A BGR24 buffer needs no conversion: the effected rows are written straight into it, shifted by the offsets.
void render_into_bgr24(transform::context& ctx, const effects::effect_plan& plan, const img::img_descriptor& src,
                       const img::img_descriptor& dst, int32_t offset_x, int32_t offset_y)
{
    img::img_descriptor from = src;
    img::img_descriptor to = dst;
    apply_image_offsets(from, to, offset_x, offset_y);
    const bool drawable = has_pixels(from) && has_pixels(to);
    clear_uncovered(dst, drawable ? to : img::img_descriptor{});
    if (!drawable)
        return;
    // Where the shifted window starts in the effected image.
    const int64_t skipped = from.planes[0].data - src.planes[0].data;
    const auto origin_y = static_cast<int32_t>(skipped / src.planes[0].pitch);
    const auto origin_x = static_cast<int32_t>(skipped % src.planes[0].pitch / 3);
    effects::render_effects(plan, src, to, origin_x, origin_y, ctx.scratch_row);
}

} // namespace

std::shared_ptr<transform::context> transform::make_context()
{
    auto ctx = std::make_shared<context>();
    ctx->conversion_state = img_pipe::create_transform_state({1, nullptr, false});
    return ctx;
}

bool transform_needed(const device_properties& p) noexcept
{
    if (!p.GeneratorTransformEnable)
        return false;
    return p.VignetteEnable || p.BinningHorizontal > 1 || p.BinningVertical > 1 || p.DecimationHorizontal > 1 ||
           p.DecimationVertical > 1 || p.ReverseX || p.ReverseY || p.BlackLevel != 0 || p.Gamma != 1.0 ||
           p.Gain != 0.0;
}

void convert_to_stream_format(img_pipe::transform_state& state, img::img_descriptor src, img::img_descriptor dst,
                              int32_t offset_x, int32_t offset_y)
{
    const img::img_descriptor whole = dst;
    apply_image_offsets(src, dst, offset_x, offset_y);
    const bool drawable = has_pixels(src) && has_pixels(dst);
    clear_uncovered(whole, drawable ? dst : img::img_descriptor{});
    if (!drawable)
        return;
    if (src.fourcc == bgr24 && dst.fourcc == bgr24) {
        img::copy_image_if_same_format(dst, src);
        return;
    }
    if (!img_pipe::transform_pipe(state, dst, src, {0, 0}))
        img::clear_image(dst);
}

void copy_plain_image(const device_properties& properties, img::img_descriptor src, img::img_descriptor dst) noexcept
{
    const img::img_descriptor whole = dst;
    apply_image_offsets(src, dst, properties.OffsetX, properties.OffsetY);
    const bool drawable = src.fourcc == dst.fourcc && has_pixels(src) && has_pixels(dst);
    clear_uncovered(whole, drawable ? dst : img::img_descriptor{});
    if (drawable)
        img::copy_image_if_same_format(dst, src);
}

void transform_image(stream_runtime_state& runtime, const device_properties& properties,
                     const img::img_descriptor& src, const img::img_descriptor& dst, const frame_stamp& stamp)
{
    std::lock_guard lock{runtime.transform_mutex};
    if (!runtime.transform_context)
        runtime.transform_context = transform::make_context();
    auto& ctx = *runtime.transform_context;

    const img::img_descriptor* work = &src;
    bool rendered = false; // straight into the buffer, nothing left to convert
    if (transform_needed(properties) && src.fourcc == bgr24) {
        if (properties.VignetteEnable)
            refresh_vignette(ctx, properties, src);
        const auto plan = effects::make_effect_plan(properties, ctx.vignette.get(), tone_table(ctx, properties));
        if (dst.fourcc == bgr24) {
            render_into_bgr24(ctx, plan, src, dst, properties.OffsetX, properties.OffsetY);
            rendered = true;
        } else {
            const auto& intermediate = intermediate_for(ctx, src);
            effects::render_effects(plan, src, intermediate, 0, 0, ctx.scratch_row);
            work = &intermediate;
        }
    }
    if (!rendered)
        convert_to_stream_format(*ctx.conversion_state, *work, dst, properties.OffsetX, properties.OffsetY);
    if (properties.GeneratorShowDeviceOverlay) {
        img::img_descriptor unshifted = dst;
        img_overlay::draw_frame_information(unshifted, stamp.frame_id, stamp.timestamp_ns, stamp.complete);
    }
}

} // namespace VirtualCamera
