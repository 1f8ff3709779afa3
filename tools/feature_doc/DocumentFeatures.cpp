/*
 * Reads a GenApi document and sorts its features into groups by category. The constructor does all
 * the work: it indexes the nodes by name, walks the category tree from Root, then gathers into a
 * last group what no category lists but still counts as a feature. The lookups afterwards only
 * read groups_, which keeps no link to the XML.
 */
#include "DocumentFeatures.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <stdexcept>

namespace qrv_feature_doc {
namespace {

bool is_feature_type(const std::string& type)
{
    static const std::set<std::string> types{"Integer", "Float", "Boolean", "Enumeration", "Command", "String"};
    return types.contains(type);
}

// Every name a node's p-element (pValue, pFeature, pIsLocked, pVariable, ...) refers to.
std::set<std::string> referenced_names(const pugi::xml_node root)
{
    // The set covers the whole tree below the given node, including references nested in child
    // elements.
    std::set<std::string> names;
    const std::function<void(pugi::xml_node)> collect = [&](const pugi::xml_node node) {
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // The leading "p" is the only test, so an element of that form counts without being
            // known here by name.
            if (child.name()[0] == 'p')
                names.insert(child.text().get());
            collect(child);
        }
    };
    collect(root);
    return names;
}

} // namespace

DocumentFeatures::DocumentFeatures(const std::string& document)
{
    pugi::xml_document tree;
    if (!tree.load_buffer(document.data(), document.size()))
        throw std::runtime_error("the document is no XML");
    const pugi::xml_node root = tree.child("RegisterDescription");
    // The nodes are handles into tree and are usable only while it lives, so declarations are
    // copied out before the constructor returns. If two nodes share a name, the later one is kept.
    NodesByName nodes;
    for (const pugi::xml_node node : root.children())
        if (node.attribute("Name"))
            nodes[node.attribute("Name").value()] = node;
    if (!nodes.contains("Root"))
        throw std::runtime_error("the document has no Root category");

    // Shared by the entire walk: a feature that several categories list stays in the first one
    // reached and is not repeated.
    std::set<std::string> listed;
    const std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& category,
                                                                                  const std::string& path) {
        FeatureGroup group{path, {}};
        // Subcategories wait until the category's own features are stored, so a parent's group
        // comes before those of its children.
        std::vector<std::pair<std::string, std::string>> subcategories;
        for (const pugi::xml_node member : nodes[category].children("pFeature")) {
            const auto node = nodes.find(member.text().get());
            if (node == nodes.end())
                throw std::runtime_error(category + " lists " + member.text().get() + ", which is no node");
            if (std::string(node->second.name()) == "Category") {
                // Root's path is empty, so its child is "EventControl" and the next level
                // "EventControl / EventTestData".
                subcategories.emplace_back(node->first, path.empty() ? node->first : path + " / " + node->first);
            } else if (listed.insert(node->first).second) {
                group.features.push_back(declaration_of(node->second, nodes));
            }
        }
        // A category that holds only subcategories, or only features already listed, gets no
        // group.
        if (!group.features.empty())
            groups_.push_back(std::move(group));
        for (const auto& [name, sub_path] : subcategories)
            walk(name, sub_path);
    };
    walk("Root", "");

    // Taken from the whole document, so a register behind an unlisted node also counts as
    // referenced.
    const std::set<std::string> referenced = referenced_names(root);
    FeatureGroup outside{"", {}};
    for (const pugi::xml_node node : root.children()) {
        const std::string name = node.attribute("Name").value();
        const std::string type = node.name();
        if (name.empty() || listed.contains(name) || type == "Category" || type == "Port")
            continue;
        // An unlisted Integer is kept even if another node refers to it; an IntReg is kept only if
        // none does.
        if (is_feature_type(type) || !referenced.contains(name))
            outside.features.push_back(declaration_of(node, nodes));
    }
    if (!outside.features.empty())
        groups_.push_back(std::move(outside));
}

std::set<std::string> DocumentFeatures::names() const
{
    std::set<std::string> names;
    for (const FeatureGroup& group : groups_)
        for (const FeatureDeclaration& feature : group.features)
            names.insert(feature.name);
    return names;
}

// The pointer leads into groups_, so it must not outlive this object. Should a name occur twice,
// the first in group order is returned.
const FeatureDeclaration* DocumentFeatures::find(const std::string& name) const
{
    for (const FeatureGroup& group : groups_)
        for (const FeatureDeclaration& feature : group.features)
            if (feature.name == name)
                return &feature;
    return nullptr;
}

} // namespace qrv_feature_doc
