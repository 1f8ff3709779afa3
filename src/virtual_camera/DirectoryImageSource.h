#pragma once
#include "virtual_camera/DecodedImageCache.h"
#include "virtual_camera/PushGeneratorSource.h"
#include "virtual_camera/WarningLimit.h"

#include "util/Error.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

namespace VirtualCamera {

// Cycles through the image files of a directory in the order the file system lists them, in a worker of its
// own. Decoded images are kept while they fit a byte budget, so a file is decoded again only once it changed.
class directory_image_generator : public push_generator_source_base {
public:
    // Pixels kept per source: 256 MiB, about forty 1920 x 1080 colour images.
    static constexpr std::size_t decoded_bytes_budget = std::size_t{256} << 20;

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
    void directory_worker();

    // One walk over the directory's listing; the number of frames it filled.
    uint64_t serve_one_pass(uint64_t& frame_index);
    // The file's image, decoded unless the cache holds this version of it; empty when it does not decode, which
    // is logged within the pass's `warnings`.
    cv::Mat image_of(const std::filesystem::path& file, const file_stamp& stamp, warning_limit& warnings);

    const std::filesystem::path directory_;
    // The worker's alone; kept across runs, freed with the source.
    decoded_image_cache decoded_{decoded_bytes_budget};
    bool told_no_image_files_ = false; // the worker said once that the directory holds no file it reads
    std::thread worker_;
};

// A regular file (links followed) whose extension is exactly one of the image extensions, letter case included.
bool is_accepted_image_file(const std::filesystem::directory_entry& entry);

// -1009 when the path is not a directory.
GenTL::Expected<std::unique_ptr<generator_source_base>> create_directory_generator(generator_sink_base& sink,
                                                                                   const std::filesystem::path& path);

} // namespace VirtualCamera
