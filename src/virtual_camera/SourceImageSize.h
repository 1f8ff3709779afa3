#pragma once
#include <spdlog/common.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace VirtualCamera {

// The width and height of a frame source's own images.
struct image_size {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const image_size&) const = default;
};

inline std::optional<image_size> to_image_size(const std::optional<std::pair<int32_t, int32_t>>& size)
{
    if (!size)
        return std::nullopt;
    return image_size{size->first, size->second};
}

// What a new source's images make of Width and Height while GeneratorSourceUpdateDimensions is set: the size they
// take, or nothing when they keep `kept`, and then why unless the images have that size already ("Width and Height
// stay 1920 x 1080 for the source '...': ..."). The reason is `locked`, why the format may not change now, or the
// features' limits that the size breaks, at warn level; or, at debug level, that the source has no image.
struct source_size_outcome {
    std::optional<image_size> taken;
    std::string kept; // the sentence; empty when nothing is worth saying
    spdlog::level::level_enum level = spdlog::level::off;
};
source_size_outcome judge_source_size(std::string_view path, const std::optional<image_size>& size, image_size kept,
                                      std::optional<std::string_view> locked = {});

// As `judge_source_size`, and logs the sentence with the device's ID in front.
std::optional<image_size> image_size_to_take(std::string_view device, std::string_view path,
                                             const std::optional<image_size>& size, image_size kept,
                                             std::optional<std::string_view> locked = {});

} // namespace VirtualCamera
