/*
 * Loads and stores a device's property set as a JSON object, driven by one table that pairs a key
 * with a device_properties member and a limit. Reading walks the table, picks a string, flag or
 * number reader by the member's type, and writes each value into the set at once, so a throw
 * leaves the earlier keys applied. Unusable values throw, while odd but loadable ones go to the
 * warning sink. Writing and the key list use the same table and add the two keys kept outside it.
 */
#include "virtual_camera/PropertySetJson.h"

#include "virtual_camera/ConfigFileValues.h"
#include "virtual_camera/FeatureLimits.h"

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

// One row of the table. The alternative held by field decides which C++ type the JSON value is
// read as; limit matters to numbers only, as the string and flag readers never look at it.
struct stored_key {
    std::string_view key;
    stored_field field;
    features::value_limit limit = {};
};

// The overlay flag and GenerateNewData are handled apart: older files hold one key for both.
constexpr std::string_view generate_new_data_key = "GenerateNewData";
constexpr std::string_view overlay_key = "GeneratorShowDeviceOverlay";

using namespace features;

// A new stored property needs just a row here: reading, writing and property_set_keys all follow
// from it. Rows are read in this order, so of several bad values the one in the earliest row is
// reported.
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
    stored_key{"StrobeEnable", &dp::StrobeEnable, created_entries{strobe_enable_entries}},
    stored_key{"StrobePolarity", &dp::StrobePolarity, created_entries{strobe_polarity_entries}},
    stored_key{"StrobeOperation", &dp::StrobeOperation, created_entries{strobe_operation_entries}},
};

// The key as the set's messages name it: a stored user set is named, the current set is not.
std::string named_key(std::string_view key, const property_set_reading& reading)
{
    // Width is named 'Width' for the current set, and 'Width' in "UserSet1" for that user set.
    if (reading.name.empty() || reading.name == "Properties")
        return fmt::format("'{}'", key);
    return fmt::format("'{}' in \"{}\"", key, reading.name);
}

void warn(const property_set_reading& reading, std::string_view kind, const std::string& text)
{
    // The sink is optional; without one the value still loads and the warning is dropped.
    if (reading.warn)
        reading.warn(kind, text);
}

// Whether the field can hold the number; one it cannot is refused rather than converted with undefined behaviour.
template <typename T>
bool fits(const nlohmann::json& value)
{
    using limits = std::numeric_limits<T>;
    const double number = value.get<double>();
    if constexpr (std::floating_point<T>) {
        // Infinities and NaN pass, since a float can hold them; a finite 1e39 is refused for
        // float, whose maximum is about 3.4e38.
        return !std::isfinite(number) || std::abs(number) <= static_cast<double>(limits::max());
    } else {
        // Integers are compared as integers because a double is exact only up to 2^53:
        // 9223372036854775807 would round to 2^63 and be refused for int64_t. Unsigned is tested
        // first, as is_number_integer is true for unsigned values too and a large one would turn
        // negative as int64_t.
        if (value.is_number_unsigned())
            return std::in_range<T>(value.get<uint64_t>());
        if (value.is_number_integer())
            return std::in_range<T>(value.get<int64_t>());
        // Bounds as doubles: the upper one of a 64-bit type is 2^63, itself out of range.
        const double whole = std::trunc(number);
        // For int32_t the upper bound is 2147483648.0, so 2147483647.9 passes, being cut to
        // 2147483647. For int64_t adding 1.0 changes nothing, and the strict comparison still
        // keeps 2^63 out.
        return std::isfinite(whole) && whole >= static_cast<double>(limits::min()) &&
               whole < static_cast<double>(limits::max()) + 1.0;
    }
}

// A number within its feature's minimum and maximum loads as written, as a consumer's GenApi lets it through:
// one off its increment or valid-value set is warned about, and a fraction for an integer field is cut to an
// integer, warned about too. A number past the minimum or maximum, or no enumeration entry's, is refused.
template <typename T>
T read_number(const stored_key& stored, const nlohmann::json& value, const property_set_reading& reading)
{
    const std::string named = named_key(stored.key, reading);
    if (!value.is_number())
        refuse_json_type(named, "a number", value);
    const double written = value.get<double>();
    // The limit is judged on what the field will hold: 99.7 for an integer field counts as 99 and
    // so meets a maximum of 99.
    const double held = std::floating_point<T> ? written : std::trunc(written);
    const features::limit_verdict verdict = features::judge_limit(stored.key, held, stored.limit);
    const std::string stated = fmt::format("{} is {}", named, value.dump());
    using verdict_kind = features::limit_verdict::kind;
    // The feature's limit goes before the type's range, so a value past both is reported with the
    // limit it broke.
    if (verdict.verdict == verdict_kind::beyond_limits || verdict.verdict == verdict_kind::no_entry)
        throw config_value_error(named + " is ", value, ", " + verdict.broken);
    if (!fits<T>(value))
        throw config_value_error(named + " is ", value,
                                 fmt::format(", outside its limits: minimum {}, maximum {}",
                                             std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
    // Must stay after the fits check, as casting a double that the integer type cannot hold is
    // undefined.
    const T converted = value.get<T>();
    if (held != written)
        warn(reading, "fractions for integer keys", fmt::format("{}, a fraction; loaded as {}", stated, converted));
    // One value can draw both warnings, when the integer left after the cut is itself off the
    // declared values.
    if (verdict.verdict == verdict_kind::off_declared_values)
        warn(reading, "values off their increment or valid values",
             fmt::format("{}, {}; loaded as written", stated, verdict.broken));
    return converted;
}

// Takes a bare key rather than a stored_key because it also serves the two flags outside the
// table. Numbers such as 0 and 1 are refused, not converted.
bool read_flag(std::string_view key, const nlohmann::json& value, const property_set_reading& reading)
{
    if (!value.is_boolean())
        refuse_json_type(named_key(key, reading), "true or false", value);
    return value.get<bool>();
}

// Any type without a branch of its own goes to read_number, so a new non-numeric alternative in
// stored_field needs a branch here.
template <typename T>
T read_value(const stored_key& stored, const nlohmann::json& value, const property_set_reading& reading)
{
    if constexpr (std::same_as<T, std::string>)
        return kept_string(value, named_key(stored.key, reading), reading.warn);
    else if constexpr (std::same_as<T, bool>)
        return read_flag(stored.key, value, reading);
    else
        return read_number<T>(stored, value, reading);
}

// Gives null for a missing key and for a JSON null alike. The pointer refers into object, so it is
// good only while object lives unchanged.
const nlohmann::json* present(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

std::span<const std::string_view> property_set_keys()
{
    // Built once, on the first call, and kept until the program ends, so the returned span stays
    // valid for callers that hold on to it.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> all{generate_new_data_key, overlay_key};
        for (const stored_key& stored : stored_keys)
            all.push_back(stored.key);
        return all;
    }();
    return keys;
}

void read_property_set(device_properties& set, const nlohmann::json& object, const property_set_reading& reading)
{
    // A null object counts as a set that was not stored and leaves every field alone; an array or
    // a number in its place is refused.
    if (object.is_null())
        return;
    if (!object.is_object())
        refuse_json_type(reading.name.empty() ? std::string("a property set") : fmt::format("\"{}\"", reading.name),
                         "an object", object);
    for (const stored_key& stored : stored_keys) {
        const nlohmann::json* value = present(object, stored.key);
        if (value == nullptr)
            continue;
        // The visit passes the member pointer with its concrete type; decltype of set.*field is a
        // reference, so the reference is stripped before it selects the reader.
        std::visit(
            [&](auto field) {
                set.*field = read_value<std::remove_reference_t<decltype(set.*field)>>(stored, *value, reading);
            },
            stored.field);
    }
    const nlohmann::json* generate = present(object, generate_new_data_key);
    const nlohmann::json* overlay = present(object, overlay_key);
    // Tests for the key itself, not its value: an overlay key holding null still marks a file with
    // separate flags. With GenerateNewData false and a null overlay key, only GenerateNewData
    // changes; with no overlay key at all, both flags become false.
    if (object.contains(overlay_key)) {
        if (generate)
            set.GenerateNewData = read_flag(generate_new_data_key, *generate, reading);
        if (overlay)
            set.GeneratorShowDeviceOverlay = read_flag(overlay_key, *overlay, reading);
    } else if (generate) {
        // Written before the overlay flag had a key of its own: one key for both.
        set.GenerateNewData = set.GeneratorShowDeviceOverlay = read_flag(generate_new_data_key, *generate, reading);
    }
}

nlohmann::json write_property_set(const device_properties& set)
{
    nlohmann::json object = nlohmann::json::object();
    for (const stored_key& stored : stored_keys)
        std::visit([&](auto field) { object[std::string(stored.key)] = set.*field; }, stored.field);
    object[std::string(generate_new_data_key)] = set.GenerateNewData;
    // Has to be written even when false: its presence makes read_property_set treat the flags
    // separately. Without it, a set with GenerateNewData true and the overlay off would load with
    // the overlay on.
    object[std::string(overlay_key)] = set.GeneratorShowDeviceOverlay;
    return object;
}

} // namespace VirtualCamera
