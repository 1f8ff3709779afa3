#include "ExpectedFrames.h"

#include <img/portable_math.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The ramp repeats every 2048 values: bits 8 to 10 choose the channels, the low byte is their value.
constexpr int ramp_period = 2048;

using tone_table = std::array<uint8_t, 256>;

// Every channel v becomes v x 10^(gain / 20), clamped to 0..255 and cut to a whole number.
tone_table gain_table(double gain_db)
{
    const double factor = img::math::pow(10.0, gain_db / 20.0);
    tone_table table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<std::size_t>(v)] = static_cast<uint8_t>(std::clamp(v * factor, 0.0, 255.0));
    return table;
}

// Pixel x of the ramp: value v = x, blue, green and red each v's low byte where bit 8, 9 or 10 of v is set.
std::vector<uint8_t> ramp_periods(const tone_table& tone)
{
    std::vector<uint8_t> ramp(2 * ramp_period * 3);
    for (uint32_t v = 0; v < 2 * ramp_period; ++v)
        for (uint32_t channel = 0; channel < 3; ++channel)
            ramp[3 * v + channel] = tone[(v >> (8 + channel) & 1u) != 0 ? v & 0xFFu : 0];
    return ramp;
}

// The image as the frame shows it: its top-left part, the rest zero, then the gain.
cv::Mat as_frame(const cv::Mat& image, int width, int height, const tone_table& tone)
{
    if (image.type() != CV_8UC3)
        throw std::invalid_argument("the soak's images are BGR with 8 bits a channel");
    cv::Mat frame = cv::Mat::zeros(height, width, CV_8UC3);
    const cv::Rect shown(0, 0, std::min(width, image.cols), std::min(height, image.rows));
    image(shown).copyTo(frame(shown));
    cv::LUT(frame, cv::Mat(1, 256, CV_8UC1, const_cast<uint8_t*>(tone.data())), frame);
    return frame;
}

} // namespace

const char* source_name(frame_source source)
{
    switch (source) {
    case frame_source::pattern:
        return "the test pattern";
    case frame_source::image_file:
        return "the image file";
    case frame_source::image_directory:
        return "the image folder";
    }
    return "?";
}

std::string ContentMismatch::describe() const
{
    char text[160];
    std::snprintf(text, sizeof text, "byte %zu (row %d, byte %d of the row) is 0x%02x, expected 0x%02x", offset, row,
                  byte_in_row, found, expected);
    return text;
}

ExpectedFrames::ExpectedFrames(int width, int height, double gain_db, const cv::Mat& file_image,
                               const std::vector<cv::Mat>& directory_images)
    : width_(width), height_(height), row_bytes_(width * 3)
{
    if (width <= 0 || height <= 0 || width > ramp_period)
        throw std::invalid_argument("the soak's frames are 1 to 2048 pixels wide");
    if (directory_images.empty())
        throw std::invalid_argument("the soak's folder holds no image");
    const tone_table tone = gain_table(gain_db);
    ramp_ = ramp_periods(tone);
    file_ = as_frame(file_image, width, height, tone);
    for (const cv::Mat& image : directory_images)
        directory_.push_back(as_frame(image, width, height, tone));
}

const uint8_t* ExpectedFrames::expected_row(frame_source source, uint64_t frame_id, int y) const
{
    switch (source) {
    case frame_source::pattern: {
        // Frame n moves the ramp 4 pixels along the diagonal: row y starts at value y + 4n.
        const uint64_t first = (static_cast<uint64_t>(y) + 4 * (frame_id & 0x0FFFFFFF)) % ramp_period;
        return ramp_.data() + 3 * first;
    }
    case frame_source::image_file:
        return file_.ptr<uint8_t>(y);
    case frame_source::image_directory:
        // A folder's frames show its images in turn, from the first, frame ID by frame ID.
        return directory_[frame_id % directory_.size()].ptr<uint8_t>(y);
    }
    return nullptr;
}

std::optional<ContentMismatch> ExpectedFrames::first_difference(frame_source source, uint64_t frame_id,
                                                                const uint8_t* frame) const
{
    const auto row_bytes = static_cast<std::size_t>(row_bytes_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = frame + static_cast<std::size_t>(y) * row_bytes;
        const uint8_t* expected = expected_row(source, frame_id, y);
        if (std::memcmp(row, expected, row_bytes) == 0)
            continue;
        const auto [at, _] = std::mismatch(row, row + row_bytes, expected);
        const auto column = static_cast<int>(at - row);
        return ContentMismatch{static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(column), y, column,
                               *at, expected[column]};
    }
    return std::nullopt;
}

int ExpectedFrames::differing_rows(frame_source source, uint64_t frame_id, const uint8_t* frame) const
{
    const auto row_bytes = static_cast<std::size_t>(row_bytes_);
    int rows = 0;
    for (int y = 0; y < height_; ++y)
        rows += std::memcmp(frame + static_cast<std::size_t>(y) * row_bytes, expected_row(source, frame_id, y),
                            row_bytes) != 0;
    return rows;
}

void ExpectedFrames::spoil_for_reuse(uint8_t* frame, uint64_t use) const
{
    const auto row_bytes = static_cast<uint64_t>(row_bytes_);
    for (int y = 0; y < height_; ++y) {
        const uint64_t column = (static_cast<uint64_t>(y) * 1021 + use * 613) % row_bytes;
        frame[static_cast<uint64_t>(y) * row_bytes + column] ^= 0xFF;
    }
}
