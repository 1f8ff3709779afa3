#pragma once
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qrv_feature_doc {

// Parses the notes file at `path` and hands it to `take`; throws with the reason, the path first, when the file
// cannot be read or it or `take` finds another form.
void read_notes_file(const std::string& path, const std::function<void(const nlohmann::json&)>& take);

// The line on what a feature does, the text shown instead of a default that depends on the machine or the
// moment (a path, a clock), and the unit of a feature whose document declares none.
struct FeatureNote {
    std::string does;
    std::optional<std::string> shown_default;
    std::optional<std::string> unit;
};

// The notes file: for each module's document, an object from feature name to its line, or to an object with
// "does" and, where needed, "default" and "unit". Remembers which notes were asked for and which features had none.
class FeatureNotes {
public:
    // Throws with the reason when the file cannot be read or has another form.
    explicit FeatureNotes(const std::string& path);

    // The feature's note; when there is none, the feature is remembered as missing and a placeholder returned.
    FeatureNote note(const std::string& module, const std::string& feature);

    // The feature's note, if it has one, without remembering that it was asked for.
    std::optional<FeatureNote> find(const std::string& module, const std::string& feature) const;

    // One line per feature without a note, then per note that named no feature asked for; empty when none.
    std::vector<std::string> problems() const;

private:
    std::map<std::pair<std::string, std::string>, FeatureNote> notes_;
    std::set<std::pair<std::string, std::string>> asked_;
    std::vector<std::pair<std::string, std::string>> missing_;
};

} // namespace qrv_feature_doc
