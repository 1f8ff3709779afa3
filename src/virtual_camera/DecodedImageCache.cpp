/*
 * Keeps decoding results by path and counts the bytes of the pixels it holds. A lookup succeeds
 * when both path and stamp match; storing and pruning share one erase step, which keeps the byte
 * count equal to the sum over the entries.
 */
#include "virtual_camera/DecodedImageCache.h"

#include <algorithm>
#include <system_error>

namespace VirtualCamera {
namespace {

std::size_t pixel_bytes(const cv::Mat& image) noexcept
{
    // An empty image counts as 0 bytes, so a failed decode fits even a full budget.
    return image.total() * image.elemSize();
}

} // namespace

file_stamp stamp_of(const std::filesystem::directory_entry& entry) noexcept
{
    std::error_code ec;
    file_stamp stamp;
    stamp.written = entry.last_write_time(ec);
    stamp.size = entry.file_size(ec);
    return stamp;
}

std::optional<cv::Mat> decoded_image_cache::find(const std::filesystem::path& file, const file_stamp& stamp) const
{
    const auto at = entries_.find(file);
    if (at == entries_.end() || at->second.stamp != stamp)
        return std::nullopt;
    return at->second.image;
}

void decoded_image_cache::store(const std::filesystem::path& file, const file_stamp& stamp, const cv::Mat& image)
{
    // The older version goes first, so that its pixels make room for the new ones.
    if (const auto at = entries_.find(file); at != entries_.end())
        erase(at);
    const std::size_t bytes = pixel_bytes(image);
    // The count never exceeds the budget, so this unsigned subtraction cannot wrap, whereas adding
    // first could overflow.
    if (bytes > budget_ - bytes_)
        return;
    entries_.emplace(file, entry{stamp, image});
    bytes_ += bytes;
}

void decoded_image_cache::keep_only(std::vector<std::filesystem::path> listed)
{
    std::ranges::sort(listed);
    for (auto at = entries_.begin(); at != entries_.end();) {
        // Taken before the erase, which invalidates the iterator to the removed entry.
        const auto next = std::next(at);
        if (!std::ranges::binary_search(listed, at->first))
            erase(at);
        at = next;
    }
}

void decoded_image_cache::erase(std::map<std::filesystem::path, entry>::iterator at)
{
    bytes_ -= pixel_bytes(at->second.image);
    entries_.erase(at);
}

} // namespace VirtualCamera
