#pragma once
#include <genicam_gen/node_kinds.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// What the remote device's features accept, as their GenApi nodes declare it. The declarations and the
// configuration file take it from here, so a file is judged by what the features declare.
namespace VirtualCamera::features {

// Min and Max, and Inc unless it is 0.
struct value_range {
    double min;
    double max;
    double inc = 0.0;
};

// An Integer's ValidValueSet.
struct valid_values {
    std::span<const int64_t> values;
};

// An Enumeration copied from the reference that keeps the named entries, or all of them when none are named.
struct reference_entries {
    std::span<const std::string_view> kept;
};

// One entry of an Enumeration made here, and what a GUI shows for it.
struct created_entry {
    std::string_view name;
    std::string_view display_name;
    std::string_view tool_tip;
};

// An Enumeration made here, its entries valued 0, 1, ... in this order.
struct created_entries {
    std::span<const created_entry> entries;
};

// The PixelFormat entries: the formats the device offers.
struct pixel_format_entries {};

// No limit: Booleans and texts.
using value_limit =
    std::variant<std::monostate, value_range, valid_values, reference_entries, created_entries, pixel_format_entries>;

inline constexpr value_range width_range{16, 8192, 4};
inline constexpr value_range height_range{16, 8192, 2};
inline constexpr value_range frame_rate_range{1.0, 1e8, 1.0};
inline constexpr value_range exposure_range{1.0, 4e6};
inline constexpr value_range gain_range{0.0, 48.0};
inline constexpr value_range gamma_range{0.001, 3.999, 0.001};
inline constexpr value_range black_level_range{-255.0, 255.0, 1.0};
inline constexpr value_range offset_range{-8096, 8096};
inline constexpr value_range link_throughput_range{1e6, 1e11};
inline constexpr value_range exposure_reference_range{0, 255};
inline constexpr value_range trigger_time_range{1.0, 4e6, 1.0};

// Binning and decimation factors.
inline constexpr std::array<int64_t, 3> sampling_factors{1, 2, 4};
inline constexpr valid_values sampling_values{sampling_factors};

inline constexpr std::array<std::string_view, 2> auto_mode_names{"Off", "Continuous"};
inline constexpr reference_entries auto_mode_entries{auto_mode_names};
inline constexpr reference_entries all_reference_entries{};

inline constexpr std::array<created_entry, 2> strobe_enable_entries{{
    {"Off", "Off", "No strobe."},
    {"On", "On", "A strobe with each frame; stored only."},
}};
inline constexpr std::array<created_entry, 2> strobe_polarity_entries{{
    {"ActiveLow", "Active Low", "The strobe drives its line low."},
    {"ActiveHigh", "Active High", "The strobe drives its line high."},
}};
inline constexpr std::array<created_entry, 2> strobe_operation_entries{{
    {"FixedDuration", "Fixed Duration", "The strobe lasts a fixed time."},
    {"Exposure", "Exposure", "The strobe lasts as long as the exposure."},
}};

// The range on a node; an Inc of 0 leaves the node without one.
void set_range(genicam_gen::Integer& node, const value_range& range);
void set_range(genicam_gen::Float& node, const value_range& range);

// Gives an Enumeration (the reference's definition, or a bare one) the entries the limit names.
void set_entries(genicam_gen::Enumeration& node, const reference_entries& limit);
void set_entries(genicam_gen::Enumeration& node, const created_entries& limit);
void set_entries(genicam_gen::Enumeration& node, const pixel_format_entries& limit);

// The range in words ("minimum 16, maximum 8192, increment 4") when `value` is past it or off its increment;
// nothing when the feature takes it.
std::optional<std::string> range_refusal(double value, const value_range& range);

// How a value that a consumer's GenApi could have written stands to what the feature declares. GenApi keeps a
// value within the minimum and maximum and to the entries of an enumeration, but need not check an increment or a
// valid-value set.
struct limit_verdict {
    enum kind {
        within,
        off_declared_values, // within the minimum and maximum, but off the increment or the valid-value set
        beyond_limits,       // past the minimum or the maximum
        no_entry,            // no entry of the enumeration has it
    };
    kind verdict = within;
    std::string broken; // what it breaks, in words ("off its increment of 4 from 16"); empty when within
};
limit_verdict judge_limit(std::string_view feature, double value, const value_limit& limit);

} // namespace VirtualCamera::features
