#include "virtual_camera/InterfaceConfigFile.h"

#include "virtual_camera/AutoClampSteps.h"
#include "virtual_camera/ConfigFailure.h"
#include "virtual_camera/ConfigFileValues.h"
#include "virtual_camera/ConfigLoadWarnings.h"
#include "virtual_camera/ConfigSourceProbes.h"
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/DeviceNumber.h"
#include "virtual_camera/PropertySetJson.h"
#include "virtual_camera/RegisteredInterface.h"
#include "virtual_camera/SourceImageSize.h"

#include "gentl_producer/Logging.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>
#include <platform/broken_pipe.h>
#include <platform/regular_file.h>
#include <platform/utf8_path.h>
#include <text/characters.h>
#include <text/printable.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace VirtualCamera {

namespace {

using nlohmann::json;

constexpr std::string_view load_failed = "Failed to load virtual interface config file.";
constexpr std::string_view devices_not_array =
    "Failed to load virtual interface config file. 'Devices' is not an array.";
constexpr std::string_view stdout_prefix = "stdout";

// Far above any real file, and far below what would exhaust the memory: a stored device takes some 1.5 KB of text,
// 4.5 KB with both user sets, and some 3 KB of memory once loaded. A store that would pass either limit is refused,
// so that what the producer writes always loads back.
constexpr std::uint64_t largest_config_file = std::uint64_t{256} << 20;
constexpr std::size_t most_config_devices = 100'000;
// A stored file nests four levels deep. Each level costs the document far more memory than its one byte of text.
constexpr std::size_t most_config_nesting = 256;

// The parser's message with its excerpt of the file ("last read: ...") escaped and cut with the rest.
constexpr std::size_t longest_parse_error = 240;

// File keys of the stored user sets, by their index in the record.
struct user_set_key {
    std::size_t index;
    const char* key;
};
constexpr std::array stored_user_sets{user_set_key{user_set_0, "UserSet1"}, user_set_key{user_set_1, "UserSet2"}};
// The user set a reset device comes back with, by its entry name.
constexpr std::string_view user_set_default_key = "UserSetDefault";

// The keys of each level above the property sets; any other is warned about.
constexpr std::array<std::string_view, 1> root_keys{"Devices"};
constexpr std::array<std::string_view, 5> entry_keys{"Device", "Properties", "UserSet1", "UserSet2",
                                                    user_set_default_key};
constexpr std::array<std::string_view, 4> identity_keys{"Id", "ModelName", "SerialNumber", "UserDefinedName"};

// A load that stops: the log line, which names the file, and the answer to the consumer.
struct load_refusal : std::runtime_error {
    explicit load_refusal(const std::string& logged, std::string_view answer = load_failed)
        : std::runtime_error(logged), answer(answer)
    {
    }
    std::string_view answer;
};

// One device entry as its messages name it, and what the load learns on the way.
struct entry_context {
    config_load_warnings& warnings;
    config_source_probes& sources;
    std::string label;

    config_warning_sink sink() const
    {
        return [this](std::string_view kind, const std::string& text) { warnings.warn(kind, label, text); };
    }
};

// Whether a set gives the key a value; an absent or null key keeps the field's.
bool gives(const json& set, std::string_view key)
{
    const auto found = set.find(key);
    return found != set.end() && !found->is_null();
}

bool gives_image_size(const json& set)
{
    return gives(set, "Width") || gives(set, "Height");
}

// A source the stream cannot open is replaced by the test pattern; the load says so. A set that names an image
// source while GeneratorSourceUpdateDimensions is set takes its images' size, as the feature write does, unless the
// set gives a Width or Height of its own.
void follow_source(device_properties& set, const json& object, const entry_context& entry, std::string_view key)
{
    const std::string& path = set.GeneratorSourcePath;
    if (path.empty())
        return;
    const config_source_probes::kind found = entry.sources.kind_at(path);
    const std::string named = fmt::format("\"GeneratorSourcePath\" in \"{}\"", key);
    if (found == config_source_probes::kind::nothing)
        entry.warnings.warn("source paths that name nothing", entry.label,
                            fmt::format("{} is neither a file nor a folder: '{}'; the test pattern is shown instead",
                                        named, text::printable(path)));
    else if (found == config_source_probes::kind::file && !entry.sources.size_at(path))
        entry.warnings.warn("image files that do not decode", entry.label,
                            fmt::format("{} names a file that does not decode as an image: '{}'; the test pattern is "
                                        "shown instead",
                                        named, text::printable(path)));
    if (found == config_source_probes::kind::nothing || !set.GeneratorSourceUpdateDimensions ||
        gives_image_size(object))
        return;
    const source_size_outcome outcome = judge_source_size(path, entry.sources.size_at(path), {set.Width, set.Height});
    if (outcome.taken) {
        set.Width = outcome.taken->width;
        set.Height = outcome.taken->height;
    } else if (outcome.level == spdlog::level::warn) {
        entry.warnings.warn("sources whose size is not taken", entry.label, outcome.kept);
    }
}

void read_configured_set(device_properties& set, const json& object, const entry_context& entry, std::string_view key)
{
    entry.warnings.unknown_keys(object, property_set_keys(), entry.label, fmt::format("in \"{}\"", key));
    read_property_set(set, object, {key, entry.sink()});
    if (object.is_object())
        follow_source(set, object, entry, key);
}

// The values the automatic steps hold, where the set leaves them out, as after writes of the features they follow.
// A value the set gives loads as written, as a feature write applies it: the store writes every key, and what it
// writes loads back unchanged.
void follow_auto_steps(device_properties& set, const json& object)
{
    if (!gives(object, "ExposureAutoUpperLimit"))
        follow_frame_period(set);
    if (!gives(object, "ExposureTime"))
        set.ExposureTime = exposure_within_auto_limits(set);
    if (!gives(object, "Gain"))
        set.Gain = gain_within_auto_limits(set);
}

// A file without the key gives Default.
user_set_index read_user_set_default(const json& entry)
{
    const auto found = entry.find(user_set_default_key);
    if (found == entry.end() || found->is_null())
        return user_set_default;
    const std::string named = fmt::format("'{}'", user_set_default_key);
    if (!found->is_string())
        refuse_json_type(named, "a user set's name", *found);
    if (const std::optional<user_set_index> index = user_set_named(found->get_ref<const std::string&>()))
        return *index;
    throw config_value_error(named + " is ", *found,
                             fmt::format(", the name of none of its entries: {}", fmt::join(user_set_names, ", ")));
}

void read_user_sets(registered_device& device, const json& entry, const entry_context& context)
{
    static const json no_set;
    device_properties current;
    const auto properties = entry.find("Properties");
    const bool has_properties = properties != entry.end();
    if (has_properties)
        read_configured_set(current, *properties, context, "Properties");
    follow_auto_steps(current, has_properties ? *properties : no_set);
    user_set_slots slots;
    slots.UserSetDefault = read_user_set_default(entry);
    for (const user_set_key& stored : stored_user_sets) {
        const auto found = entry.find(stored.key);
        if (found == entry.end() || found->is_null())
            continue;
        read_configured_set(slots.user_sets[stored.index], *found, context, stored.key);
        slots.user_sets_dirty = true;
    }
    device.with_user_sets([&](user_set_slots& sets, device_properties& properties) {
        sets = std::move(slots);
        properties = std::move(current);
    });
}

void write_user_sets(const registered_device& device, json& entry)
{
    const user_set_slots slots = device.user_sets();
    entry["Properties"] = write_property_set(device.properties());
    entry[user_set_default_key] = slots.default_start_set_name();
    if (!slots.user_sets_dirty)
        return;
    for (const user_set_key& stored : stored_user_sets)
        entry[stored.key] = write_property_set(slots.user_sets[stored.index]);
}

std::string identity_key(std::string_view key)
{
    return fmt::format("'{}' in \"Device\"", key);
}

// An identity text; an absent one is empty.
std::string identity_text(const json& identity, std::string_view key, const entry_context& context)
{
    const auto found = identity.find(key);
    return found == identity.end() ? std::string{} : kept_string(*found, identity_key(key), context.sink());
}

const json& device_identity(const json& entry)
{
    const auto identity = entry.find("Device");
    if (identity == entry.end())
        throw config_value_error("\"Device\" is missing");
    if (!identity->is_object())
        refuse_json_type("\"Device\"", "an object", *identity);
    return *identity;
}

// `index` counts the entries of this load: a GigE Vision device's addresses follow it.
std::shared_ptr<registered_device> read_device_entry(const registered_interface& iface, const json& entry,
                                                     uint32_t index, const entry_context& context)
{
    if (!entry.is_object())
        refuse_json_type("the entry", "an object", entry);
    context.warnings.unknown_keys(entry, entry_keys, context.label, "in the device entry", true);
    const json& identity = device_identity(entry);
    context.warnings.unknown_keys(identity, identity_keys, context.label, "in \"Device\"", true);
    // After the unknown keys, so that a misspelt Id is named as well as missed.
    if (!identity.contains("Id"))
        throw config_value_error(identity_key("Id") + " is missing");
    device_parameters params;
    params.id = identity_text(identity, "Id", context);
    if (params.id.empty())
        throw config_value_error(identity_key("Id") + " is empty");
    context.warnings.entry_id(context.label, params.id);
    params.model = identity_text(identity, "ModelName", context);
    params.serial_number = identity_text(identity, "SerialNumber", context);
    params.user_defined_name = identity_text(identity, "UserDefinedName", context);
    if (params.serial_number.empty())
        params.serial_number = fmt::format("ser_{}", next_device_number());
    auto device = std::make_shared<registered_device>(make_device_info_for_interface(params, iface.info, index));
    read_user_sets(*device, entry, context);
    return device;
}

// A text the store would write that is not UTF-8, which a JSON file cannot hold: the key as the load names it, with
// the text. The JSON library's own refusal names neither the device nor the key.
std::optional<std::string> text_not_utf8(const json& entry)
{
    for (const auto& [part, object] : entry.items())
        for (const auto& [key, value] : object.items())
            if (value.is_string() && !text::is_utf8(value.get_ref<const std::string&>()))
                return fmt::format("'{}'{} is '{}'", key, part == "Properties" ? "" : fmt::format(" in \"{}\"", part),
                                   text::printable(value.get_ref<const std::string&>()));
    return std::nullopt;
}

json write_device_entry(const registered_device& device)
{
    const GenTL::Producer::DeviceInfo& info = device.info();
    json entry = json::object();
    entry["Device"] = {{"Id", info.id},
                       {"ModelName", info.model},
                       {"SerialNumber", info.serial_number},
                       {"UserDefinedName", info.user_defined_name.value_or(std::string{})}};
    write_user_sets(device, entry);
    return entry;
}

const json& device_entries(const json& root, const config_load_warnings& warnings)
{
    if (!root.is_object())
        throw load_refusal(
            warnings.located({}, fmt::format("the root must be an object, but is {}", shown_json_value(root))));
    const auto entries = root.find("Devices");
    if (entries == root.end())
        throw load_refusal(warnings.located({}, "\"Devices\" is missing at the root"));
    if (!entries->is_array())
        throw load_refusal(
            warnings.located({}, fmt::format("\"Devices\" must be an array, but is {}", shown_json_value(*entries))),
            devices_not_array);
    return *entries;
}

// The keys the parser saw given twice, each named with its device.
void warn_repeated_keys(const config_document& document, config_load_warnings& warnings)
{
    const json* entries = nullptr;
    if (document.root.is_object())
        if (const auto found = document.root.find("Devices"); found != document.root.end() && found->is_array())
            entries = &*found;
    for (const repeated_key& repeated : document.repeated_keys.first) {
        std::string device;
        if (repeated.entry && entries && *repeated.entry < entries->size())
            device = config_load_warnings::device_label((*entries)[*repeated.entry], *repeated.entry);
        warnings.repeated_key(device, repeated.where, repeated.key);
    }
    warnings.count_repeated_keys(document.repeated_keys.count - document.repeated_keys.first.size());
}

// Throws `load_refusal` for whatever stops the load.
std::vector<std::shared_ptr<registered_device>> read_devices(const registered_interface& iface,
                                                             const config_document& document,
                                                             config_load_warnings& warnings)
{
    warn_repeated_keys(document, warnings);
    // Before "Devices" is looked for, so that a misspelt one is named as well as missed.
    warnings.unknown_keys(document.root, root_keys, {}, "at the root");
    const json& entries = device_entries(document.root, warnings);
    config_source_probes sources;
    std::vector<std::shared_ptr<registered_device>> devices;
    devices.reserve(entries.size());
    for (const json& entry : entries) {
        const std::size_t index = devices.size();
        const entry_context context{warnings, sources, config_load_warnings::device_label(entry, index)};
        try {
            devices.push_back(read_device_entry(iface, entry, static_cast<uint32_t>(index), context));
        } catch (const config_value_error& error) {
            const std::string refused = error.as_written(document.text, entry, {"Devices", std::to_string(index)});
            throw load_refusal(warnings.located(context.label, refused));
        }
    }
    return devices;
}

// What a failed store leaves at the path, for a failure before the replace began.
std::string_view what_is_left(std::string_view path)
{
    std::error_code error;
    return std::filesystem::exists(platform::path_from_utf8(path), error) ? "the file is as it was" : "no file was made";
}

GenTL::Error write_text_file(std::string_view path, const std::string& text)
{
    // Checked before a byte is written: past the limit the system would end the process.
    if (const std::optional<std::uint64_t> limit = platform::file_size_limit(); limit && text.size() > *limit)
        return store_failure(GenTL::GC_ERR_IO,
                             fmt::format("Cannot write '{}': the file would be {} bytes, more than the {} that this "
                                         "process may write (its file-size limit); {}.",
                                         text::printable(path), text.size(), *limit, what_is_left(path)));
    const platform::replace_outcome outcome = platform::replace_regular_file(std::string(path), text);
    if (outcome.owner_changed)
        store_warning(owner_change_warning(path, *outcome.owner_changed));
    if (outcome.failure)
        return store_failure(GenTL::GC_ERR_IO, replace_failure_reason(path, *outcome.failure));
    return {};
}

// The file with a line break after it on standard output; what went wrong, if anything.
std::optional<std::string> print_to_standard_output(const std::string& text)
{
    if (!std::cout)
        return "standard output has failed before";
    // A reader that went away fails the print: it never ends the consumer.
    const platform::broken_pipe_guard pipe_guard;
    errno = 0;
    std::cout << text << '\n' << std::flush;
    if (std::cout)
        return std::nullopt;
    const int error = errno;
    // The consumer's own prints may still go through.
    std::cout.clear();
    return error != 0 ? std::system_category().message(error) : std::string("the stream refused it");
}

GenTL::Error print_text_file(std::string_view path, const std::string& text)
{
    if (path != stdout_prefix)
        store_warning(fmt::format("'{}' starts with \"{}\": the file is printed to standard output, and no file is "
                                  "written",
                                  text::printable(path), stdout_prefix));
    if (const std::optional<std::string> failure = print_to_standard_output(text))
        return store_failure(GenTL::GC_ERR_IO,
                             fmt::format("Standard output refused the file: {}; no file was written.", *failure));
    return {};
}

// "line 2, column 7" of the byte at `offset`, as the parser counts them.
std::string text_position(std::string_view text, std::size_t offset)
{
    const std::string_view before = text.substr(0, offset);
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return fmt::format("line {}, column {}", std::ranges::count(before, '\n') + 1, offset - line_start + 1);
}

// The parser's message without its exception's tag ("[json.exception.parse_error.101] "), escaped and cut: its
// excerpt of the file may hold anything, of any length.
std::string parse_error_text(const json::exception& error)
{
    std::string_view text = error.what();
    if (text.starts_with("[json.exception."))
        if (const std::size_t tag_end = text.find("] "); tag_end != std::string_view::npos)
            text.remove_prefix(tag_end + 2);
    return text::printable(text, longest_parse_error);
}

// The JSON library's own words name no place: "number overflow parsing '1e400'".
std::string overflow_refusal(std::string_view text, std::string_view shown_path, const number_overflow& overflow)
{
    const std::string refused =
        fmt::format("{} is {}, a number no type holds ({})", overflow.named, shown_written_number(overflow.number),
                    text_position(text, overflow.offset));
    if (!overflow.entry)
        return fmt::format("{}: {}", shown_path, refused);
    return fmt::format("{}: {}: {}", shown_path, config_load_warnings::device_label_of_id(overflow.id, *overflow.entry),
                       refused);
}

// The whole file is one JSON value: a NUL, which the parser takes for the end of its input, is none of JSON's
// characters.
json parse_document(std::string_view text, std::string_view shown_path, repeated_keys_found& repeated)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw load_refusal(fmt::format("{}: parse error at {}: a NUL byte, which JSON text never holds", shown_path,
                                       text_position(text, nul)));
    config_text_scan scan =
        scan_config_text(text, warning_limit::shown_per_kind, {most_config_devices, most_config_nesting});
    if (scan.too_many_entries)
        throw load_refusal(fmt::format("{}: \"Devices\" holds more than the {} entries a configuration file may hold",
                                       shown_path, most_config_devices));
    if (scan.too_deep)
        throw load_refusal(fmt::format("{}: objects and arrays nest deeper than the {} levels a configuration file "
                                       "may hold ({})",
                                       shown_path, most_config_nesting, text_position(text, *scan.too_deep)));
    if (scan.overflow)
        throw load_refusal(overflow_refusal(text, shown_path, *scan.overflow));
    repeated = std::move(scan.repeated_keys);
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        throw load_refusal(fmt::format("{}: {}", shown_path, parse_error_text(error)));
    }
}

std::string read_failure(const std::string& path, const std::error_code& error)
{
    const std::string shown = text::printable(path);
    if (error != std::errc::file_too_large)
        return fmt::format("cannot read '{}': {}", shown, error.message());
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(platform::path_from_utf8(path), size_error);
    return fmt::format("{}: the file is {} bytes, more than the {} a configuration file may hold", shown,
                       size_error ? std::string("too many") : std::to_string(size), largest_config_file);
}

std::string out_of_memory(std::string_view path, std::optional<std::uintmax_t> size)
{
    return fmt::format("{}: the load ran out of memory, for a file of {}", text::printable(path),
                       size ? fmt::format("{} bytes", *size) : std::string("unknown size"));
}

} // namespace

GenTL::Expected<config_document> read_config_document(std::string_view path)
{
    const std::string name(path);
    try {
        std::error_code error;
        std::string text = platform::read_regular_file(name, error, largest_config_file);
        if (error)
            return load_failure(load_failed, read_failure(name, error));
        config_document document{{}, name, {}, std::move(text)};
        document.root = parse_document(document.text, text::printable(path), document.repeated_keys);
        return document;
    } catch (const load_refusal& refusal) {
        return load_failure(refusal.answer, refusal.what());
    } catch (const std::bad_alloc&) {
        // What the load took is given back by now.
        std::error_code size_error;
        const std::uintmax_t size = std::filesystem::file_size(platform::path_from_utf8(name), size_error);
        return load_failure(load_failed, out_of_memory(path, size_error ? std::nullopt : std::optional(size)));
    }
}

GenTL::Error load_interface_config(registered_interface& iface, std::string_view path, const device_remover& remove)
{
    GenTL::Expected<config_document> document = read_config_document(path);
    if (!document)
        return std::move(document).error();
    return apply_config_document(iface, *document, remove);
}

GenTL::Error apply_config_document(registered_interface& iface, const config_document& document,
                                   const device_remover& remove)
{
    config_load_warnings warnings(document.path);
    std::vector<std::shared_ptr<registered_device>> devices;
    try {
        devices = read_devices(iface, document, warnings);
    } catch (const load_refusal& refusal) {
        warnings.finish();
        return load_failure(refusal.answer, refusal.what());
    } catch (const json::exception& error) {
        warnings.finish();
        return load_failure(load_failed, warnings.located({}, text::printable(error.what())));
    } catch (const std::bad_alloc&) {
        devices.clear();
        warnings.finish();
        return load_failure(load_failed, out_of_memory(document.path, document.text.size()));
    }
    warnings.finish();
    add_config_devices(iface, std::move(devices), remove);
    return {};
}

GenTL::Error save_interface_config(registered_interface& iface, std::string_view path)
{
    // What the interface lists: a device a load replaced or a removal took out is gone at the next update.
    std::vector<std::shared_ptr<registered_device>> devices;
    {
        std::lock_guard lock(iface.mutex);
        devices = listed_devices(iface);
    }
    if (devices.size() > most_config_devices)
        return store_failure(GenTL::GC_ERR_ERROR,
                             fmt::format("The interface holds {} devices, more than the {} a configuration file may "
                                         "hold; nothing was written.",
                                         devices.size(), most_config_devices));
    json root = {{"Devices", json::array()}};
    for (const std::shared_ptr<registered_device>& device : devices) {
        json entry = write_device_entry(*device);
        if (const std::optional<std::string> refused = text_not_utf8(entry))
            return store_failure(GenTL::GC_ERR_ERROR,
                                 fmt::format("device '{}': {}, which is not UTF-8; nothing was written.",
                                             text::printable(device->info().id), *refused));
        root["Devices"].push_back(std::move(entry));
    }
    const bool to_stdout = path.starts_with(stdout_prefix);
    std::string text;
    try {
        text = to_stdout ? root.dump(4) : root.dump();
    } catch (const json::exception& error) {
        return store_failure(GenTL::GC_ERR_ERROR, text::printable(error.what()));
    }
    if (text.size() > largest_config_file)
        return store_failure(GenTL::GC_ERR_ERROR,
                             fmt::format("The file would be {} bytes, more than the {} a configuration file may hold; "
                                         "nothing was written.",
                                         text.size(), largest_config_file));
    return to_stdout ? print_text_file(path, text) : write_text_file(path, text);
}

} // namespace VirtualCamera
