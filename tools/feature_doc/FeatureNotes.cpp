#include "FeatureNotes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace qrv_feature_doc {

FeatureNotes::FeatureNotes(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the notes " + path);
    nlohmann::json notes;
    try {
        notes = nlohmann::json::parse(file);
        for (const auto& [module, features] : notes.items())
            for (const auto& [feature, note] : features.items())
                notes_[{module, feature}] = note.is_string()
                                                ? FeatureNote{note.get<std::string>(), std::nullopt}
                                                : FeatureNote{note.at("does").get<std::string>(),
                                                              note.at("default").get<std::string>()};
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

FeatureNote FeatureNotes::note(const std::string& module, const std::string& feature)
{
    asked_.insert({module, feature});
    const auto found = notes_.find({module, feature});
    if (found != notes_.end())
        return found->second;
    missing_.emplace_back(module, feature);
    return {"(no note)", std::nullopt};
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
