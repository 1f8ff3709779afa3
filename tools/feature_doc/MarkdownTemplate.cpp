#include "MarkdownTemplate.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace qrv_feature_doc {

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
        const std::string name = line.substr(2, line.size() - 4);
        const auto part = parts.find(name);
        if (part == parts.end())
            throw std::runtime_error(path + ": nothing fills {{" + name + "}}");
        text += part->second;
        filled.insert(name);
    }
    for (const auto& [name, part] : parts)
        if (!filled.contains(name))
            throw std::runtime_error(path + ": no {{" + name + "}} for the " + name);
    return text;
}

} // namespace qrv_feature_doc
