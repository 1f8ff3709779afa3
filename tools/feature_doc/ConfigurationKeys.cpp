/*
 * Renders a Markdown table of the keys in a stored property set. Each key is looked up among the
 * remote device's features, which supply the unit and the values; a key without a feature falls
 * back on its JSON value and its note. render compares keys and notes in both directions and
 * collects mismatches in problems_, so problems() has something to tell only after render has run.
 */
#include "ConfigurationKeys.h"

#include "FeatureEvaluation.h"
#include "FeatureTables.h"
#include "MarkdownTable.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>

namespace qrv_feature_doc {
namespace {

using nlohmann::json;

// The type comes from how the value is written, so 5 is an integer and 5.0 a number. Null, arrays
// and objects have no wording and end the run with an exception.
std::string json_type(const json& value)
{
    if (value.is_boolean())
        return "`true` or `false`";
    if (value.is_number_integer())
        return "integer";
    if (value.is_number_float())
        return "number";
    if (value.is_string())
        return "string";
    throw std::runtime_error("the store wrote a " + std::string(value.type_name()) + ", which no key takes");
}

// An enumeration that a file gives as true or false: its entries 0 and 1.
std::string boolean_of(const EnumEntryDeclaration& entry, const std::string& feature)
{
    // Only 0 and 1 have a counterpart in true and false; an entry with the value 2 would have no
    // way to be written in the file.
    if (entry.value != 0 && entry.value != 1)
        throw std::runtime_error("the file gives " + feature + " as true or false, but its entry " + entry.name +
                                 " is " + std::to_string(entry.value));
    return entry.value == 1 ? "true" : "false";
}

// An entry as the file writes it: its number, or true or false.
std::string entry_in_file(const EnumEntryDeclaration& entry, const FeatureDeclaration& feature, bool as_boolean)
{
    const std::string written = as_boolean ? boolean_of(entry, feature.name) : std::to_string(entry.value);
    return fmt::format("`{}` ({})", written, entry.name);
}

// Entries Off = 0 and On = 1 become "`0` (Off), `1` (On)", or "`false` (Off), `true` (On)" when
// the file holds a boolean.
std::string entries_in_file(const FeatureDeclaration& feature, bool as_boolean)
{
    std::vector<std::string> entries;
    for (const EnumEntryDeclaration& entry : feature.entries)
        entries.push_back(entry_in_file(entry, feature, as_boolean));
    return fmt::format("{}", fmt::join(entries, ", "));
}

std::string default_text(const json& value, const FeatureDeclaration* feature)
{
    // A stored true matches the entry 1, and a stored false the first entry that is not 1, which
    // boolean_of then requires to be 0. A number must equal the entry's value.
    if (feature != nullptr && feature->type == "Enumeration")
        for (const EnumEntryDeclaration& entry : feature->entries)
            if (value.is_boolean() ? (entry.value == 1) == value.get<bool>() : value == entry.value)
                return entry_in_file(entry, *feature, value.is_boolean());
    // Reached for other types, for keys without a feature, and for a value that matches no entry.
    return fmt::format("`{}`", value.dump());
}

std::string unit_text(const FeatureDeclaration* feature, const FeatureNotes& feature_notes)
{
    if (feature == nullptr)
        return no_value;
    // The note's unit is passed along with the declaration, and unit_cell settles what the cell
    // shows.
    const auto note = feature_notes.find("Remote device", feature->name);
    return unit_cell(*feature, note ? note->unit : std::nullopt);
}

std::string values_text(const json& value, const FeatureDeclaration* feature, struct _ArvDevice* remote)
{
    // Enumerations come before the boolean test, because one stored as true or false should still
    // list its entry names.
    if (feature != nullptr && feature->type == "Enumeration")
        return entries_in_file(*feature, value.is_boolean());
    if (value.is_boolean())
        return "`true`, `false`";
    if (feature == nullptr)
        return no_value;
    // The range is asked of the device as well as of the declaration, so remote must be usable
    // while rendering.
    return feature_range(remote, *feature);
}

} // namespace

ConfigurationKeys::ConfigurationKeys(const std::string& notes_path)
{
    // A file that is not a flat map of strings to strings makes this conversion throw.
    read_notes_file(notes_path,
                    [&](const json& notes) { notes_ = notes.get<std::map<std::string, std::string>>(); });
}

std::string ConfigurationKeys::render(const json& properties, struct _ArvDevice* remote,
                                      const DocumentFeatures& features, const FeatureNotes& feature_notes)
{
    std::string text = table_header({"Key", "JSON type", "Values", "Unit", "Default", "Note"});
    for (const auto& [key, value] : properties.items()) {
        const FeatureDeclaration* feature = features.find(key);
        // The row is still written, with no value in its note cell, so one run reports all such
        // keys.
        if (feature == nullptr && !notes_.contains(key))
            problems_.push_back("no note for the key " + key + ", which names no feature of the remote device");
        text += row(key, value, feature, remote, feature_notes);
    }
    // The other direction finds notes left behind by a renamed or removed key. problems_ is not
    // cleared, so a second render adds to the findings of the first.
    for (const auto& [key, note] : notes_)
        if (!properties.contains(key))
            problems_.push_back("the note for the key " + key + " names no key of a stored property set");
    return text;
}

std::string ConfigurationKeys::row(const std::string& key, const json& value, const FeatureDeclaration* feature,
                                   struct _ArvDevice* remote, const FeatureNotes& feature_notes)
{
    const auto note = notes_.find(key);
    return table_row({"`" + key + "`", json_type(value), values_text(value, feature, remote),
                      unit_text(feature, feature_notes), default_text(value, feature),
                      note == notes_.end() ? no_value : note->second});
}

} // namespace qrv_feature_doc
