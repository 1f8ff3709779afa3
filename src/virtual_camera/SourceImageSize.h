#pragma once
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

// While GeneratorSourceUpdateDimensions is set, Width and Height take the size of a new source's images:
// answers that size, or nothing when they keep `kept`, and then logs why unless the images have that size
// already -- at warn level `locked`, the reason why the format may not change now, or the features' limits that
// the size breaks; at debug level that the source has no image.
std::optional<image_size> image_size_to_take(std::string_view path, const std::optional<image_size>& size,
                                             image_size kept, std::optional<std::string_view> locked = {});

} // namespace VirtualCamera
