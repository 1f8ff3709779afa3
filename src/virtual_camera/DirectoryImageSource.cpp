#include "virtual_camera/DirectoryImageSource.h"

#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/ImageFileSource.h"

#include "gentl_producer/Logging.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <string_view>
#include <system_error>

namespace VirtualCamera {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 7> image_extensions{".bmp", ".dib", ".jpg", ".jpeg", ".png", ".gif", ".tiff"};

// How long the worker rests after a pass that found nothing to deliver, so an empty directory is no busy loop.
constexpr std::chrono::milliseconds idle_after_empty_pass{100};

// The entries of a directory, walked with the non-throwing calls: a directory that vanishes or cannot be read
// ends the walk quietly instead of throwing on the worker.
template <typename Visit>
void for_each_entry(const fs::path& directory, Visit&& visit)
{
    std::error_code ec;
    fs::directory_iterator it{directory, ec};
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!visit(*it))
            return;
    }
}

} // namespace

directory_image_generator::file_stamp directory_image_generator::stamp_of(const fs::directory_entry& entry) noexcept
{
    std::error_code ec;
    file_stamp stamp;
    stamp.written = entry.last_write_time(ec);
    stamp.size = entry.file_size(ec);
    return stamp;
}

bool is_accepted_image_file(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    // path::extension: from the last dot; a name whose only dot leads it has none.
    const auto extension = entry.path().extension().native();
    return std::ranges::find(image_extensions, std::string_view{extension}) != image_extensions.end();
}

std::optional<std::pair<int32_t, int32_t>> directory_image_generator::native_image_size()
{
    std::optional<std::pair<int32_t, int32_t>> size;
    for_each_entry(directory_, [&size](const fs::directory_entry& entry) {
        if (!is_accepted_image_file(entry))
            return true;
        const auto image = decode_colour_image(entry.path());
        if (image.empty())
            return true;
        size = std::pair{image.cols, image.rows};
        return false;
    });
    return size;
}

GenTL::Error directory_image_generator::start_worker()
{
    stop_worker();
    worker_ = std::jthread([this](std::stop_token stop) { directory_worker(std::move(stop)); });
    return {};
}

void directory_image_generator::stop_worker()
{
    if (!worker_.joinable())
        return;
    worker_.request_stop();
    worker_.join();
}

void directory_image_generator::directory_worker(std::stop_token stop)
{
    uint64_t frame_index = 0;
    undecodable_files undecodable;
    while (!stop.stop_requested()) {
        uint64_t filled = 0;
        try {
            filled = serve_one_pass(stop, frame_index, undecodable);
        } catch (const std::exception& e) {
            // Nothing may end the worker but a stop request.
            if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
                logger->error("Directory pass ended early: {}", e.what());
        }
        if (filled == 0) {
            std::unique_lock lock{idle_mutex_};
            idle_wake_.wait_for(lock, stop, idle_after_empty_pass, [] { return false; });
        }
    }
}

uint64_t directory_image_generator::serve_one_pass(const std::stop_token& stop, uint64_t& frame_index,
                                                   undecodable_files& undecodable)
{
    uint64_t filled = 0;
    for_each_entry(directory_, [&](const fs::directory_entry& entry) {
        // Checked before every file, so a stop never waits for the rest of the pass to decode.
        if (stop.stop_requested())
            return false;
        if (!is_accepted_image_file(entry))
            return true;
        const auto stamp = stamp_of(entry);
        if (const auto known = undecodable.find(entry.path()); known != undecodable.end() && known->second == stamp)
            return true;
        auto image = decode_colour_image(entry.path());
        if (image.empty()) {
            undecodable.insert_or_assign(entry.path(), stamp);
            if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
                logger->warn("Skipped '{}': not readable as an image", entry.path().string());
            return true;
        }
        const auto buffer = wait_free_buffer(stop);
        if (!buffer)
            return false; // stopping
        deliver_decoded_image(*sink().device_state(), *buffer, image, frame_index);
        push_finished_buffer(buffer);
        ++frame_index;
        ++filled;
        return true;
    });
    return filled;
}

GenTL::Expected<std::unique_ptr<generator_source_base>> create_directory_generator(generator_sink_base& sink,
                                                                                   const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "'{}' is not a directory", path.string());
    return std::unique_ptr<generator_source_base>{std::make_unique<directory_image_generator>(sink, path)};
}

} // namespace VirtualCamera
