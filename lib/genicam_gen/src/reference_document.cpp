/*
 * Loads a reference XML text into a pugixml tree and searches it by element name, node name or
 * listed feature. The three searches share find_below and differ only in the test they hand it, so
 * nesting in Group elements makes no difference to them. A failed parse or an absent
 * RegisterDescription leaves root null, and a search from a null node finds nothing. The nodes and
 * name views returned point into the tree, so the document must outlive them.
 */
#include <genicam_gen/reference_document.h>

namespace genicam_gen {
namespace {

constexpr std::string_view group_element = "Group";
constexpr std::string_view root_element = "RegisterDescription";

// Depth-first walk over the children of `parent`, entering Group elements and never testing them.
template <class Match>
pugi::xml_node find_below(pugi::xml_node parent, const Match& match) {
    for (const auto child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        if (child.name() == group_element) {
            // A Group without a match does not end the search; the walk goes on with its next
            // sibling.
            if (const auto found = find_below(child, match)) return found;
            continue;
        }
        if (match(child)) return child;
    }
    return {};
}

bool has_name(pugi::xml_node element, std::string_view name) {
    // pugixml gives an empty text for a missing attribute, so an empty name matches elements
    // without a Name.
    return element.attribute("Name").value() == name;
}

}  // namespace

std::unique_ptr<reference_document> load_reference_document(const char* text, std::size_t length) {
    auto document = std::make_unique<reference_document>();
    // A text that does not parse leaves no root, rather than a partial tree whose definitions would be cut off.
    if (document->tree.load_buffer(text, length)) document->root = document->tree.child(root_element.data());
    return document;
}

std::unique_ptr<reference_document> load_reference_document(const reference_xml_text& text) {
    return load_reference_document(text.text, text.length);
}

pugi::xml_node find_node_element(pugi::xml_node parent, std::string_view element_name, std::string_view name) {
    return find_below(parent, [&](pugi::xml_node element) {
        return element.name() == element_name && has_name(element, name);
    });
}

pugi::xml_node find_element_by_name(pugi::xml_node start, std::string_view name) {
    // find_below enters only Group elements and would stop at the root. Stepping into it first
    // lets callers pass either the document node or the root element.
    if (const auto first = start.first_child(); first.type() == pugi::node_element && first.name() == root_element) {
        start = first;
    }
    return find_below(start, [&](pugi::xml_node element) { return has_name(element, name); });
}

pugi::xml_node find_parent_category_element(pugi::xml_node parent, std::string_view name) {
    return find_below(parent, [&](pugi::xml_node element) {
        if (element.name() != std::string_view("Category")) return false;
        for (const auto feature : element.children("pFeature")) {
            // The first category in document order that lists the feature wins.
            if (feature.child_value() == name) return true;
        }
        return false;
    });
}

std::string_view find_reference_parent_category(const reference_document& document, std::string_view name) {
    const auto category = find_parent_category_element(document.root, name);
    if (!category) return {};
    return category.attribute("Name").value();
}

}  // namespace genicam_gen
