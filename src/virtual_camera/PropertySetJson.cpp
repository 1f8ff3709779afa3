#include "virtual_camera/PropertySetJson.h"

#include "virtual_camera/features/FeatureLimits.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace VirtualCamera {

namespace {

using dp = device_properties;
using stored_field = std::variant<std::string dp::*, bool dp::*, int32_t dp::*, uint32_t dp::*, int64_t dp::*,
                                  float dp::*, double dp::*>;

struct stored_key {
    std::string_view key;
    stored_field field;
    features::value_limit limit = {};
};

// The overlay flag and GenerateNewData are handled apart: older files hold one key for both.
constexpr std::string_view generate_new_data_key = "GenerateNewData";
constexpr std::string_view overlay_key = "GeneratorShowDeviceOverlay";

using namespace features;

const std::array stored_keys{
    stored_key{"GeneratorSourcePath", &dp::GeneratorSourcePath},
    stored_key{"Width", &dp::Width, width_range},
    stored_key{"Height", &dp::Height, height_range},
    stored_key{"AcquisitionFrameRate", &dp::AcquisitionFrameRate, frame_rate_range},
    stored_key{"PixelFormat", &dp::PixelFormat, pixel_format_entries{}},
    stored_key{"TriggerMode", &dp::TriggerMode},
    stored_key{"ChunkModeActive", &dp::ChunkModeActive},
    stored_key{"ChunkFrameIDActive", &dp::ChunkFrameIDActive},
    stored_key{"ChunkTimeStampActive", &dp::ChunkTimeStampActive},
    stored_key{"ReverseX", &dp::ReverseX},
    stored_key{"ReverseY", &dp::ReverseY},
    stored_key{"BinningHorizontal", &dp::BinningHorizontal, sampling_values},
    stored_key{"BinningVertical", &dp::BinningVertical, sampling_values},
    stored_key{"DecimationHorizontal", &dp::DecimationHorizontal, sampling_values},
    stored_key{"DecimationVertical", &dp::DecimationVertical, sampling_values},
    stored_key{"GeneratorSourceUpdateDimensions", &dp::GeneratorSourceUpdateDimensions},
    stored_key{"Gamma", &dp::Gamma, gamma_range},
    stored_key{"BlackLevel", &dp::BlackLevel, black_level_range},
    stored_key{"OffsetX", &dp::OffsetX, offset_range},
    stored_key{"OffsetY", &dp::OffsetY, offset_range},
    stored_key{"DeviceLinkThroughputLimitMode", &dp::DeviceLinkThroughputLimitMode, all_reference_entries},
    stored_key{"DeviceLinkThroughputLimit", &dp::DeviceLinkThroughputLimit, link_throughput_range},
    stored_key{"ExposureTime", &dp::ExposureTime, exposure_range},
    stored_key{"ExposureAuto", &dp::ExposureAuto, auto_mode_entries},
    stored_key{"ExposureAutoLowerLimit", &dp::ExposureAutoLowerLimit, exposure_range},
    stored_key{"ExposureAutoUpperLimit", &dp::ExposureAutoUpperLimit, exposure_range},
    stored_key{"ExposureAutoUpperLimitAuto", &dp::ExposureAutoUpperLimitAuto},
    stored_key{"Gain", &dp::Gain, gain_range},
    stored_key{"GainAuto", &dp::GainAuto, auto_mode_entries},
    stored_key{"ExposureAutoReference", &dp::ExposureAutoReference, exposure_reference_range},
    stored_key{"GainAutoLowerLimit", &dp::GainAutoLowerLimit, gain_range},
    stored_key{"GainAutoUpperLimit", &dp::GainAutoUpperLimit, gain_range},
    stored_key{"TriggerActivation", &dp::TriggerActivation, all_reference_entries},
    stored_key{"TriggerSource", &dp::TriggerSource, all_reference_entries},
    stored_key{"TriggerDelay", &dp::TriggerDelay, trigger_time_range},
    stored_key{"TriggerDebouncer", &dp::TriggerDebouncer, trigger_time_range},
    stored_key{"LineSelector", &dp::LineSelector, all_reference_entries},
    stored_key{"LineMode", &dp::LineMode, all_reference_entries},
    stored_key{"LineInverter", &dp::LineInverter},
    stored_key{"LineStatus", &dp::LineStatus},
    stored_key{"LineSource", &dp::LineSource, all_reference_entries},
    stored_key{"LineFormat", &dp::LineFormat, all_reference_entries},
    stored_key{"UserOutputSelector", &dp::UserOutputSelector, all_reference_entries},
    stored_key{"UserOutputValue", &dp::UserOutputValue},
    stored_key{"StrobeEnable", &dp::StrobeEnable, created_entries{strobe_enable_names}},
    stored_key{"StrobePolarity", &dp::StrobePolarity, created_entries{strobe_polarity_names}},
    stored_key{"StrobeOperation", &dp::StrobeOperation, created_entries{strobe_operation_names}},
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

// A value that its feature would refuse is refused here too.
void check_limit(const device_properties& set, const stored_key& stored, const nlohmann::json& value)
{
    std::visit(
        [&](auto field) {
            using field_type = std::remove_cvref_t<decltype(set.*field)>;
            if constexpr (std::is_arithmetic_v<field_type> && !std::same_as<field_type, bool>) {
                if (auto limits = limit_refusal(stored.key, static_cast<double>(set.*field), stored.limit))
                    throw config_value_error(
                        fmt::format("'{}' is {}, outside its limits: {}", stored.key, value.dump(), *limits));
            }
        },
        stored.field);
}

} // namespace

std::span<const std::string_view> property_set_keys()
{
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> all{generate_new_data_key, overlay_key};
        for (const stored_key& stored : stored_keys)
            all.push_back(stored.key);
        return all;
    }();
    return keys;
}

void read_property_set(device_properties& set, const nlohmann::json& object)
{
    if (object.is_null())
        return;
    if (!object.is_object())
        throw config_value_error(fmt::format("a property set must be an object, but is {}", object.type_name()));
    for (const stored_key& stored : stored_keys) {
        const nlohmann::json* value = present(object, stored.key);
        if (value == nullptr)
            continue;
        std::visit([&](auto field) { set.*field = read_value<std::remove_reference_t<decltype(set.*field)>>(stored.key, *value); },
                   stored.field);
        check_limit(set, stored, *value);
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
