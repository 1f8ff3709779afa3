#pragma once
#include <map>
#include <string>

namespace qrv_feature_doc {

// A document's written text with the parts that the producer gives: each line that is only `{{name}}` is
// replaced by the part of that name. Then each `{{name}}` within the text and the parts, the notes' lines
// included, is replaced by the name that the producer's extension header defines: `{{config_file_variable}}`.
// Throws when the file cannot be read, a placeholder has no part or name, or a part has no placeholder.
std::string fill_template(const std::string& path, const std::map<std::string, std::string>& parts);

} // namespace qrv_feature_doc
