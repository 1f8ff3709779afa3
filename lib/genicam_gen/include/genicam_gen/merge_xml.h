#pragma once
// Merges a second GenApi document into a first one, node by node, matched by Name: Categories unite their
// feature lists, other nodes are replaced only by a definition of higher MergePriority, and nodes the first
// document lacks are appended to its root.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace genicam_gen {

// The base document with the extra document's nodes merged in, printed like a written document (the bare
// declaration first; the inputs' declarations and comments are not kept); the base's root attributes stay. The empty string when either text does not parse or lacks a
// RegisterDescription root: the caller must then keep its base document, never serve the empty text.
std::string merge_xml_strings(std::string_view base, std::string_view extra);

// Merges the incoming root's nodes into the target's root. False, with nothing changed, when either
// document has no RegisterDescription child.
bool merge_register_descriptions(pugi::xml_document& target, const pugi::xml_document& incoming);

// Sorts the incoming root's elements, in document order and with every Group dissolved, into Categories
// and all other nodes.
void collect_merge_nodes(pugi::xml_node incoming_root, std::vector<pugi::xml_node>& categories,
                         std::vector<pugi::xml_node>& others);

// The first element of the target (Groups searched depth first) whose Name attribute is `name`, or null.
pugi::xml_node find_merge_target(pugi::xml_node target_root, std::string_view name);

// Appends to `target` a pFeature for every feature that `incoming` lists and `target` did not list before.
void merge_category_features(pugi::xml_node target, pugi::xml_node incoming);

// The texts of the element's pFeature children, in order.
std::vector<std::string> category_feature_texts(pugi::xml_node category);

// Replaces `target` in place by a copy of `incoming` when the incoming MergePriority is the greater.
void merge_by_priority(pugi::xml_node target, pugi::xml_node incoming);

}  // namespace genicam_gen
