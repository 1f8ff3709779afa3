/*
 * Judges values against the limits declared for a feature, and puts those same limits on GenApi
 * nodes. judge_limit picks the check by the kind of limit: ranges and value sets are compared
 * directly, while an enumeration limit is first built into a node through set_entries. Such nodes
 * are kept for the process under the feature's name, so judging a value again costs a lookup. The
 * set_range and set_entries overloads also serve callers that hold a node of their own.
 */
#include "virtual_camera/FeatureLimits.h"

#include "virtual_camera/DevicePixelFormats.h"

#include "util/EnumEntrySelection.h"

#include <genicam_gen/pixel_format_entry.h>
#include <genicam_gen/reference_document.h>
#include <img/portable_math.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace VirtualCamera::features {
namespace {

namespace gg = genicam_gen;

// Increments of fractional features are decimal fractions that a double holds only nearly.
constexpr double increment_tolerance = 1e-6;

// The document is loaded on the first call and kept. If loading throws, the static stays unset and
// the next call tries again.
const gg::reference_document& camera_reference()
{
    static const std::unique_ptr<gg::reference_document> document =
        gg::load_reference_document(gg::reference_xml_document(gg::reference_module::camera));
    return *document;
}

bool on_increment(double value, const value_range& range)
{
    // Without this exit a range that declares no increment would divide by zero.
    if (range.inc == 0.0)
        return true;
    // Steps count from the minimum, not from 0: with minimum 16 and increment 4, 18 is 0.5 steps
    // away and is off, 20 is exactly 1.
    const double steps = (value - range.min) / range.inc;
    // The tolerance is a fraction of a step, not an amount in the feature's unit, so it suits
    // small and large increments alike.
    return std::abs(steps - img::math::round(steps)) <= increment_tolerance;
}

std::string range_text(const value_range& range)
{
    std::string text = fmt::format("minimum {}, maximum {}", range.min, range.max);
    if (range.inc != 0.0)
        text += fmt::format(", increment {}", range.inc);
    return text;
}

// A feature declares its entries once, so they are made once for each: a file of many devices names the same
// enumerations again and again.
template <typename Limit>
const gg::Enumeration& declared_enumeration(std::string_view feature, const Limit& limit)
{
    // Each Limit type gets its own mutex and map, as these are statics of a template.
    static std::mutex mutex;
    static std::map<std::string, gg::Enumeration, std::less<>> declared;
    // Held while a missing node is built, so two threads never build the same one. The key is the
    // feature name alone: the limit of the first call decides the entries, and later calls must
    // pass the same one.
    std::lock_guard lock(mutex);
    auto found = declared.find(feature);
    if (found == declared.end()) {
        // A feature the reference does not have starts as a bare node with only its name.
        gg::Enumeration node = gg::find_reference_node<gg::Enumeration>(camera_reference(), feature)
                                   .value_or(gg::Enumeration(std::string(feature)));
        // Filled before it enters the map, so an exception here leaves no half-made node behind.
        set_entries(node, limit);
        found = declared.emplace(std::string(feature), std::move(node)).first;
    }
    // Never erased, so the node stays where it is.
    return found->second;
}

bool in_range(double value, const value_range& range)
{
    // Both ends belong to the range. NaN fails both comparisons and so counts as outside.
    return value >= range.min && value <= range.max;
}

bool is_valid(double value, const valid_values& limit)
{
    // The comparison is made in double: 2.0 matches the value 2, and 2.5 matches nothing.
    return std::ranges::find(limit.values, value) != limit.values.end();
}

std::string valid_values_text(const valid_values& limit)
{
    return fmt::format("{}", fmt::join(limit.values, ", "));
}

std::string entries_text(const gg::Enumeration& node)
{
    std::string text;
    // The first entry is recognized by its address and gets no separator. With no entries the loop
    // body never runs, so front() is not reached.
    for (const gg::EnumEntry& entry : node.entries)
        text += fmt::format("{}{} ({})", &entry == &node.entries.front() ? "" : ", ", entry.Value, entry.Name);
    return text;
}

bool is_entry(double value, const gg::Enumeration& node)
{
    return std::ranges::any_of(node.entries, [value](const gg::EnumEntry& entry) { return entry.Value == value; });
}

limit_verdict verdict(double value, const value_range& range)
{
    // Limits come before the increment, so a value that breaks both is reported as beyond_limits.
    // For a width (16 to 8192 by 4), 8193 is beyond its limits, while 8190 is 2043.5 steps up and
    // only off the increment.
    if (!in_range(value, range))
        return {limit_verdict::beyond_limits,
                fmt::format("outside its limits: minimum {}, maximum {}", range.min, range.max)};
    if (!on_increment(value, range))
        return {limit_verdict::off_declared_values,
                fmt::format("off its increment of {} from {}", range.inc, range.min)};
    return {};
}

limit_verdict verdict(double value, const valid_values& limit)
{
    if (is_valid(value, limit))
        return {};
    return {limit_verdict::off_declared_values, "not one of its valid values " + valid_values_text(limit)};
}

limit_verdict verdict(double value, const gg::Enumeration& node)
{
    if (is_entry(value, node))
        return {};
    return {limit_verdict::no_entry, "the value of none of its entries: " + entries_text(node)};
}

} // namespace

void set_range(gg::Integer& node, const value_range& range)
{
    // The casts drop fractions, so an Integer needs a range of whole numbers: an increment of
    // 0.001 would become 0.
    node.Min = static_cast<int64_t>(range.min);
    node.Max = static_cast<int64_t>(range.max);
    node.Inc = range.inc == 0.0 ? gg::value_or_link<int64_t>{} : static_cast<int64_t>(range.inc);
}

void set_range(gg::Float& node, const value_range& range)
{
    node.Min = range.min;
    node.Max = range.max;
    node.Inc = range.inc == 0.0 ? gg::value_or_link<double>{} : range.inc;
}

void set_entries(gg::Enumeration& node, const reference_entries& limit)
{
    // With no names given the node keeps what it came with, which for a bare node is nothing.
    if (!limit.kept.empty())
        GenTL::Producer::Util::keep_named_entries(node, limit.kept);
}

void set_entries(gg::Enumeration& node, const created_entries& limit)
{
    // The node may be a copy of the reference's definition, whose own entries must not mix with
    // these.
    node.entries.clear();
    // The position is the value, so Off, On become 0 and 1. Reordering an array of entries changes
    // what a stored number means.
    for (std::size_t value = 0; value < limit.entries.size(); ++value) {
        const created_entry& made = limit.entries[value];
        gg::add_enum_entry(node, std::string(made.name), std::string(made.display_name), static_cast<int64_t>(value))
            .ToolTip = made.tool_tip;
    }
}

void set_entries(gg::Enumeration& node, const pixel_format_entries&)
{
    node.entries.clear();
    for (const uint32_t code : device_pixel_formats)
        gg::add_pixel_format_entry(node, code);
}

std::optional<std::string> range_refusal(double value, const value_range& range)
{
    if (in_range(value, range) && on_increment(value, range))
        return std::nullopt;
    return range_text(range);
}

limit_verdict judge_limit(std::string_view feature, double value, const value_limit& limit)
{
    return std::visit(
        [&](const auto& rule) -> limit_verdict {
            using rule_type = std::decay_t<decltype(rule)>;
            // Accepts every number, NaN included. The last branch takes all enumeration kinds, so
            // a new kind of limit needs either a set_entries overload or a branch of its own.
            if constexpr (std::is_same_v<rule_type, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<rule_type, value_range> || std::is_same_v<rule_type, valid_values>)
                return verdict(value, rule);
            else
                return verdict(value, declared_enumeration(feature, rule));
        },
        limit);
}

} // namespace VirtualCamera::features
