#include "virtual_camera/ConfigLoadWarnings.h"

#include "virtual_camera/NearestKey.h"
#include "virtual_camera/SourceSelection.h"

#include "gentl_producer/Logging.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace VirtualCamera {

namespace {

// Text from the file as a log line can hold it: escaped to ASCII, and a key of any length cut short so
// that a hostile file cannot flood the log.
constexpr std::size_t longest_key_shown = 80;

std::string printable(std::string_view text, std::size_t longest = std::string::npos)
{
    std::string escaped = nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    escaped = escaped.substr(1, escaped.size() - 2);
    if (escaped.size() > longest)
        escaped = escaped.substr(0, longest) + "...";
    return escaped;
}

} // namespace

std::string config_load_warnings::device_label(const nlohmann::json& entry, std::size_t index)
{
    if (entry.is_object()) {
        const auto identity = entry.find("Device");
        if (identity != entry.end() && identity->is_object()) {
            const auto id = identity->find("Id");
            if (id != identity->end() && id->is_string())
                return fmt::format("device '{}'", printable(id->get_ref<const std::string&>()));
        }
    }
    return fmt::format("entry {} of \"Devices\"", index + 1);
}

void config_load_warnings::warn(std::string_view device, std::string_view text) const
{
    const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn);
    if (!logger)
        return;
    if (device.empty())
        logger->warn("{}: {}", path_, text);
    else
        logger->warn("{}: {}: {}", path_, device, text);
}

void config_load_warnings::unknown_keys(const nlohmann::json& object, std::span<const std::string_view> known,
                                        std::string_view device, std::string_view where) const
{
    if (!object.is_object() || !GenTL::Producer::logger_for_level(spdlog::level::warn))
        return;
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) != known.end())
            continue;
        const std::optional<std::string_view> nearest = nearest_key(key, known);
        const std::string suggestion = nearest ? fmt::format(" (did you mean '{}'?)", *nearest) : std::string{};
        warn(device,
             fmt::format("unknown key '{}' {}, ignored{}", printable(key, longest_key_shown), where, suggestion));
    }
}

void config_load_warnings::entry_id(std::string_view device, const std::string& id)
{
    if (++entries_by_id_[id] == 2)
        warn(device, "more than one entry has this Id; all load, but a consumer that opens a device by its ID "
                     "reaches only the first");
}

void config_load_warnings::missing_source(std::string_view device, std::string_view set,
                                          const std::string& source_path) const
{
    if (source_path.empty() || is_file_or_folder(source_path))
        return;
    warn(device, fmt::format("\"GeneratorSourcePath\" in \"{}\" is neither a file nor a folder: '{}'; the test "
                             "pattern is shown instead",
                             set, printable(source_path)));
}

} // namespace VirtualCamera
