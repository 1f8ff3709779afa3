#include "FrameFileWriter.h"
#include "Interruption.h"

#include <platform/whole_file.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace qrv_grab {
namespace {

struct png_layout {
    uint64_t pixel_format;
    int mat_type;
    bool drop_alpha;
};

// The ADI formats are left out: their planes are angle, degree, intensity (and a reserved zero), no colours
// for a viewer to show, and the zero would be read as alpha.
constexpr std::array<png_layout, 17> png_layouts{{
    {0x01080001, CV_8UC1, false},  // Mono8
    {0x01080008, CV_8UC1, false},  // BayerGR8
    {0x01080009, CV_8UC1, false},  // BayerRG8
    {0x0108000A, CV_8UC1, false},  // BayerGB8
    {0x0108000B, CV_8UC1, false},  // BayerBG8
    {0x8108000A, CV_8UC1, false},  // PolarizedMono8
    {0x8108000D, CV_8UC1, false},  // PolarizedBayerBG8
    {0x01100007, CV_16UC1, false}, // Mono16
    {0x0110002E, CV_16UC1, false}, // BayerGR16
    {0x0110002F, CV_16UC1, false}, // BayerRG16
    {0x01100030, CV_16UC1, false}, // BayerGB16
    {0x01100031, CV_16UC1, false}, // BayerBG16
    {0x8110000C, CV_16UC1, false}, // PolarizedMono16
    {0x8110000F, CV_16UC1, false}, // PolarizedBayerBG16
    {0x02180015, CV_8UC3, false},  // BGR8
    {0x02200017, CV_8UC4, true},   // BGRa8
    {0x02400051, CV_16UC4, true},  // BGRa16
}};

const png_layout* png_layout_of(uint64_t pixel_format)
{
    const auto* layout = std::find_if(png_layouts.begin(), png_layouts.end(),
                                      [pixel_format](const png_layout& l) { return l.pixel_format == pixel_format; });
    return layout == png_layouts.end() ? nullptr : layout;
}

// The frame's PNG form, encoded in memory.
std::optional<std::string> encode_png(const frame_view& frame, std::vector<uchar>& encoded)
{
    const png_layout* layout = png_layout_of(frame.pixel_format);
    if (frame.width == 0 || frame.height == 0)
        return "the frame is empty";
    const int rows = static_cast<int>(frame.height);
    const int cols = static_cast<int>(frame.width);
    const std::size_t step = frame.width * CV_ELEM_SIZE(layout->mat_type) + frame.x_padding;
    const cv::Mat image(rows, cols, layout->mat_type, const_cast<uint8_t*>(frame.data), step);
    try {
        cv::Mat written = image;
        if (layout->drop_alpha) {
            written.create(rows, cols, CV_MAKETYPE(image.depth(), 3));
            const std::array<int, 6> from_to{0, 0, 1, 1, 2, 2};
            cv::mixChannels(&image, 1, &written, 1, from_to.data(), 3);
        }
        if (!cv::imencode(".png", written, encoded))
            return "OpenCV could not encode the frame as PNG";
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

// The frame's path as given (not the file its links end at), and its folder only when the folder's flush failed.
std::string failure_text(const std::string& path, const platform::replace_failure& failure)
{
    if (failure.failed == platform::replace_failure::step::flush_folder)
        return path + ", but its folder " + failure.name + " cannot be flushed to disk: " + failure.error.message();
    return path + ": " + failure.error.message();
}

// Writes in pieces, so that a request to stop is seen within one piece.
std::optional<std::string> write_pieces(platform::whole_file& file, const std::string& path, const uint8_t* data,
                                        std::size_t size)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    for (std::size_t done = 0; done < size; done += piece) {
        if (interruption_requested())
            return "interrupted";
        if (const auto failure = file.write({reinterpret_cast<const char*>(data) + done, std::min(piece, size - done)}))
            return failure_text(path, *failure);
    }
    return std::nullopt;
}

} // namespace

bool has_png_form(uint64_t pixel_format)
{
    return png_layout_of(pixel_format) != nullptr;
}

std::string frame_file_path(const std::string& prefix, uint64_t frame, uint64_t pixel_format,
                            std::string_view format_name, std::size_t width, std::size_t height)
{
    const std::string path = prefix + "_" + std::to_string(frame);
    if (has_png_form(pixel_format))
        return path + ".png";
    return path + "_" + std::string(format_name) + "_" + std::to_string(width) + "x" + std::to_string(height) + ".raw";
}

std::optional<frame_write_failure> write_frame(const std::string& path, const frame_view& frame)
{
    // The file is there, under a temporary name, while the frame is encoded.
    std::optional<platform::replace_failure> opened;
    platform::whole_file file(path, opened);
    if (opened)
        return frame_write_failure{false, failure_text(path, *opened)};
    set_file_in_progress(file.temporary_path());
    const bool png = has_png_form(frame.pixel_format);
    std::vector<uchar> encoded;
    std::optional<std::string> failure;
    if (frame.data == nullptr || frame.size == 0)
        failure = "the frame is empty";
    else if (png)
        failure = encode_png(frame, encoded);
    if (!failure)
        failure = png ? write_pieces(file, path, encoded.data(), encoded.size())
                      : write_pieces(file, path, frame.data, frame.size);
    if (!failure && interruption_requested())
        failure = "interrupted";
    std::optional<frame_write_failure> failed;
    if (failure) {
        failed = frame_write_failure{false, *failure};
    } else if (const auto committed = file.commit()) {
        failed = frame_write_failure{committed->failed == platform::replace_failure::step::flush_folder,
                                     failure_text(path, *committed)};
    }
    set_file_in_progress({});
    return failed;
}

} // namespace qrv_grab
