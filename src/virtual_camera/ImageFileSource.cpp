#include "virtual_camera/ImageFileSource.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/Logging.h"

#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <opencv2/imgcodecs.hpp>

#include <exception>

namespace VirtualCamera {
namespace {

constexpr uint8_t new_data_incomplete = 1;

} // namespace

cv::Mat decode_colour_image(const std::filesystem::path& path) noexcept
{
    try {
        return cv::imread(path.string(), cv::IMREAD_COLOR);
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
    try {
        deliver_transformed_frame(device, device.properties(), wrap_cv_image(image, img::make_fourcc("BGR3")),
                                  buffer, frame_id);
    } catch (const std::exception& e) {
        auto fill = buffer.fill();
        fill.new_data = new_data_incomplete;
        fill.filled_size = 0;
        buffer.record_fill(fill);
        if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
            logger->error("Image frame not produced: {}", e.what());
    }
}

GenTL::Error image_file_generator_source::configure(const GenTL::Producer::stream_image_format& /*format*/)
{
    frame_counter_ = 0;
    return {};
}

generator_source_base::buffer_ptr image_file_generator_source::next_frame()
{
    auto buffer = acquire_pull_buffer();
    if (!buffer)
        return buffer;
    deliver_decoded_image(*sink().device_state(), *buffer, image_, static_cast<uint64_t>(frame_counter_++));
    return buffer;
}

std::optional<std::pair<int32_t, int32_t>> image_file_generator_source::native_image_size()
{
    return std::pair{image_.cols, image_.rows};
}

GenTL::Expected<std::unique_ptr<generator_source_base>> create_image_file_generator(generator_sink_base& sink,
                                                                                    const std::filesystem::path& path)
{
    auto image = decode_colour_image(path);
    if (image.empty())
        return GenTL::Error(GenTL::GC_ERR_NO_DATA, "File not found or OpenCV cannot open it");
    return std::unique_ptr<generator_source_base>{std::make_unique<image_file_generator_source>(sink, std::move(image))};
}

} // namespace VirtualCamera
