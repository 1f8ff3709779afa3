#include "DocumentTexts.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string_view>

namespace ModuleFeaturesTest {
namespace {

// Names of standards, spelt as their owners spell them: they name no feature, and a display name shows them so.
const std::set<std::string> words_of_the_trade{"CoaXPress", "GenApi", "GenDC", "GenTL", "GigE"};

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

// A name as code writes it: the node's own name where that is more than one word (ExposureAutoLowerLimit,
// DigitalIO, Line_0), or a word of two or more capitalised parts run together.
bool reads_as_identifier(const std::string& shown, const std::string& name)
{
    static const std::regex words_run_together(R"([a-z0-9][A-Z]|_)");
    static const std::regex feature_word(R"(\b[A-Z][a-z0-9]+(?:[A-Z][a-z0-9]+)+\b)");
    return (shown == name && std::regex_search(name, words_run_together) && !words_of_the_trade.contains(name)) ||
           std::regex_search(shown, feature_word);
}

// A lone capital followed by a word is a piece of an acronym that a split at capitals broke ("Gig E Vision",
// "Coa X Press"); a lone capital at the end names an axis ("Offset X").
bool splits_an_acronym(const std::string& shown)
{
    static const std::regex piece(R"(\b[A-Z] [A-Za-z])");
    return std::regex_search(shown, piece);
}

void check_display_name(const pugi::xml_node node, const std::string& label, std::vector<std::string>& faults)
{
    const std::string name = node.attribute("Name").value();
    const std::string display_name = node.child_value("DisplayName");
    const std::string& shown = display_name.empty() ? name : display_name;
    if (reads_as_identifier(shown, name))
        faults.push_back(label + " shows the identifier '" + shown + "' as its display name");
    else if (splits_an_acronym(shown))
        faults.push_back(label + " shows '" + shown + "' as its display name, an acronym split at its capitals");
}

// The nodes by name, the enumeration entries left out.
using NodesByName = std::map<std::string, pugi::xml_node>;

NodesByName nodes_by_name(const pugi::xml_node root)
{
    NodesByName nodes;
    for (const pugi::xpath_node named : root.select_nodes("//*[@Name and local-name()!='EnumEntry']"))
        nodes.emplace(named.node().attribute("Name").value(), named.node());
    return nodes;
}

// Read-only by its own access mode or by the register its value is in.
bool read_only(const NodesByName& nodes, const pugi::xml_node enumeration)
{
    const auto access_of = [](const pugi::xml_node node) {
        return std::string(node.child_value("ImposedAccessMode")) + node.child_value("AccessMode");
    };
    if (access_of(enumeration) == "RO")
        return true;
    const auto value = nodes.find(enumeration.child_value("pValue"));
    return value != nodes.end() && access_of(value->second) == "RO";
}

void check_entries(const NodesByName& nodes, const pugi::xml_node enumeration, std::vector<std::string>& faults)
{
    const std::string name = enumeration.attribute("Name").value();
    const bool fixed = read_only(nodes, enumeration);
    std::map<std::string, std::string> entry_of_text;
    for (const pugi::xml_node entry : enumeration.children("EnumEntry")) {
        const std::string entry_name = entry.attribute("Name").value();
        const std::string label = name + "'s entry " + entry_name;
        if (name != "PixelFormat")
            check_display_name(entry, label, faults);
        const std::string tool_tip = entry.child_value("ToolTip");
        if (fixed && tool_tip.starts_with("Selects"))
            faults.push_back(label + " reads '" + tool_tip + "', though the enumeration is read-only: nothing selects it");
        for (const char* element : {"ToolTip", "Description"}) {
            const std::string text = entry.child_value(element);
            if (text.empty())
                continue;
            if (text == entry_name)
                faults.push_back(label + "'s " + element + " only repeats its name");
            const auto [first, inserted] = entry_of_text.emplace(std::string(element) + text, entry_name);
            if (!inserted)
                faults.push_back(label + "'s " + element + " is that of " + first->second + ": '" + text + "'");
        }
    }
}

} // namespace

std::vector<std::string> shown_text_faults(const std::string& document)
{
    pugi::xml_document tree;
    if (!tree.load_string(document.c_str()))
        return {"the document does not parse"};
    const pugi::xml_node root = tree.document_element();
    const NodesByName nodes = nodes_by_name(root);
    std::set<std::string> seen;
    std::vector<std::string> faults;
    for (const pugi::xpath_node listed : root.select_nodes("//*[local-name()='Category']/*[local-name()='pFeature']")) {
        const std::string name = listed.node().text().get();
        const auto found = nodes.find(name);
        if (!seen.insert(name).second || found == nodes.end())
            continue; // a missing node is the schema check's to find
        const pugi::xml_node node = found->second;
        for (const char* text : {"ToolTip", "Description"})
            if (std::string_view(node.child_value(text)).empty())
                faults.push_back(name + " has no " + text);
        check_display_name(node, name, faults);
        if (std::string_view(node.name()) == "Enumeration")
            check_entries(nodes, node, faults);
    }
    return faults;
}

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
