#include "virtual_camera/PropertySetJson.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace VirtualCamera {

namespace {

using dp = device_properties;
using stored_field = std::variant<std::string dp::*, bool dp::*, int32_t dp::*, uint32_t dp::*, int64_t dp::*,
                                  float dp::*, double dp::*>;

struct stored_key {
    std::string_view key;
    stored_field field;
};

// The overlay flag and GenerateNewData are handled apart: older files hold one key for both.
constexpr std::string_view generate_new_data_key = "GenerateNewData";
constexpr std::string_view overlay_key = "GeneratorShowDeviceOverlay";

const std::array stored_keys{
    stored_key{"GeneratorSourcePath", &dp::GeneratorSourcePath},
    stored_key{"Width", &dp::Width},
    stored_key{"Height", &dp::Height},
    stored_key{"AcquisitionFrameRate", &dp::AcquisitionFrameRate},
    stored_key{"PixelFormat", &dp::PixelFormat},
    stored_key{"TriggerMode", &dp::TriggerMode},
    stored_key{"ChunkModeActive", &dp::ChunkModeActive},
    stored_key{"ChunkFrameIDActive", &dp::ChunkFrameIDActive},
    stored_key{"ChunkTimeStampActive", &dp::ChunkTimeStampActive},
    stored_key{"ReverseX", &dp::ReverseX},
    stored_key{"ReverseY", &dp::ReverseY},
    stored_key{"BinningHorizontal", &dp::BinningHorizontal},
    stored_key{"BinningVertical", &dp::BinningVertical},
    stored_key{"DecimationHorizontal", &dp::DecimationHorizontal},
    stored_key{"DecimationVertical", &dp::DecimationVertical},
    stored_key{"GeneratorSourceUpdateDimensions", &dp::GeneratorSourceUpdateDimensions},
    stored_key{"Gamma", &dp::Gamma},
    stored_key{"BlackLevel", &dp::BlackLevel},
    stored_key{"OffsetX", &dp::OffsetX},
    stored_key{"OffsetY", &dp::OffsetY},
    stored_key{"DeviceLinkThroughputLimitMode", &dp::DeviceLinkThroughputLimitMode},
    stored_key{"DeviceLinkThroughputLimit", &dp::DeviceLinkThroughputLimit},
    stored_key{"ExposureTime", &dp::ExposureTime},
    stored_key{"ExposureAuto", &dp::ExposureAuto},
    stored_key{"ExposureAutoLowerLimit", &dp::ExposureAutoLowerLimit},
    stored_key{"ExposureAutoUpperLimit", &dp::ExposureAutoUpperLimit},
    stored_key{"ExposureAutoUpperLimitAuto", &dp::ExposureAutoUpperLimitAuto},
    stored_key{"Gain", &dp::Gain},
    stored_key{"GainAuto", &dp::GainAuto},
    stored_key{"ExposureAutoReference", &dp::ExposureAutoReference},
    stored_key{"GainAutoLowerLimit", &dp::GainAutoLowerLimit},
    stored_key{"GainAutoUpperLimit", &dp::GainAutoUpperLimit},
    stored_key{"TriggerActivation", &dp::TriggerActivation},
    stored_key{"TriggerSource", &dp::TriggerSource},
    stored_key{"TriggerDelay", &dp::TriggerDelay},
    stored_key{"TriggerDebouncer", &dp::TriggerDebouncer},
    stored_key{"LineSelector", &dp::LineSelector},
    stored_key{"LineMode", &dp::LineMode},
    stored_key{"LineInverter", &dp::LineInverter},
    stored_key{"LineStatus", &dp::LineStatus},
    stored_key{"LineSource", &dp::LineSource},
    stored_key{"LineFormat", &dp::LineFormat},
    stored_key{"UserOutputSelector", &dp::UserOutputSelector},
    stored_key{"UserOutputValue", &dp::UserOutputValue},
    stored_key{"StrobeEnable", &dp::StrobeEnable},
    stored_key{"StrobePolarity", &dp::StrobePolarity},
    stored_key{"StrobeOperation", &dp::StrobeOperation},
};

// Integers and fractions both convert, a fraction truncated; a value the field cannot hold is refused
// rather than converted with undefined behaviour.
template <typename T>
T number_in_range(std::string_view key, const nlohmann::json& value)
{
    if (!value.is_number())
        throw config_value_error(fmt::format("'{}' must be a number, but is {}", key, value.type_name()));
    using limits = std::numeric_limits<T>;
    bool fits = false;
    if (value.is_number_unsigned()) {
        fits = std::in_range<T>(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        fits = std::in_range<T>(value.get<int64_t>());
    } else {
        // Bounds as doubles: the upper one of a 64-bit type is 2^63, itself out of range.
        const double number = std::trunc(value.get<double>());
        fits = std::isfinite(number) && number >= static_cast<double>(limits::min()) &&
               number < static_cast<double>(limits::max()) + 1.0;
    }
    if (!fits)
        throw config_value_error(fmt::format("'{}' is out of range: {}", key, value.dump()));
    return value.get<T>();
}

template <std::floating_point T>
T fraction_in_range(std::string_view key, const nlohmann::json& value)
{
    if (!value.is_number())
        throw config_value_error(fmt::format("'{}' must be a number, but is {}", key, value.type_name()));
    const double number = value.get<double>();
    if (std::isfinite(number) && std::abs(number) > static_cast<double>(std::numeric_limits<T>::max()))
        throw config_value_error(fmt::format("'{}' is out of range: {}", key, value.dump()));
    return static_cast<T>(number);
}

template <typename T>
T read_value(std::string_view key, const nlohmann::json& value)
{
    if constexpr (std::same_as<T, std::string> || std::same_as<T, bool>)
        return value.get<T>(); // the library refuses every other JSON type
    else if constexpr (std::floating_point<T>)
        return fraction_in_range<T>(key, value);
    else
        return number_in_range<T>(key, value);
}

const nlohmann::json* present(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

void read_property_set(device_properties& set, const nlohmann::json& object)
{
    if (object.is_null())
        return;
    if (!object.is_object())
        throw config_value_error(fmt::format("a property set must be an object, but is {}", object.type_name()));
    for (const stored_key& stored : stored_keys) {
        if (const nlohmann::json* value = present(object, stored.key))
            std::visit([&](auto field) { set.*field = read_value<std::remove_reference_t<decltype(set.*field)>>(stored.key, *value); },
                       stored.field);
    }
    const nlohmann::json* generate = present(object, generate_new_data_key);
    const nlohmann::json* overlay = present(object, overlay_key);
    if (object.contains(overlay_key)) {
        if (generate)
            set.GenerateNewData = generate->get<bool>();
        if (overlay)
            set.GeneratorShowDeviceOverlay = overlay->get<bool>();
    } else if (generate) {
        // Written before the overlay flag had a key of its own: one key for both.
        set.GenerateNewData = set.GeneratorShowDeviceOverlay = generate->get<bool>();
    }
}

nlohmann::json write_property_set(const device_properties& set)
{
    nlohmann::json object = nlohmann::json::object();
    for (const stored_key& stored : stored_keys)
        std::visit([&](auto field) { object[std::string(stored.key)] = set.*field; }, stored.field);
    object[std::string(generate_new_data_key)] = set.GenerateNewData;
    object[std::string(overlay_key)] = set.GeneratorShowDeviceOverlay;
    return object;
}

} // namespace VirtualCamera
