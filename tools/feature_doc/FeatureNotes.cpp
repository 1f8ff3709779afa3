/*
 * Loads the notes file into a map keyed by module and feature, and keeps account of how the notes
 * are used. The constructor fills the map through `read_notes_file`; each call of `note` then
 * records its key as asked for, and as missing when the map lacks it. `problems` compares these
 * records with the map, so it is meaningful only after the whole document has been produced.
 */
#include "FeatureNotes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace qrv_feature_doc {
namespace {

std::optional<std::string> optional_text(const nlohmann::json& note, const char* key)
{
    return note.contains(key) ? std::optional(note.at(key).get<std::string>()) : std::nullopt;
}

FeatureNote note_of(const nlohmann::json& note)
{
    // Unknown keys are refused first, so that a misspelt "default" stops the run instead of being
    // dropped silently. A missing "does" throws from `at`.
    for (const auto& [key, value] : note.items())
        if (key != "does" && key != "default" && key != "unit")
            throw std::runtime_error("a note holds \"does\", \"default\" and \"unit\", not \"" + key + "\"");
    return {note.at("does").get<std::string>(), optional_text(note, "default"), optional_text(note, "unit")};
}

} // namespace

void read_notes_file(const std::string& path, const std::function<void(const nlohmann::json&)>& take)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the notes " + path);
    // `take` runs inside the try as well, so an error of form it finds gets the path in front just
    // as a syntax error does.
    try {
        take(nlohmann::json::parse(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

FeatureNotes::FeatureNotes(const std::string& path)
{
    read_notes_file(path, [&](const nlohmann::json& notes) {
        for (const auto& [module, features] : notes.items())
            for (const auto& [feature, note] : features.items())
                notes_[{module, feature}] = note.is_string() ? FeatureNote{note.get<std::string>()} : note_of(note);
    });
}

FeatureNote FeatureNotes::note(const std::string& module, const std::string& feature)
{
    // Recorded before the lookup; `find` leaves no such record, so a note reached only through
    // `find` is still reported as naming no feature.
    asked_.insert({module, feature});
    if (auto found = find(module, feature))
        return *std::move(found);
    // A list, not a set: a feature asked for twice without a note is reported twice.
    missing_.emplace_back(module, feature);
    return {"(no note)", std::nullopt};
}

std::optional<FeatureNote> FeatureNotes::find(const std::string& module, const std::string& feature) const
{
    const auto found = notes_.find({module, feature});
    return found == notes_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> FeatureNotes::problems() const
{
    std::vector<std::string> problems;
    for (const auto& [module, feature] : missing_)
        problems.push_back("no note for the " + module + " feature " + feature);
    for (const auto& [key, note] : notes_)
        if (!asked_.contains(key))
            problems.push_back("the note for the " + key.first + " feature " + key.second +
                               " names no feature of that document");
    return problems;
}

} // namespace qrv_feature_doc
