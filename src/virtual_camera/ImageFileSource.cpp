/*
 * Decodes an image file into a BGR matrix and writes that same matrix into a buffer for each
 * frame. The factory decodes first and builds a source only from a non-empty image, so the
 * per-frame path touches no file. Given a cache, the factory decodes through it, and choosing an
 * unchanged file again can skip the codec.
 */
#include "virtual_camera/ImageFileSource.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/RegisteredDevice.h"

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <platform/regular_file.h>
#include <platform/utf8_path.h>

#include <opencv2/imgcodecs.hpp>

#include <exception>
#include <limits>
#include <string>
#include <system_error>

namespace VirtualCamera {

cv::Mat decode_colour_image(const std::filesystem::path& path) noexcept
{
    try {
        // Read here rather than by the codec, which would open the name itself and wait on a FIFO for ever.
        std::error_code error;
        const std::string content = platform::read_regular_file(platform::utf8_of(path), error);
        if (error || content.empty() || content.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
            return {};
        // The matrix borrows the string's bytes without copying, so content must outlive the
        // decode. The byte count becomes an int column count, hence the limit checked above.
        const cv::Mat encoded(1, static_cast<int>(content.size()), CV_8UC1, const_cast<char*>(content.data()));
        return cv::imdecode(encoded, cv::IMREAD_COLOR);
    } catch (...) {
        // A codec that throws on a damaged file: the file is simply not an image.
        return {};
    }
}

img::img_descriptor wrap_cv_image(cv::Mat& image, uint32_t fourcc) noexcept
{
    return img::allocate_image(img::img_type{fourcc, image.cols, image.rows}, image.data);
}

void deliver_decoded_image(registered_device& device, GenTL::Producer::Buffer& buffer, cv::Mat& image,
                           uint64_t frame_id)
{
    deliver_transformed_frame(device, device.properties(), wrap_cv_image(image, img::make_fourcc("BGR3")),
                              buffer, frame_id);
}

GenTL::Error image_file_generator_source::configure(const GenTL::Producer::stream_image_format& /*format*/)
{
    // Configuring happens at each acquisition start, so frame ids begin at 0 in every run.
    frame_counter_ = 0;
    return {};
}

generator_source_base::buffer_ptr image_file_generator_source::next_frame()
{
    auto buffer = acquire_pull_buffer();
    // Returning before the counter moves keeps the ids free of gaps: after frames 0 and 1, a call
    // without a buffer leaves 2 for the next frame.
    if (!buffer)
        return buffer;
    deliver_decoded_image(*sink().device_state(), *buffer, image_, static_cast<uint64_t>(frame_counter_++));
    return buffer;
}

std::optional<std::pair<int32_t, int32_t>> image_file_generator_source::native_image_size()
{
    return std::pair{image_.cols, image_.rows};
}

cv::Mat last_decoded_file::decode(const std::filesystem::path& path)
{
    std::error_code ec;
    // Stamped before the read: if the file changes during decoding, the result is stored under the
    // old stamp and a later call decodes again.
    const file_stamp stamp = stamp_of(std::filesystem::directory_entry{path, ec});
    {
        std::lock_guard lock{mutex_};
        if (auto kept = kept_.find(path, stamp))
            return *std::move(kept);
    }
    // Decoded without the lock, so a slow file does not hold up other callers; two threads may
    // decode the same file at once.
    cv::Mat image = decode_colour_image(path);
    std::lock_guard lock{mutex_};
    kept_.keep_only({path});
    kept_.store(path, stamp, image);
    return image;
}

GenTL::Expected<std::unique_ptr<generator_source_base>> create_image_file_generator(generator_sink_base& sink,
                                                                                    const std::filesystem::path& path,
                                                                                    last_decoded_file* last_file)
{
    auto image = last_file ? last_file->decode(path) : decode_colour_image(path);
    if (image.empty())
        return GenTL::Error(GenTL::GC_ERR_NO_DATA, "File not found or OpenCV cannot open it");
    return std::unique_ptr<generator_source_base>{std::make_unique<image_file_generator_source>(sink, std::move(image))};
}

} // namespace VirtualCamera
