#include "virtual_camera/PatternGeneratorSource.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/RegisteredDevice.h"

#include <img/fourcc.h>
#include <img/image_copy.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img/test_pattern.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace VirtualCamera {
namespace {

using img::make_fourcc;

constexpr uint32_t bgr24 = make_fourcc("BGR3");

// The polarized formats and the ADI formats.
constexpr std::array directly_drawn_fourccs{
    make_fourcc("P1CP"), make_fourcc("P116"), make_fourcc("P180"), make_fourcc("P280"),
    make_fourcc("P216"), make_fourcc("P2CP"), make_fourcc("P1Cp"), make_fourcc("P2Cp"),
    make_fourcc("ADI1"), make_fourcc("ADI2"), make_fourcc("ADC1"), make_fourcc("ADC2"),
};

constexpr uint8_t ramp_channel(uint32_t v, int bit) noexcept
{
    return (v >> bit & 1u) != 0 ? static_cast<uint8_t>(v & 0xFFu) : 0;
}

// Bits 8 to 10 of the ramp choose the channels, so the BGR24 ramp repeats every 2048 pixels.
constexpr int32_t rgb_ramp_period = 2048;

// Two periods of the BGR24 ramp from value 0: any 2048 pixels of a row are one window of it.
constexpr auto rgb_ramp_periods = [] {
    std::array<uint8_t, 2 * rgb_ramp_period * 3> bytes{};
    for (uint32_t v = 0; v < 2 * rgb_ramp_period; ++v) {
        bytes[3 * v] = ramp_channel(v, 8);
        bytes[3 * v + 1] = ramp_channel(v, 9);
        bytes[3 * v + 2] = ramp_channel(v, 10);
    }
    return bytes;
}();

// The 32-bit size rule must not have wrapped: the storage holds every row the writers draw.
bool fits_its_size(const img::img_type& type) noexcept
{
    const int64_t bits = img::bits_per_pixel(type.fourcc);
    if (type.width <= 0 || type.height <= 0 || bits <= 0)
        return true; // nothing is drawn
    return bits * type.width / 8 * type.height <= int64_t{type.size};
}

} // namespace

bool is_directly_drawn_fourcc(uint32_t fourcc) noexcept
{
    return std::ranges::find(directly_drawn_fourccs, fourcc) != directly_drawn_fourccs.end();
}

// Each row is the ramp from its first value on, copied from the table one period at a time.
void draw_rgb_test_pattern(const img::img_descriptor& image, int64_t counter) noexcept
{
    const auto shift = static_cast<uint32_t>(counter & 0x0FFFFFFF) * 4u;
    for (int32_t y = 0; y < image.height; ++y) {
        auto* row = image.planes[0].data + static_cast<std::ptrdiff_t>(y) * image.planes[0].pitch;
        const std::size_t first = (static_cast<uint32_t>(y) + shift) % rgb_ramp_period;
        for (int64_t x = 0; x < image.width; x += rgb_ramp_period) {
            const auto count = static_cast<std::size_t>(std::min<int64_t>(rgb_ramp_period, image.width - x));
            std::memcpy(row + 3 * x, rgb_ramp_periods.data() + 3 * first, 3 * count);
        }
    }
}

GenTL::Error pattern_generator_source::configure(const GenTL::Producer::stream_image_format& format)
{
    frame_counter_ = 0;
    const auto width = static_cast<int32_t>(format.width);
    const auto height = static_cast<int32_t>(format.height);
    img::img_type type{img::pfnc_to_fourcc(format.pixel_format), width, height};
    const bool transform_enabled = sink().device_state()->with_properties(
        [](const device_properties& p) { return p.GeneratorTransformEnable; });
    if (transform_enabled && !is_directly_drawn_fourcc(type.fourcc))
        type = img::img_type{bgr24, width, height};
    if (!fits_its_size(type))
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "Cannot draw a pattern of {}x{} in format {:x}", width,
                            height, format.pixel_format);
    // The old image goes first, so that the two never need memory together. The new one is not cleared
    // here: this runs inside the consumer's AcquisitionStart, and the first drawing touches the pages anyway.
    pattern_ = {};
    pattern_storage_.reset();
    last_drawn_id_ = -1;
    pattern_outdated_ = false;
    pattern_written_ = false;
    if (type.size <= 0)
        return {};
    pattern_storage_.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(type.size)]);
    if (!pattern_storage_)
        return GenTL::Error(GenTL::GC_ERR_OUT_OF_MEMORY, "Failed to allocate {} bytes for a pattern of {}x{}",
                            type.size, width, height);
    pattern_ = img::allocate_image(type, pattern_storage_.get());
    return {};
}

generator_source_base::buffer_ptr pattern_generator_source::next_frame()
{
    auto buffer = acquire_pull_buffer();
    if (!buffer)
        return buffer;
    const auto id = frame_counter_++;
    auto& device = *sink().device_state();
    const auto properties = device.properties();
    if (properties.GeneratorTransformEnable && pattern_.fourcc == bgr24) {
        if (properties.GenerateNewData) {
            draw_rgb_test_pattern(pattern_, id);
            pattern_written_ = true;
        }
        clear_if_never_written();
        deliver_transformed_frame(device, properties, pattern_, *buffer, static_cast<uint64_t>(id));
    } else if (draws_into_buffer(properties)) {
        deliver_drawn_frame(*buffer, static_cast<uint64_t>(id), [id](const img::img_descriptor& dst) {
            img::fill_test_pattern_pfnc(dst, static_cast<uint64_t>(id));
        });
        last_drawn_id_ = id;
        pattern_outdated_ = true;
    } else {
        if (properties.GenerateNewData) {
            img::fill_test_pattern_pfnc(pattern_, static_cast<uint64_t>(id));
            last_drawn_id_ = id;
            pattern_written_ = true;
        } else if (pattern_outdated_) {
            img::fill_test_pattern_pfnc(pattern_, static_cast<uint64_t>(last_drawn_id_));
            pattern_written_ = true;
        }
        pattern_outdated_ = false;
        clear_if_never_written();
        deliver_plain_frame(properties, pattern_, *buffer, static_cast<uint64_t>(id));
    }
    return buffer;
}

bool pattern_generator_source::draws_into_buffer(const device_properties& properties) const noexcept
{
    // Only where the copy would be exact: the pattern image in the buffers' format, nothing shifted.
    return properties.GenerateNewData && properties.OffsetX == 0 && properties.OffsetY == 0 &&
           pattern_.planes[0].data != nullptr && pattern_.fourcc == img::pfnc_to_fourcc(format().pixel_format);
}

void pattern_generator_source::clear_if_never_written() noexcept
{
    if (!std::exchange(pattern_written_, true))
        img::clear_image(pattern_);
}

void pattern_generator_source::stop()
{
    pattern_ = {};
    pattern_storage_.reset();
}

std::unique_ptr<generator_source_base> create_pattern_generator(generator_sink_base& sink)
{
    return std::make_unique<pattern_generator_source>(sink);
}

} // namespace VirtualCamera
