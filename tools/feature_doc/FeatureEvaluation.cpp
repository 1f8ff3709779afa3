#include "FeatureEvaluation.h"

#include "MarkdownTable.h"

#include <arv.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace qrv_feature_doc {
namespace {

// The value of a call that reports its failure through a GError; nothing when it failed.
template <typename T>
std::optional<T> attempt(const std::function<T(GError**)>& call)
{
    GError* error = nullptr;
    T value = call(&error);
    if (error != nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return value;
}

// Integers as the document's representation shows them, so that addresses read as addresses.
std::string integer_text(int64_t value, const std::string& representation)
{
    const auto bits = static_cast<uint64_t>(value);
    if (representation == "HexNumber")
        return fmt::format("0x{:X}", bits);
    if (representation == "IPV4Address")
        return fmt::format("{}.{}.{}.{}", bits >> 24 & 0xff, bits >> 16 & 0xff, bits >> 8 & 0xff, bits & 0xff);
    if (representation == "MACAddress")
        return fmt::format("{:02X}:{:02X}:{:02X}:{:02X}:{:02X}:{:02X}", bits >> 40 & 0xff, bits >> 32 & 0xff,
                           bits >> 24 & 0xff, bits >> 16 & 0xff, bits >> 8 & 0xff, bits & 0xff);
    return fmt::format("{}", value);
}

// Floating-point numbers in their shortest exact form, the same on every machine.
std::string float_text(double value)
{
    return fmt::format("{}", value);
}

// A value read from a 4-byte register in the shortest form that gives the same float, and where that form is
// rounded, the type and what a consumer reads: "0.9 (a 4-byte float, which reads 0.89999997615814209)".
std::string single_precision_text(double value)
{
    const std::string shortest = fmt::format("{}", static_cast<float>(value));
    if (shortest == float_text(value))
        return shortest;
    return fmt::format("{} (a 4-byte float, which reads {:.17g})", shortest, value);
}

std::string access_text(ArvGcFeatureNode* node)
{
    if (!attempt<gboolean>([&](GError** e) { return arv_gc_feature_node_is_implemented(node, e); }).value_or(false))
        return "NI";
    if (!attempt<gboolean>([&](GError** e) { return arv_gc_feature_node_is_available(node, e); }).value_or(false))
        return "NA";
    switch (arv_gc_feature_node_get_actual_access_mode(node)) {
    case ARV_GC_ACCESS_MODE_RO: return "RO";
    case ARV_GC_ACCESS_MODE_WO: return "WO";
    case ARV_GC_ACCESS_MODE_RW: break;
    default: return "?";
    }
    return attempt<gboolean>([&](GError** e) { return arv_gc_feature_node_is_locked(node, e); }).value_or(false)
               ? "RO (locked)"
               : "RW";
}

// An event port holds data only while an event's data is attached to it, and a GenApi that follows the standard
// reads its features as not implemented until then. Aravis reads them at once.
std::string access_as_declared(const std::string& access, const FeatureDeclaration& feature)
{
    if (feature.event_id.empty())
        return access;
    return fmt::format("NI until event 0x{}, then {}", feature.event_id, access);
}

// The declared limits in words, each number written by `text`; nothing when neither limit is declared.
template <typename T, typename Text>
std::optional<std::string> limits_text(const FeatureDeclaration& feature, const std::optional<T>& min,
                                       const std::optional<T>& max, Text text)
{
    if ((feature.declares_min && !min) || (feature.declares_max && !max))
        return "(limits unreadable)";
    if (feature.declares_min && feature.declares_max)
        return text(*min) + " to " + text(*max);
    if (feature.declares_min)
        return "at least " + text(*min);
    if (feature.declares_max)
        return "at most " + text(*max);
    return std::nullopt;
}

// Limits, step and valid values: only those the document declares, since a GenApi reports the range of the
// value's register (-2^63 to 2^63 - 1, ±3.4e38) for the others, which no user can use. `step` is given where one is
// declared.
std::string declared_range(const FeatureDeclaration& feature, std::optional<std::string> limits,
                           std::optional<std::string> step)
{
    std::vector<std::string> parts;
    if (limits)
        parts.push_back(*limits);
    if (step)
        parts.push_back("step " + *step);
    if (!feature.valid_values.empty())
        parts.push_back(fmt::format("valid values {}", fmt::join(feature.valid_values, ", ")));
    return parts.empty() ? "none declared" : fmt::format("{}", fmt::join(parts, ", "));
}

constexpr const char* unreadable_step = "(unreadable)";

std::string integer_range(ArvGcInteger* node, const FeatureDeclaration& feature)
{
    const auto min = attempt<gint64>([&](GError** e) { return arv_gc_integer_get_min(node, e); });
    const auto max = attempt<gint64>([&](GError** e) { return arv_gc_integer_get_max(node, e); });
    const auto inc = attempt<gint64>([&](GError** e) { return arv_gc_integer_get_inc(node, e); });
    const auto text = [&](int64_t value) { return integer_text(value, feature.representation); };
    std::optional<std::string> step;
    if (feature.declares_inc)
        step = inc ? fmt::format("{}", *inc) : unreadable_step;
    return declared_range(feature, limits_text(feature, min, max, text), step);
}

std::string float_range(ArvGcFloat* node, const FeatureDeclaration& feature)
{
    const auto min = attempt<double>([&](GError** e) { return arv_gc_float_get_min(node, e); });
    const auto max = attempt<double>([&](GError** e) { return arv_gc_float_get_max(node, e); });
    const auto inc = attempt<double>([&](GError** e) { return arv_gc_float_get_inc(node, e); });
    const auto text = [](double value) { return float_text(value); };
    std::optional<std::string> step = feature.integer_value_inc;
    if (feature.declares_inc)
        step = inc ? float_text(*inc) : unreadable_step;
    return declared_range(feature, limits_text(feature, min, max, text), step);
}

// A String whose value the document holds is as long as that value; others as long as their register.
std::string string_range(ArvGcString* node, const FeatureDeclaration& feature)
{
    if (feature.fixed_length)
        return fmt::format("up to {} bytes", *feature.fixed_length);
    const auto length = attempt<gint64>([&](GError** e) { return arv_gc_string_get_max_length(node, e); });
    return length ? fmt::format("up to {} bytes", *length) : "(length unreadable)";
}

std::string entries_text(const FeatureDeclaration& feature)
{
    std::vector<std::string> entries;
    for (const EnumEntryDeclaration& entry : feature.entries)
        entries.push_back(fmt::format("{} ({})", entry.name, entry.value));
    return fmt::format("{}", fmt::join(entries, ", "));
}

std::string range_text(ArvGcNode* node, const FeatureDeclaration& feature)
{
    if (ARV_IS_GC_ENUMERATION(node))
        return entries_text(feature);
    if (ARV_IS_GC_BOOLEAN(node))
        return "true, false";
    if (ARV_IS_GC_COMMAND(node))
        return no_value;
    if (ARV_IS_GC_FLOAT(node))
        return float_range(ARV_GC_FLOAT(node), feature);
    if (ARV_IS_GC_INTEGER(node))
        return integer_range(ARV_GC_INTEGER(node), feature);
    if (ARV_IS_GC_STRING(node))
        return string_range(ARV_GC_STRING(node), feature);
    if (ARV_IS_GC_REGISTER(node)) {
        const auto length =
            attempt<guint64>([&](GError** e) { return arv_gc_register_get_length(ARV_GC_REGISTER(node), e); });
        return length ? fmt::format("{} bytes", *length) : "(length unreadable)";
    }
    return no_value;
}

// A string register may fill its whole length without a terminating zero, which Aravis' own string read then
// runs past: read the register's bytes and stop at the first zero.
std::string string_value(ArvGcNode* node, GError** error)
{
    if (!ARV_IS_GC_REGISTER(node)) {
        const char* string = arv_gc_string_get_value(ARV_GC_STRING(node), error);
        return string != nullptr ? string : "";
    }
    const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(node), error);
    if (*error != nullptr)
        return {};
    std::string bytes(length, '\0');
    arv_gc_register_get(ARV_GC_REGISTER(node), bytes.data(), length, error);
    return bytes.substr(0, bytes.find('\0'));
}

std::string value_text(ArvGcNode* node, const FeatureDeclaration& feature)
{
    if (ARV_IS_GC_COMMAND(node))
        return no_value;
    std::optional<std::string> text;
    if (ARV_IS_GC_ENUMERATION(node)) {
        text = attempt<std::string>([&](GError** e) -> std::string {
            const char* entry = arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(node), e);
            return entry != nullptr ? entry : "";
        });
    } else if (ARV_IS_GC_BOOLEAN(node)) {
        if (const auto value = attempt<gboolean>([&](GError** e) { return arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), e); }))
            text = *value ? "true" : "false";
    } else if (ARV_IS_GC_FLOAT(node)) {
        if (const auto value = attempt<double>([&](GError** e) { return arv_gc_float_get_value(ARV_GC_FLOAT(node), e); }))
            text = feature.single_precision ? single_precision_text(*value) : float_text(*value);
    } else if (ARV_IS_GC_INTEGER(node)) {
        if (const auto value =
                attempt<gint64>([&](GError** e) { return arv_gc_integer_get_value(ARV_GC_INTEGER(node), e); }))
            text = integer_text(*value, feature.representation);
    } else if (ARV_IS_GC_STRING(node)) {
        if (const auto value = attempt<std::string>([&](GError** e) { return string_value(node, e); }))
            text = value->empty() ? "(empty)" : "\"" + *value + "\"";
    } else {
        return no_value; // a plain register's bytes
    }
    return text.value_or("(read fails)");
}

// The feature's node; nothing when Aravis knows no feature of that name.
ArvGcNode* feature_node(ArvDevice* device, const FeatureDeclaration& feature)
{
    ArvGcNode* node = arv_device_get_feature(device, feature.name.c_str());
    return node != nullptr && ARV_IS_GC_FEATURE_NODE(node) ? node : nullptr;
}

} // namespace

std::string feature_range(ArvDevice* device, const FeatureDeclaration& feature)
{
    ArvGcNode* node = feature_node(device, feature);
    return node == nullptr ? "(Aravis knows no such feature)" : range_text(node, feature);
}

EvaluatedFeature evaluate(ArvDevice* device, const FeatureDeclaration& feature, bool delivered)
{
    ArvGcNode* node = feature_node(device, feature);
    if (node == nullptr)
        return {"?", feature_range(device, feature), no_value};
    // Each access query goes over the port: ask once.
    const std::string access = access_text(ARV_GC_FEATURE_NODE(node));
    EvaluatedFeature evaluated{access_as_declared(access, feature), no_value, no_value};
    if (delivered) {
        evaluated.value = "(event or chunk data)";
        return evaluated;
    }
    evaluated.range = feature_range(device, feature);
    const bool readable = access == "RW" || access == "RO" || access == "RO (locked)";
    if (readable)
        evaluated.value = value_text(node, feature);
    return evaluated;
}

} // namespace qrv_feature_doc
