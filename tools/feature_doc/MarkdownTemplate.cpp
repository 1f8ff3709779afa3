/*
 * Fills a Markdown template in two passes: lines that consist of a placeholder are replaced by the
 * caller's parts, then header names are replaced anywhere in the result. A placeholder without a
 * part and a part without a placeholder both throw, so template and generator cannot drift apart
 * unnoticed.
 */
#include "MarkdownTemplate.h"

#include <GenTL/GenTL_producer_ext.h>

#include <fstream>
#include <set>
#include <stdexcept>

namespace qrv_feature_doc {
namespace {

// The names a consumer uses that the extension header defines, so that the documents say them as it does.
const std::map<std::string, std::string> header_names{{"config_file_variable", HCY_CONFIG_FILE_VARIABLE}};

std::string with_header_names(const std::string& path, std::string text)
{
    for (const auto& [name, value] : header_names) {
        const std::string placeholder = "{{" + name + "}}";
        // The search resumes behind the inserted value, so a value is never itself searched and
        // the loop ends.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    // Runs on the finished text, so a "{{" brought in by a part is refused too.
    if (const auto left = text.find("{{"); left != std::string::npos)
        throw std::runtime_error(path + ": nothing fills " + text.substr(left, text.find('\n', left) - left));
    return text;
}

} // namespace

std::string fill_template(const std::string& path, const std::map<std::string, std::string>& parts)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the template " + path);
    std::string text;
    std::set<std::string> filled;
    for (std::string line; std::getline(file, line);) {
        if (!line.starts_with("{{") || !line.ends_with("}}")) {
            text += line + "\n";
            continue;
        }
        // Strips two braces at each end: `{{keys}}` has 8 characters, so 4 are taken from position
        // 2.
        const std::string name = line.substr(2, line.size() - 4);
        const auto part = parts.find(name);
        if (part == parts.end())
            throw std::runtime_error(path + ": nothing fills {{" + name + "}}");
        // No newline is added here, so a part must bring its own.
        text += part->second;
        filled.insert(name);
    }
    for (const auto& [name, part] : parts)
        if (!filled.contains(name))
            throw std::runtime_error(path + ": no {{" + name + "}} for the " + name);
    return with_header_names(path, std::move(text));
}

} // namespace qrv_feature_doc
