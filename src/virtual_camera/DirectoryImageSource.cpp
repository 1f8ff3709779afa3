#include "virtual_camera/DirectoryImageSource.h"

#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/ImageFileSource.h"
#include "virtual_camera/WarningLimit.h"

#include "gentl_producer/Logging.h"

#include <platform/utf8_path.h>
#include <text/printable.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/ranges.h>

namespace VirtualCamera {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 7> image_extensions{".bmp", ".dib", ".jpg", ".jpeg", ".png", ".gif", ".tiff"};

// The kind of warning_limit's closing line: "and 9,995 more files not readable as images".
constexpr std::string_view unreadable_files = "files not readable as images";

// How long the worker rests after a pass that found nothing to deliver, so an empty directory is no busy loop.
constexpr std::chrono::milliseconds idle_after_empty_pass{100};

struct listed_image {
    fs::path file;
    file_stamp stamp;
};

// The accepted image files of a directory in the order it lists them; none when it cannot be read. The listing
// is read in one go: no directory stays open while the worker waits for buffers or decodes, and a directory
// that vanishes ends the listing quietly instead of throwing.
std::optional<std::vector<listed_image>> list_image_files(const fs::path& directory)
{
    std::error_code ec;
    std::vector<listed_image> images;
    fs::directory_iterator it{directory, ec};
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (is_accepted_image_file(*it))
            images.push_back({it->path(), stamp_of(*it)});
    }
    if (ec)
        return std::nullopt;
    return images;
}

} // namespace

bool is_accepted_image_file(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    // path::extension: from the last dot; a name whose only dot leads it has none.
    const std::string extension = platform::utf8_of(entry.path().extension());
    return std::ranges::find(image_extensions, std::string_view{extension}) != image_extensions.end();
}

std::optional<std::pair<int32_t, int32_t>> directory_image_generator::native_image_size()
{
    for (const auto& listed : list_image_files(directory_).value_or(std::vector<listed_image>{})) {
        if (const auto image = decode_colour_image(listed.file); !image.empty())
            return std::pair{image.cols, image.rows};
    }
    return std::nullopt;
}

GenTL::Error directory_image_generator::start_worker()
{
    stop_worker();
    clear_worker_stop();
    worker_ = std::thread([this] { directory_worker(); });
    return {};
}

void directory_image_generator::stop_worker()
{
    if (!worker_.joinable())
        return;
    request_worker_stop();
    worker_.join();
}

void directory_image_generator::directory_worker()
{
    uint64_t frame_index = 0;
    while (!worker_stop_requested()) {
        uint64_t filled = 0;
        try {
            filled = serve_one_pass(frame_index);
        } catch (const std::exception& e) {
            // Nothing may end the worker but a stop request.
            if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
                logger->error("Directory pass ended early: {}", text::printable(e.what()));
        }
        if (filled == 0)
            rest(idle_after_empty_pass);
    }
}

uint64_t directory_image_generator::serve_one_pass(uint64_t& frame_index)
{
    const auto listing = list_image_files(directory_);
    if (!listing)
        return 0;
    if (listing->empty() && !std::exchange(told_no_image_files_, true)) {
        if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
            logger->warn("'{}' holds no image file to stream: only names ending in {} are read, letter case as "
                         "written",
                         text::printable(platform::utf8_of(directory_)), fmt::join(image_extensions, " "));
    }
    std::vector<fs::path> files;
    files.reserve(listing->size());
    for (const auto& listed : *listing)
        files.push_back(listed.file);
    decoded_.keep_only(std::move(files));

    // A pass names the first few files that do not decode and counts the rest, so that a folder of thousands
    // of them does not flood the log.
    warning_limit warnings;
    uint64_t filled = 0;
    for (const auto& [file, stamp] : *listing) {
        // Checked before every file, so a stop never waits for the rest of the pass to decode.
        if (worker_stop_requested())
            break;
        auto image = image_of(file, stamp, warnings);
        if (image.empty())
            continue;
        const auto buffer = wait_free_buffer();
        if (!buffer)
            break; // stopping
        deliver_decoded_image(*sink().device_state(), *buffer, image, frame_index);
        push_finished_buffer(buffer);
        ++frame_index;
        ++filled;
    }
    for (const auto& line : warnings.omitted()) {
        if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
            logger->warn("{} in '{}'", line, text::printable(platform::utf8_of(directory_)));
    }
    return filled;
}

cv::Mat directory_image_generator::image_of(const fs::path& file, const file_stamp& stamp, warning_limit& warnings)
{
    if (auto kept = decoded_.find(file, stamp))
        return *std::move(kept);
    auto image = decode_colour_image(file);
    if (image.empty() && warnings.admit(unreadable_files)) {
        if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
            logger->warn("Skipped '{}' in '{}': not readable as an image", text::printable(platform::utf8_of(file.filename())),
                         text::printable(platform::utf8_of(directory_)));
    }
    decoded_.store(file, stamp, image);
    return image;
}

GenTL::Expected<std::unique_ptr<generator_source_base>> create_directory_generator(generator_sink_base& sink,
                                                                                   const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "'{}' is not a directory",
                            text::printable(platform::utf8_of(path)));
    return std::unique_ptr<generator_source_base>{std::make_unique<directory_image_generator>(sink, path)};
}

} // namespace VirtualCamera
