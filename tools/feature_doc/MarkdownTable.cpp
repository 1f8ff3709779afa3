/*
 * Builds the lines of Markdown tables; rows and headers both pass their texts through
 * `table_cell`, so callers hand over raw text and must not escape it themselves.
 */
#include "MarkdownTable.h"

namespace qrv_feature_doc {

std::string table_cell(const std::string& text)
{
    std::string cell;
    for (const char c : text) {
        if (c == '|')
            cell += '\\';
        // For example, `a|b` followed by a line break and `c` becomes `a\|b c`.
        cell += c == '\n' ? ' ' : c;
    }
    return cell;
}

std::string table_row(const std::vector<std::string>& cells)
{
    std::string line = "|";
    for (const std::string& cell : cells)
        line.append(" ").append(table_cell(cell)).append(" |");
    return line.append("\n");
}

std::string table_header(const std::vector<std::string>& titles)
{
    // Two titles give `|---|---|`.
    std::string rule = "|";
    for (std::size_t i = 0; i < titles.size(); ++i)
        rule += "---|";
    return table_row(titles) + rule + "\n";
}

} // namespace qrv_feature_doc
