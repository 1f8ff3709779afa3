#pragma once
#include "DocumentFeatures.h"
#include "FeatureNotes.h"

#include <optional>
#include <string>
#include <vector>

struct _ArvDevice;

namespace qrv_feature_doc {

// The Markdown tables of one module's features, one per category, each feature evaluated on `device` and given
// its note: feature | type | access | range or entries | unit | default | what it does.
class FeatureTables {
public:
    FeatureTables(struct _ArvDevice* device, std::vector<std::string> delivered, FeatureNotes& notes)
        : device_(device), delivered_(std::move(delivered)), notes_(notes)
    {
    }

    std::string render(const std::string& module, const std::vector<FeatureGroup>& groups);

private:
    std::string row(const std::string& module, const FeatureDeclaration& feature);

    struct _ArvDevice* device_;
    std::vector<std::string> delivered_;
    FeatureNotes& notes_;
};

// The unit the document declares, else the note's marked as not declared: a GenApi shows none.
std::string unit_cell(const FeatureDeclaration& feature, const std::optional<std::string>& noted_unit);

} // namespace qrv_feature_doc
