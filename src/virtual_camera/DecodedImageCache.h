#pragma once
#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace VirtualCamera {

// What tells a file's versions apart: its modification time and size.
struct file_stamp {
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    bool operator==(const file_stamp&) const = default;
};

// The modification time and size of the file an entry names, as the entry read them.
file_stamp stamp_of(const std::filesystem::directory_entry& entry) noexcept;

// The decoded images of a folder's files, so that a file is decoded again only once it changed. Images are kept
// while their pixels fit the byte budget; a file beyond it is decoded whenever its turn comes. A file that did
// not decode is remembered too (it costs no pixels) and tried again once it changed.
class decoded_image_cache {
public:
    explicit decoded_image_cache(std::size_t budget_bytes) : budget_(budget_bytes) {}

    // The kept result for this version of the file: an image, or an empty one when it did not decode; none when
    // the file is new, changed or was not kept.
    std::optional<cv::Mat> find(const std::filesystem::path& file, const file_stamp& stamp) const;
    // Keeps a decoding result for this version of the file, in place of an older one, when it fits the budget.
    void store(const std::filesystem::path& file, const file_stamp& stamp, const cv::Mat& image);
    // Forgets every file that is not among `listed`: files removed from the folder.
    void keep_only(std::vector<std::filesystem::path> listed);

    std::size_t bytes() const noexcept { return bytes_; }

private:
    struct entry {
        file_stamp stamp;
        cv::Mat image; // empty: the file did not decode
    };
    void erase(std::map<std::filesystem::path, entry>::iterator at);

    const std::size_t budget_;
    std::size_t bytes_ = 0;
    std::map<std::filesystem::path, entry> entries_;
};

} // namespace VirtualCamera
