#include "virtual_camera/FrameTransform.h"

#include "virtual_camera/ImageOffsets.h"
#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc.h>
#include <img/image_copy.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace VirtualCamera {
namespace {

constexpr uint32_t bgr24 = img::make_fourcc("BGR3");

bool has_pixels(const img::img_descriptor& image) noexcept
{
    return image.width != 0 && image.height != 0 && image.planes[0].pitch != 0 && image.fourcc != 0 &&
           image.planes[0].data != nullptr;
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

// Bands of about this many bytes of BGR24 rows stay in the second-level cache with their converted rows.
constexpr int64_t band_bytes = 64 * 1024;

// Rows per band: an even number, so that every band starts on an even row of the buffer, as rows whose pattern
// repeats every second row (Bayer layouts) need.
int32_t band_rows(int32_t width, int32_t height) noexcept
{
    const int64_t rows = band_bytes / (int64_t{width} * 3) / 2 * 2;
    return static_cast<int32_t>(std::clamp<int64_t>(rows, 2, std::max(height, 2)));
}

// Rows first .. first + count - 1 of an image.
img::img_descriptor rows_of(img::img_descriptor image, int32_t first, int32_t count) noexcept
{
    shift_image_region(image, 0, first);
    image.height = count;
    image.data_size = static_cast<int32_t>(std::min<int64_t>(image.data_size, int64_t{count} * image.planes[0].pitch));
    return image;
}

// The band image of `count` rows of `width` pixels; the storage grows to the largest band and stays.
img::img_descriptor band_image(transform::context& ctx, int32_t width, int32_t rows, int32_t count)
{
    const int32_t pitch = width * 3;
    const auto bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows);
    if (ctx.band_storage.size() < bytes)
        ctx.band_storage.resize(bytes);
    return img::make_img_descriptor(bgr24, width, count, pitch * count, 0, ctx.band_storage.data(), pitch);
}

// The overlay, drawn in parts as rows of the buffer are written; nothing without one.
struct overlay_rows
{
    const img_overlay::frame_information* overlay;
    img::img_descriptor buffer; // the whole buffer, unshifted

    void draw(int32_t first, int32_t end) const noexcept
    {
        if (overlay != nullptr && first < end)
        {
            img::img_descriptor image = buffer;
            overlay->draw(image, {first, end});
        }
    }
};

// The effected window of src, shifted by the offsets, into dst band by band: a BGR24 buffer takes the effected rows
// straight, any other format gets each band converted from a band of BGR24 rows. Each band gets its part of the
// overlay after it is written; the rows no band writes keep their black and get theirs first.
void render_in_bands(transform::context& ctx, const effects::effect_plan& plan, const img::img_descriptor& src,
                     const img::img_descriptor& dst, int32_t offset_x, int32_t offset_y, const overlay_rows& overlay)
{
    img::img_descriptor from = src;
    img::img_descriptor to = dst;
    apply_image_offsets(from, to, offset_x, offset_y);
    const bool drawable = has_pixels(from) && has_pixels(to);
    fill_uncovered(dst, drawable ? to : img::img_descriptor{});
    if (!drawable) {
        overlay.draw(0, dst.height);
        return;
    }
    // Where the shifted window starts in the effected image, and in the buffer.
    const int64_t skipped = from.planes[0].data - src.planes[0].data;
    const auto origin_y = static_cast<int32_t>(skipped / src.planes[0].pitch);
    const auto origin_x = static_cast<int32_t>(skipped % src.planes[0].pitch / 3);
    const auto first_row = static_cast<int32_t>((to.planes[0].data - dst.planes[0].data) / dst.planes[0].pitch);
    overlay.draw(0, first_row);
    overlay.draw(first_row + to.height, dst.height);

    const bool converted = dst.fourcc != bgr24;
    const int32_t rows = band_rows(from.width, to.height);
    for (int32_t j = 0; j < to.height; j += rows) {
        const int32_t count = std::min(rows, to.height - j);
        const auto target = rows_of(to, j, count);
        if (!converted) {
            effects::render_effects(plan, src, target, origin_x, origin_y + j, ctx.scratch_row);
        } else {
            const auto band = band_image(ctx, from.width, rows, count);
            effects::render_effects(plan, src, band, origin_x, origin_y + j, ctx.scratch_row);
            if (!img_pipe::transform_pipe(*ctx.conversion_state, target, band, {0, 0})) {
                // No conversion for the pair: the buffer keeps its zeros.
                img::clear_image(to);
                overlay.draw(first_row, first_row + to.height);
                return;
            }
        }
        overlay.draw(first_row + j, first_row + j + count);
    }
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
    fill_uncovered(whole, drawable ? dst : img::img_descriptor{});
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
    fill_uncovered(whole, drawable ? dst : img::img_descriptor{});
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

    std::optional<img_overlay::frame_information> information;
    if (properties.GeneratorShowDeviceOverlay)
        information.emplace(dst, stamp.frame_id, stamp.timestamp_ns, stamp.complete);
    const overlay_rows overlay{information ? &*information : nullptr, dst};

    if (transform_needed(properties) && src.fourcc == bgr24) {
        if (properties.VignetteEnable)
            refresh_vignette(ctx, properties, src);
        const auto plan = effects::make_effect_plan(properties, ctx.vignette.get(), tone_table(ctx, properties));
        render_in_bands(ctx, plan, src, dst, properties.OffsetX, properties.OffsetY, overlay);
        return;
    }
    convert_to_stream_format(*ctx.conversion_state, src, dst, properties.OffsetX, properties.OffsetY);
    overlay.draw(0, dst.height);
}

} // namespace VirtualCamera
