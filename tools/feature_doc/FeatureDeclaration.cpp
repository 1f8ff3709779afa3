#include "FeatureDeclaration.h"

#include <sstream>
#include <stdexcept>

namespace qrv_feature_doc {
namespace {

// A Float read from a 4-byte register holds a float, whose own shortest form is the one to print.
bool reads_single_precision(const pugi::xml_node node, const NodesByName& nodes)
{
    const auto value = nodes.find(node.child_value("pValue"));
    return std::string(node.name()) == "Float" && value != nodes.end() &&
           std::string(value->second.name()) == "FloatReg" && std::string(value->second.child_value("Length")) == "4";
}

bool declares(const pugi::xml_node node, const char* element)
{
    return node.child(element) || node.child((std::string("p") + element).c_str());
}

std::vector<std::string> valid_value_set(const pugi::xml_node node)
{
    std::vector<std::string> values;
    std::istringstream set(node.child_value("ValidValueSet"));
    for (std::string value; std::getline(set, value, ';');)
        if (!value.empty())
            values.push_back(value);
    return values;
}

// The EventID of the event port that the value's register reads, or "". A value may pass through other nodes
// (pValue) before it reaches a register and its pPort; the walk stops after a few, as no document nests deeper.
std::string event_id_of(pugi::xml_node node, const NodesByName& nodes)
{
    for (int depth = 0; depth < 8 && node; ++depth) {
        if (const auto port = nodes.find(node.child_value("pPort")); port != nodes.end())
            return port->second.child_value("EventID");
        const auto value = nodes.find(node.child_value("pValue"));
        node = value == nodes.end() ? pugi::xml_node() : value->second;
    }
    return {};
}

int64_t entry_value(const pugi::xml_node entry)
{
    const std::string text = entry.child_value("Value");
    try {
        return std::stoll(text, nullptr, 0);
    } catch (const std::exception&) {
        throw std::runtime_error("the entry " + std::string(entry.attribute("Name").value()) + " has the value '" +
                                 text + "', which is no number");
    }
}

// The increment a Float takes from the Integer that is its value; none for another node, or an Integer whose Inc
// comes from another node.
std::optional<std::string> integer_value_inc(const pugi::xml_node node, const NodesByName& nodes)
{
    const auto value = nodes.find(node.child_value("pValue"));
    if (std::string(node.name()) != "Float" || declares(node, "Inc") || value == nodes.end() ||
        std::string(value->second.name()) != "Integer" || value->second.child("pInc"))
        return std::nullopt;
    const std::string inc = value->second.child_value("Inc");
    return inc.empty() ? "1" : inc;
}

} // namespace

FeatureDeclaration declaration_of(const pugi::xml_node& node, const NodesByName& nodes)
{
    FeatureDeclaration feature{node.attribute("Name").value(), node.name(), node.child_value("Unit"),
                               node.child_value("Representation")};
    for (const pugi::xml_node entry : node.children("EnumEntry"))
        feature.entries.push_back({entry.attribute("Name").value(), entry_value(entry)});
    feature.valid_values = valid_value_set(node);
    feature.declares_min = declares(node, "Min");
    feature.declares_max = declares(node, "Max");
    feature.declares_inc = declares(node, "Inc");
    feature.integer_value_inc = integer_value_inc(node, nodes);
    if (feature.type == "String" && node.child("Value"))
        feature.fixed_length = std::string(node.child_value("Value")).size();
    feature.event_id = event_id_of(node, nodes);
    feature.single_precision = reads_single_precision(node, nodes);
    return feature;
}

} // namespace qrv_feature_doc
