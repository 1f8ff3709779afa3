/*
 * Writes frames into stream buffers and records what each buffer then holds. The three delivery
 * functions differ only in the writer they pass to deliver_frame, which does the stamping, the
 * zeroing after the image and the record. finish_buffer must come after delivery: it reads the
 * recorded size, stamps and completeness back from the buffer and puts the chunk trailer right
 * behind the image.
 */
#include "virtual_camera/FrameDelivery.h"

#include "virtual_camera/ChunkTrailer.h"
#include "virtual_camera/FrameTransform.h"
#include "virtual_camera/ImageOffsets.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/Buffer.h"
#include "gentl_producer/Logging.h"

#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <span>

namespace VirtualCamera {
namespace {

using GenTL::Producer::Buffer;
using GenTL::Producer::buffer_fill;

// Also read back by finish_buffer, which gives an image marked this way no room for a trailer.
constexpr uint8_t new_data_incomplete = 1;

// The buffer's memory as an image of the stream format, cut to the whole rows that fit into the buffer.
struct buffer_image
{
    img::img_descriptor image;
    bool complete = true;
};

buffer_image buffer_image_descriptor(Buffer& buffer, const GenTL::Producer::stream_image_format& format)
{
    const auto fourcc = img::pfnc_to_fourcc(format.pixel_format);
    const auto width = static_cast<int32_t>(format.width);
    int32_t height = static_cast<int32_t>(format.height);
    // Computed in 64 bits, as is the image size below, so that large formats do not overflow
    // before they are compared with the buffer.
    const int64_t pitch =
        int64_t{img::bits_per_pixel(fourcc)} * width / 8 + static_cast<int64_t>(format.x_padding);
    bool complete = true;
    // A pitch of 0 must not reach the division. With 640 x 480 pixels of 8 bits and a buffer of
    // 300000 bytes, 300000 / 640 leaves 468 whole rows; the last 480 bytes hold no row and are
    // zeroed by deliver_frame.
    if (pitch > 0 && int64_t{height} * pitch > static_cast<int64_t>(buffer.size())) {
        height = static_cast<int32_t>(static_cast<int64_t>(buffer.size()) / pitch);
        complete = false;
    }
    const auto size = static_cast<int32_t>(int64_t{height} * pitch);
    return {img::make_img_descriptor(fourcc, width, height, size, 0, static_cast<uint8_t*>(buffer.memory()),
                                     static_cast<int32_t>(pitch)),
            complete};
}

// Writes the frame through `write`, which writes every byte of the image (black where it gives no pixel, zeros in
// the line padding), zeroes the bytes after the image (room for the trailer, a short last row), then records what
// was written.
template <typename WriteImage>
void deliver_frame(Buffer& buffer, uint64_t frame_id, WriteImage&& write)
{
    // Starts from the buffer's current record, so the image format and whatever is not set below
    // carry over.
    buffer_fill fill = buffer.fill();
    fill.frame_id = frame_id;
    fill.timestamp = timestamp_now_ns();
    const auto dst = buffer_image_descriptor(buffer, fill.image_format);
    // The clamp keeps the length of the memset from wrapping round to a huge unsigned number.
    const auto image_end = std::clamp<int64_t>(int64_t{dst.image.height} * dst.image.planes[0].pitch, 0,
                                               static_cast<int64_t>(buffer.size()));
    std::memset(static_cast<uint8_t*>(buffer.memory()) + image_end, 0, buffer.size() - static_cast<size_t>(image_end));
    write(dst.image, frame_stamp{fill.frame_id, fill.timestamp, dst.complete});
    fill.filled_size = static_cast<size_t>(dst.image.data_size);
    if (!dst.complete)
        fill.new_data = new_data_incomplete;
    // Comes last, so a writer that throws leaves the earlier record in place.
    buffer.record_fill(fill);
}

} // namespace

uint64_t timestamp_now_ns() noexcept
{
    // The steady clock never runs backwards, but its zero point is arbitrary: only differences
    // between timestamps have a meaning.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void deliver_plain_frame(const device_properties& properties, const img::img_descriptor& image, Buffer& buffer,
                         uint64_t frame_id)
{
    deliver_frame(buffer, frame_id,
                  [&](const img::img_descriptor& dst, const frame_stamp&) { copy_plain_image(properties, image, dst); });
}

// `draw` has to write every pixel, because nothing puts black under the ones it leaves out.
void deliver_drawn_frame(Buffer& buffer, uint64_t frame_id, const std::function<void(const img::img_descriptor&)>& draw)
{
    deliver_frame(buffer, frame_id, [&](const img::img_descriptor& dst, const frame_stamp&) {
        // Passing the image as its own covered part leaves no pixel uncovered.
        fill_uncovered(dst, dst); // the line padding
        draw(dst);
    });
}

void deliver_transformed_frame(registered_device& device, const device_properties& properties,
                               const img::img_descriptor& image, Buffer& buffer, uint64_t frame_id)
{
    try {
        deliver_frame(buffer, frame_id, [&](const img::img_descriptor& dst, const frame_stamp& stamp) {
            transform_image(device.runtime(), properties, image, dst, stamp);
        });
    } catch (const std::exception& e) {
        // The transform's working images are allocated on the way: the buffer still goes out, marked incomplete.
        buffer_fill fill = buffer.fill();
        // Id and timestamp are set again because the ones made in deliver_frame were lost with the
        // exception.
        fill.frame_id = frame_id;
        fill.timestamp = timestamp_now_ns();
        fill.new_data = new_data_incomplete;
        // The memory may hold part of a frame, so none of it is reported as filled.
        fill.filled_size = 0;
        buffer.record_fill(fill);
        if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
            logger->error("Image frame not produced: {}", e.what());
    }
}

void finish_buffer(registered_device& device, Buffer& buffer)
{
    buffer_fill fill = buffer.fill();
    // Set with or without chunk mode. The id follows the device's change counter, so it differs
    // between frames when the counter has moved.
    fill.chunk_layout_id = device.runtime().change_counter.load();
    const auto settings = device.with_properties([](const device_properties& p) {
        return chunk_trailer::contents{0, 0, 0, p.ChunkFrameIDActive, p.ChunkTimeStampActive};
    });
    const bool chunk_mode = device.with_properties([](const device_properties& p) { return p.ChunkModeActive; });
    // A buffer that already contains chunk data is left as it is, since a second trailer would end
    // up behind the first.
    if (!fill.contains_chunk_data && chunk_mode) {
        auto trailer = settings;
        trailer.image_size = fill.image_format.image_size;
        trailer.frame_id = fill.frame_id;
        trailer.timestamp = fill.timestamp;
        trailer.tags = chunk_trailer::tag_order(device.info().tl_type);
        // An incomplete image has no place for a trailer that states the full image length.
        const auto room = fill.new_data == new_data_incomplete || fill.filled_size > buffer.size()
                              ? std::span<std::byte>{}
                              : std::span{static_cast<std::byte*>(buffer.memory()), buffer.size()}.subspan(
                                    fill.filled_size);
        // A return of 0 means no trailer was written. An image of 307200 bytes in a buffer of
        // 307200 leaves no room, so a frame that was complete is marked incomplete here; otherwise
        // the filled size grows by the trailer.
        if (const auto written = chunk_trailer::write(room, trailer); written != 0) {
            fill.contains_chunk_data = true;
            fill.filled_size += written;
        } else {
            fill.new_data = new_data_incomplete;
        }
    }
    buffer.record_fill(fill);
}

} // namespace VirtualCamera
