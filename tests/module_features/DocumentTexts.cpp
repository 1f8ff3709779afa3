#include "DocumentTexts.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

namespace ModuleFeaturesTest {
namespace {

// Words of a feature name's form that name no feature.
const std::set<std::string> words_of_the_trade{"GenApi"};

std::string lower_case(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class DeclaredNames {
public:
    explicit DeclaredNames(const pugi::xml_node root)
    {
        for (const pugi::xpath_node named : root.select_nodes("//*[@Name]")) {
            const std::string name = named.node().attribute("Name").value();
            names_.insert(name);
            if (std::regex_match(name, feature_word()))
                by_lower_case_.emplace(lower_case(name), name);
        }
    }

    // The text's names that read as a feature's and are not declared, each once, in the order found.
    std::vector<std::string> undeclared_in(const std::string& text) const
    {
        static const std::regex quoted(R"('([A-Za-z_][A-Za-z0-9_]*)'|"([A-Za-z_][A-Za-z0-9_]*)\")");
        static const std::regex word(R"(\b[A-Z][A-Za-z0-9_]*\b)");
        std::vector<std::string> found;
        for (std::sregex_iterator match(text.begin(), text.end(), quoted), end; match != end; ++match) {
            const std::string name = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
            if (!names_.contains(name))
                found.push_back(name);
        }
        const auto reported = [&](const std::string& name) { return std::ranges::find(found, name) != found.end(); };
        for (std::sregex_iterator match(text.begin(), text.end(), word), end; match != end; ++match) {
            const std::string name = match->str();
            if (names_.contains(name) || words_of_the_trade.contains(name) || reported(name))
                continue;
            if (std::regex_match(name, feature_word()) || by_lower_case_.contains(lower_case(name)))
                found.push_back(name);
        }
        return found;
    }

private:
    // Two or more parts, each a capital followed by small letters or digits: the form of a feature's name.
    static const std::regex& feature_word()
    {
        static const std::regex form("[A-Z][a-z0-9]+(?:[A-Z][a-z0-9]+)+");
        return form;
    }

    std::set<std::string> names_;
    std::map<std::string, std::string> by_lower_case_;
};

} // namespace

std::vector<UndeclaredName> undeclared_names_in_texts(const std::string& document)
{
    pugi::xml_document tree;
    if (!tree.load_string(document.c_str()))
        return {{"(document)", "", "the document does not parse"}};
    const pugi::xml_node root = tree.document_element();
    const DeclaredNames declared(root);
    std::vector<UndeclaredName> undeclared;
    for (const pugi::xpath_node text : root.select_nodes("//*[local-name()='ToolTip' or local-name()='Description']")) {
        const pugi::xml_node element = text.node();
        for (std::string& name : declared.undeclared_in(element.text().get()))
            undeclared.push_back({element.parent().attribute("Name").value(), element.name(), std::move(name)});
    }
    return undeclared;
}

} // namespace ModuleFeaturesTest
