#pragma once
#include "stream_format.h"

#include "gentl_producer/Buffer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary folder, removed with everything in it.
class temp_dir {
public:
    temp_dir()
    {
        // A name no other folder has: made only where none is.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("image_sources_" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec))
                path_ = candidate;
        }
        if (path_.empty())
            ADD_FAILURE() << "no temporary directory";
    }
    ~temp_dir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A BGR image of one colour.
inline cv::Mat solid_image(int width, int height, cv::Vec3b bgr)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
}

// Every pixel holds its own coordinates: blue = x, green = y, red = 7 (exact through PNG).
inline cv::Mat numbered_image(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7);
    return image;
}

inline void write_image(const std::filesystem::path& path, const cv::Mat& image)
{
    ASSERT_TRUE(cv::imwrite(path.string(), image)) << path;
}

inline void write_text(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream{path, std::ios::binary} << text;
}

constexpr uint32_t bgr8 = 0x02180015;

inline GenTL::Producer::stream_image_format bgr8_format(int32_t width, int32_t height)
{
    return format_of(width, height, bgr8);
}

// What a BGR8 buffer of the given size holds for a source image: the image at the top left, cut to the buffer,
// zeros elsewhere.
inline cv::Mat expected_frame(const cv::Mat& image, int width, int height)
{
    cv::Mat frame = cv::Mat::zeros(height, width, CV_8UC3);
    const cv::Rect common(0, 0, std::min(width, image.cols), std::min(height, image.rows));
    image(common).copyTo(frame(common));
    return frame;
}

// The buffer's pixels as a BGR8 frame of the given size.
inline cv::Mat frame_of(const std::shared_ptr<GenTL::Producer::Buffer>& buffer, int width, int height)
{
    return cv::Mat(height, width, CV_8UC3, buffer->memory()).clone();
}

inline bool same_pixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}
