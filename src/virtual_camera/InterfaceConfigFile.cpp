#include "virtual_camera/InterfaceConfigFile.h"

#include "virtual_camera/ConfigLoadWarnings.h"
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/DeviceNumber.h"
#include "virtual_camera/PropertySetJson.h"
#include "virtual_camera/RegisteredInterface.h"
#include "virtual_camera/SourceImageSize.h"
#include "virtual_camera/SourceSelection.h"

#include "gentl_producer/Logging.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <platform/regular_file.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace VirtualCamera {

namespace {

using nlohmann::json;

constexpr std::string_view load_failed = "Failed to load virtual interface config file.";
constexpr std::string_view devices_not_array = "Failed to load virtual interface config file. Missing 'Devices' entry.";
constexpr std::string_view store_failed = "Failed to store virtual interface config file.";
constexpr std::string_view stdout_prefix = "stdout";

// File keys of the stored user sets, by their index in the record.
struct user_set_key {
    std::size_t index;
    const char* key;
};
constexpr std::array stored_user_sets{user_set_key{user_set_0, "UserSet1"}, user_set_key{user_set_1, "UserSet2"}};

// The keys of each level above the property sets; any other is warned about.
constexpr std::array<std::string_view, 1> root_keys{"Devices"};
constexpr std::array<std::string_view, 4> entry_keys{"Device", "Properties", "UserSet1", "UserSet2"};
constexpr std::array<std::string_view, 4> identity_keys{"Id", "ModelName", "SerialNumber", "UserDefinedName"};

// One device entry as its warnings name it.
struct entry_context {
    config_load_warnings& warnings;
    std::string label;
};

std::string optional_text(const json& device, const char* key)
{
    const auto found = device.find(key);
    return found == device.end() ? std::string{} : found->get<std::string>();
}

bool gives_image_size(const json& set)
{
    return std::ranges::any_of(std::array{"Width", "Height"}, [&set](const char* key) {
        const auto found = set.find(key);
        return found != set.end() && !found->is_null();
    });
}

// A set that names an image source while GeneratorSourceUpdateDimensions is set takes its images' size, as the
// feature write does, unless the set gives a Width or Height of its own.
void read_configured_set(device_properties& set, const json& object, const entry_context& entry,
                         std::string_view key)
{
    entry.warnings.unknown_keys(object, property_set_keys(), entry.label, fmt::format("in \"{}\"", key));
    read_property_set(set, object);
    entry.warnings.missing_source(entry.label, key, set.GeneratorSourcePath);
    if (!object.is_object() || !set.GeneratorSourceUpdateDimensions || set.GeneratorSourcePath.empty() ||
        gives_image_size(object))
        return;
    const auto size = to_image_size(native_image_size_at(set.GeneratorSourcePath));
    if (const auto taken = image_size_to_take(set.GeneratorSourcePath, size, {set.Width, set.Height})) {
        set.Width = taken->width;
        set.Height = taken->height;
    }
}

config_value_error in_user_set(std::string_view key, const std::exception& error)
{
    return config_value_error(fmt::format("'{}': {}", key, error.what()));
}

// A value a stored set refuses names the set, so it is not looked for in "Properties".
void read_stored_user_set(device_properties& set, const json& object, const entry_context& context,
                          std::string_view key)
{
    try {
        read_configured_set(set, object, context, key);
    } catch (const json::exception& error) {
        throw in_user_set(key, error);
    } catch (const config_value_error& error) {
        throw in_user_set(key, error);
    }
}

void read_user_sets(registered_device& device, const json& entry, const entry_context& context)
{
    device_properties current;
    if (const auto found = entry.find("Properties"); found != entry.end())
        read_configured_set(current, *found, context, "Properties");
    user_set_slots slots;
    for (const user_set_key& stored : stored_user_sets) {
        const auto found = entry.find(stored.key);
        if (found == entry.end() || found->is_null())
            continue;
        read_stored_user_set(slots.user_sets[stored.index], *found, context, stored.key);
        slots.user_sets_dirty = true;
    }
    device.with_user_sets([&](user_set_slots& sets, device_properties& properties) {
        sets = std::move(slots);
        properties = std::move(current);
    });
    device.run_auto_steps();
}

void write_user_sets(const registered_device& device, json& entry)
{
    const user_set_slots slots = device.user_sets();
    entry["Properties"] = write_property_set(device.properties());
    if (!slots.user_sets_dirty)
        return;
    for (const user_set_key& stored : stored_user_sets)
        entry[stored.key] = write_property_set(slots.user_sets[stored.index]);
}

// `index` counts the entries of this load: a GigE Vision device's addresses follow it.
std::shared_ptr<registered_device> read_device_entry(const registered_interface& iface, const json& entry,
                                                     uint32_t index, config_load_warnings& warnings)
{
    const entry_context context{warnings, config_load_warnings::device_label(entry, index)};
    warnings.unknown_keys(entry, entry_keys, context.label, "in the device entry");
    const json& identity = entry.at("Device");
    warnings.unknown_keys(identity, identity_keys, context.label, "in \"Device\"");
    device_parameters params;
    params.id = identity.at("Id").get<std::string>();
    warnings.entry_id(context.label, params.id);
    params.model = optional_text(identity, "ModelName");
    params.serial_number = optional_text(identity, "SerialNumber");
    params.user_defined_name = optional_text(identity, "UserDefinedName");
    if (params.serial_number.empty())
        params.serial_number = fmt::format("ser_{}", next_device_number());
    auto device = std::make_shared<registered_device>(make_device_info_for_interface(params, iface.info, index));
    read_user_sets(*device, entry, context);
    return device;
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

// Nullopt when "Devices" is not an array; the JSON library's exceptions for everything else.
std::optional<std::vector<std::shared_ptr<registered_device>>> read_devices(const registered_interface& iface,
                                                                           const config_document& document)
{
    config_load_warnings warnings(document.path);
    // Before "Devices" is looked for, so that a misspelt one is named as well as missed.
    warnings.unknown_keys(document.root, root_keys, {}, "at the root");
    const json& entries = document.root.at("Devices");
    if (!entries.is_array())
        return std::nullopt;
    std::vector<std::shared_ptr<registered_device>> devices;
    devices.reserve(entries.size());
    for (const json& entry : entries)
        devices.push_back(read_device_entry(iface, entry, static_cast<uint32_t>(devices.size()), warnings));
    return devices;
}

void log_format_error(std::string_view reason)
{
    if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
        logger->error("Invalid data format ({})", reason);
}

void log_format_error(const std::exception& error)
{
    log_format_error(error.what());
}

GenTL::Error write_text_file(std::string_view path, const std::string& text)
{
    std::error_code error;
    platform::write_regular_file(std::string(path), text, error);
    if (error)
        return GenTL::Error(GenTL::GC_ERR_IO, "Failed to write config file '{}': {}.", path, error.message());
    return {};
}

} // namespace

GenTL::Expected<config_document> read_config_document(std::string_view path)
{
    std::error_code error;
    const std::string text = platform::read_regular_file(std::string(path), error);
    if (error) {
        log_format_error(fmt::format("cannot read '{}': {}", path, error.message()));
        return GenTL::Error(GenTL::GC_ERR_ERROR, load_failed);
    }
    try {
        return config_document{json::parse(text), std::string(path)};
    } catch (const json::exception& failure) {
        log_format_error(failure);
        return GenTL::Error(GenTL::GC_ERR_ERROR, load_failed);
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
    std::optional<std::vector<std::shared_ptr<registered_device>>> devices;
    try {
        devices = read_devices(iface, document);
    } catch (const json::exception& error) {
        log_format_error(error);
        return GenTL::Error(GenTL::GC_ERR_ERROR, load_failed);
    } catch (const config_value_error& error) {
        log_format_error(error);
        return GenTL::Error(GenTL::GC_ERR_ERROR, load_failed);
    }
    if (!devices)
        return GenTL::Error(GenTL::GC_ERR_ERROR, devices_not_array);
    add_config_devices(iface, std::move(*devices), remove);
    return {};
}

GenTL::Error save_interface_config(registered_interface& iface, std::string_view path)
{
    std::vector<std::shared_ptr<registered_device>> devices;
    {
        std::lock_guard lock(iface.mutex);
        devices = iface.devices;
    }
    json root = {{"Devices", json::array()}};
    for (const std::shared_ptr<registered_device>& device : devices)
        root["Devices"].push_back(write_device_entry(*device));
    const bool to_stdout = path.starts_with(stdout_prefix);
    std::string text;
    try {
        text = to_stdout ? root.dump(4) : root.dump();
    } catch (const json::exception& error) {
        log_format_error(error);
        return GenTL::Error(GenTL::GC_ERR_ERROR, store_failed);
    }
    if (to_stdout) {
        std::cout << text << '\n' << std::flush;
        return {};
    }
    return write_text_file(path, text);
}

} // namespace VirtualCamera
