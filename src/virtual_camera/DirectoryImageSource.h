#pragma once
#include "virtual_camera/PushGeneratorSource.h"

#include "gentl_producer/Error.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace VirtualCamera {

// Cycles through the image files of a directory in the order the file system lists them, decoding each file
// again when its turn comes, in a worker of its own.
class directory_image_generator : public push_generator_source_base {
public:
    directory_image_generator(generator_sink_base& sink, std::filesystem::path directory)
        : push_generator_source_base(sink), directory_(std::move(directory))
    {
    }
    ~directory_image_generator() override { stop_worker(); }

    // The size of the first image of the directory that decodes.
    std::optional<std::pair<int32_t, int32_t>> native_image_size() override;

protected:
    GenTL::Error start_worker() override;
    void stop_worker() override;

private:
    // A file's size and modification time: a file that did not decode is tried again only once it changed.
    struct file_stamp {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool operator==(const file_stamp&) const = default;
    };
    using undecodable_files = std::map<std::filesystem::path, file_stamp>;
    static file_stamp stamp_of(const std::filesystem::directory_entry& entry) noexcept;

    void directory_worker(std::stop_token stop);

    // One walk over the directory; the number of frames it filled.
    uint64_t serve_one_pass(const std::stop_token& stop, uint64_t& frame_index, undecodable_files& undecodable);

    const std::filesystem::path directory_;
    std::mutex idle_mutex_;
    std::condition_variable_any idle_wake_; // only a stop request ends the wait after an empty pass
    std::jthread worker_;
};

// A regular file (links followed) whose extension is exactly one of the image extensions, letter case included.
bool is_accepted_image_file(const std::filesystem::directory_entry& entry);

// -1009 when the path is not a directory.
GenTL::Expected<std::unique_ptr<generator_source_base>> create_directory_generator(generator_sink_base& sink,
                                                                                   const std::filesystem::path& path);

} // namespace VirtualCamera
