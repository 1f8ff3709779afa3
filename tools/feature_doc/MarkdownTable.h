#pragma once
#include <string>
#include <vector>

namespace qrv_feature_doc {

// The cell of a feature or key that has no such value, the same in every table.
inline constexpr const char* no_value = "—";

// A table cell: `|` escaped and line breaks made spaces, so that no text breaks the table.
std::string table_cell(const std::string& text);

// One line of a table, each cell made a cell.
std::string table_row(const std::vector<std::string>& cells);

// A table's header and its rule.
std::string table_header(const std::vector<std::string>& titles);

} // namespace qrv_feature_doc
