#pragma once
#include "DocumentFeatures.h"
#include "FeatureNotes.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

struct _ArvDevice;

namespace qrv_feature_doc {

// The table of a property set's keys: each key that the store writes, with its JSON type as written, its values,
// unit and limits as the remote device's feature of that name declares them, its default and its note. The notes
// file maps a key to its note; a key that names no feature must have one.
class ConfigurationKeys {
public:
    // Throws with the reason when the notes file cannot be read or has another form.
    explicit ConfigurationKeys(const std::string& notes_path);

    // `properties` is a property set as the store writes it; `remote` and `features` are the remote device's.
    std::string render(const nlohmann::json& properties, struct _ArvDevice* remote, const DocumentFeatures& features,
                       const FeatureNotes& feature_notes);

    // One line per key without a feature or a note, then per note that named no stored key; empty when none.
    std::vector<std::string> problems() const { return problems_; }

private:
    std::string row(const std::string& key, const nlohmann::json& value, const FeatureDeclaration* feature,
                    struct _ArvDevice* remote, const FeatureNotes& feature_notes);

    std::map<std::string, std::string> notes_;
    std::vector<std::string> problems_;
};

} // namespace qrv_feature_doc
