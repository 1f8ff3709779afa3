#include "FeatureTables.h"

#include "FeatureEvaluation.h"

#include <algorithm>

namespace qrv_feature_doc {

std::string table_cell(const std::string& text)
{
    std::string cell;
    for (const char c : text) {
        if (c == '|')
            cell += '\\';
        cell += c == '\n' ? ' ' : c;
    }
    return cell;
}

std::string FeatureTables::render(const std::string& module, const std::vector<FeatureGroup>& groups)
{
    std::string text;
    for (const FeatureGroup& group : groups) {
        text += "### " + (group.category.empty() ? std::string("Outside any category") : group.category) + "\n\n";
        text += "| Feature | Type | Access | Range or entries | Unit | Default | What it does |\n";
        text += "|---|---|---|---|---|---|---|\n";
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
    const std::string cells[] = {"`" + feature.name + "`",
                                 feature.type,
                                 evaluated.access,
                                 evaluated.range,
                                 feature.unit.empty() ? "—" : feature.unit,
                                 note.shown_default.value_or(evaluated.value),
                                 note.does};
    std::string line = "|";
    for (const std::string& cell : cells)
        line.append(" ").append(table_cell(cell)).append(" |");
    return line.append("\n");
}

} // namespace qrv_feature_doc
