#pragma once
#include "virtual_camera/DecodedImageCache.h"
#include "virtual_camera/PullGeneratorSource.h"

#include "util/Error.h"

#include <img/img_descriptor.h>

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace VirtualCamera {

class registered_device;

// One image file, decoded once, delivered in every frame through the frame transform.
class image_file_generator_source : public pull_generator_source_base {
public:
    image_file_generator_source(generator_sink_base& sink, cv::Mat image)
        : pull_generator_source_base(sink), image_(std::move(image))
    {
    }

    GenTL::Error configure(const GenTL::Producer::stream_image_format& format) override;
    buffer_ptr next_frame() override;
    std::optional<std::pair<int32_t, int32_t>> native_image_size() override;

private:
    int64_t frame_counter_ = 0;
    cv::Mat image_;
};

// The file decoded as 8-bit BGR whatever it holds; empty when it is no regular file or cannot be read or
// decoded. It is opened without waiting, so a FIFO or device never blocks the caller.
cv::Mat decode_colour_image(const std::filesystem::path& path) noexcept;

// The image file a stream chose last, decoded, so that choosing it again decodes nothing until the file changes
// (its modification time or size): the source path's write then does no decoding, which under load took longer
// than a write may. Shared by the threads that write the path.
class last_decoded_file {
public:
    // Larger images are decoded every time.
    static constexpr std::size_t kept_bytes_budget = std::size_t{64} << 20;

    // decode_colour_image's result, kept from the last call when that was for this version of the same file.
    cv::Mat decode(const std::filesystem::path& path);

private:
    std::mutex mutex_;
    decoded_image_cache kept_{kept_bytes_budget};
};

// A view of a decoded image whose rows are packed at the FourCC's line bytes.
img::img_descriptor wrap_cv_image(cv::Mat& image, uint32_t fourcc) noexcept;

// Writes a decoded image into a buffer through the frame transform. A frame that fails is marked incomplete
// rather than thrown, so the buffer still reaches the consumer.
void deliver_decoded_image(registered_device& device, GenTL::Producer::Buffer& buffer, cv::Mat& image,
                           uint64_t frame_id);

// -1008 when the file does not decode. With `last_file`, a file chosen again is decoded only once it changed.
GenTL::Expected<std::unique_ptr<generator_source_base>> create_image_file_generator(
    generator_sink_base& sink, const std::filesystem::path& path, last_decoded_file* last_file = nullptr);

} // namespace VirtualCamera
