/*
 * Collects the warnings of one configuration load and writes them to the log, with the file and
 * device in front. Each warning is first put to the limit under its kind, and only an admitted one
 * is printed. The limit and the count of Ids last as long as the object, so one object has to
 * serve the whole load. The closing call comes last, since it reports what the limit held back
 * until then.
 */
#include "virtual_camera/ConfigLoadWarnings.h"

#include "virtual_camera/ConfigFileValues.h"
#include "virtual_camera/LongestKeyShown.h"
#include "virtual_camera/PropertySetJson.h"

#include "gentl_producer/Logging.h"

#include <fmt/format.h>
#include <text/nearest_key.h>
#include <text/printable.h>

#include <algorithm>
#include <optional>

namespace VirtualCamera {

namespace {

// The limit counts by this text, so the repeats that are printed and those that are only counted
// must use the same one.
constexpr std::string_view repeated_keys_kind = "keys given twice";
constexpr std::string_view unknown_keys_kind = "unknown keys";

std::string shown_key(std::string_view key)
{
    return text::printable(key, longest_key_shown);
}

bool is_feature_key(std::string_view key)
{
    return std::ranges::find(property_set_keys(), key) != property_set_keys().end();
}

} // namespace

config_load_warnings::config_load_warnings(std::string_view path) : path_(text::printable(path)) {}

std::string config_load_warnings::device_label(const nlohmann::json& entry, std::size_t index)
{
    // An entry can be any JSON value at this point, so each level's type is tested before it is
    // read; a mismatch falls back to the entry's place.
    if (entry.is_object()) {
        const auto identity = entry.find("Device");
        if (identity != entry.end() && identity->is_object()) {
            const auto id = identity->find("Id");
            if (id != identity->end() && id->is_string())
                return device_label_of_id(id->get_ref<const std::string&>(), index);
        }
    }
    return device_label_of_id(std::nullopt, index);
}

std::string config_load_warnings::device_label_of_id(std::optional<std::string_view> id, std::size_t index)
{
    // An Id that begins with a NUL counts as empty. Without a usable Id, index 0 gives: entry 1 of
    // "Devices".
    if (id && !up_to_nul(*id).empty())
        return fmt::format("device '{}'", text::printable(up_to_nul(*id)));
    return fmt::format("entry {} of \"Devices\"", index + 1);
}

std::string config_load_warnings::located(std::string_view device, std::string_view text) const
{
    if (device.empty())
        return fmt::format("{}: {}", path_, text);
    return fmt::format("{}: {}: {}", path_, device, text);
}

void config_load_warnings::warn(std::string_view kind, std::string_view device, std::string_view text)
{
    // The level is tested first, so a warning that would not be logged uses up none of its kind's
    // allowance.
    if (GenTL::Producer::logger_for_level(spdlog::level::warn) && limit_.admit(kind))
        print(device, text);
}

void config_load_warnings::print(std::string_view device, std::string_view text) const
{
    if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
        logger->warn("{}", located(device, text));
}

void config_load_warnings::unknown_keys(const nlohmann::json& object, std::span<const std::string_view> known,
                                        std::string_view device, std::string_view where, bool features_misplaced)
{
    // An array would otherwise be walked too, with its indices taken for unknown keys.
    if (!object.is_object() || !GenTL::Producer::logger_for_level(spdlog::level::warn))
        return;
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) != known.end())
            continue;
        // The hint costs a comparison with every known key: only a printed warning gets one.
        if (!limit_.admit(unknown_keys_kind))
            continue;
        std::string hint;
        // A misplaced feature key is spelled correctly, so naming its proper place takes
        // precedence over suggesting a similar key.
        if (features_misplaced && is_feature_key(key))
            hint = " (it belongs in \"Properties\")";
        else if (const std::optional<std::string_view> nearest = text::nearest_key(key, known))
            hint = fmt::format(" (did you mean '{}'?)", *nearest);
        print(device, fmt::format("unknown key '{}' {}, ignored{}", shown_key(key), where, hint));
    }
}

void config_load_warnings::repeated_key(std::string_view device, std::string_view where, std::string_view key)
{
    warn(repeated_keys_kind, device,
         fmt::format("key '{}' given twice {}; the last one is taken", shown_key(key), where));
}

void config_load_warnings::count_repeated_keys(std::size_t count)
{
    limit_.count_unprinted(repeated_keys_kind, count);
}

void config_load_warnings::entry_id(std::string_view device, const std::string& id)
{
    // A new Id starts at zero, so the test holds only at the second entry; a third or later one
    // with the same Id adds no warning.
    if (++entries_by_id_[id] == 2)
        warn("Ids given more than once", device,
             "more than one entry has this Id; all load, but a consumer that opens a device by its ID reaches only "
             "the first");
}

void config_load_warnings::finish()
{
    const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn);
    if (!logger)
        return;
    // These lines are logged directly, past the limit, and with an empty device because they
    // concern the whole file.
    for (const std::string& line : limit_.omitted())
        logger->warn("{}", located({}, line));
}

} // namespace VirtualCamera
