/*
 * Renders a module's feature groups as Markdown, joining three sources for each row: the
 * declaration, what `evaluate` reads from the device, and the feature's note. Rendering also
 * changes the shared `FeatureNotes`, since each row asks for its note there, so its problems are
 * complete only after `render` has run.
 */
#include "FeatureTables.h"

#include "FeatureEvaluation.h"
#include "MarkdownTable.h"

#include <algorithm>

namespace qrv_feature_doc {

std::string unit_cell(const FeatureDeclaration& feature, const std::optional<std::string>& noted_unit)
{
    if (!feature.unit.empty())
        return feature.unit;
    // A noted "us" on a feature that declares no unit gives "us (not declared)".
    return noted_unit ? *noted_unit + " (not declared)" : no_value;
}

std::string FeatureTables::render(const std::string& module, const std::vector<FeatureGroup>& groups)
{
    std::string text;
    for (const FeatureGroup& group : groups) {
        text += "### " + (group.category.empty() ? std::string("Outside any category") : group.category) + "\n\n";
        text += table_header({"Feature", "Type", "Access", "Range or entries", "Unit", "Default", "What it does"});
        for (const FeatureDeclaration& feature : group.features)
            text += row(module, feature);
        text += "\n";
    }
    return text;
}

std::string FeatureTables::row(const std::string& module, const FeatureDeclaration& feature)
{
    const bool delivered = std::find(delivered_.begin(), delivered_.end(), feature.name) != delivered_.end();
    const EvaluatedFeature evaluated = evaluate(device_, feature, delivered);
    const FeatureNote note = notes_.note(module, feature.name);
    // The note's default takes precedence over the value read, but `evaluate` has still read the
    // feature by then.
    return table_row({"`" + feature.name + "`", feature.type, evaluated.access, evaluated.range,
                      unit_cell(feature, note.unit), note.shown_default.value_or(evaluated.value), note.does});
}

} // namespace qrv_feature_doc
