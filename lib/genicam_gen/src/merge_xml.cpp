/*
 * Merges one GenApi document into another, node by node, matching on the Name attribute. The
 * incoming nodes are first sorted into categories and all other kinds; categories then gain the
 * features they lack, while other nodes compete by MergePriority, and a node without a match is
 * copied to the end of the target's root. The text entry point parses both sides, runs this merge
 * on the trees and prints the changed target.
 */
#include <genicam_gen/merge_xml.h>

#include <algorithm>

#include <genicam_gen/reference_document.h>
#include <genicam_gen/xml_writer.h>

namespace genicam_gen {
namespace {

constexpr const char* root_element = "RegisterDescription";

// The encoding is fixed rather than detected. The default parse options leave comments out of the
// tree, so they do not survive a merge.
bool parse_utf8(pugi::xml_document& document, std::string_view text) {
    return static_cast<bool>(document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

// Missing attribute or no digits: 0, so "+1" wins over an absent priority and "-1" loses to it.
int priority_of(pugi::xml_node element) {
    return element.attribute("MergePriority").as_int(0);
}

}  // namespace

// An empty result means that one of the texts did not parse or lacks the RegisterDescription root.
std::string merge_xml_strings(std::string_view base, std::string_view extra) {
    pugi::xml_document incoming;
    if (!parse_utf8(incoming, extra)) return {};
    pugi::xml_document target;
    if (!parse_utf8(target, base)) return {};
    if (!merge_register_descriptions(target, incoming)) return {};
    return serialize_to_string(target);
}

bool merge_register_descriptions(pugi::xml_document& target, const pugi::xml_document& incoming) {
    auto target_root = target.child(root_element);
    const auto incoming_root = incoming.child(root_element);
    // Both roots are checked before the first change, so a false result leaves the target
    // untouched.
    if (!target_root || !incoming_root) return false;

    std::vector<pugi::xml_node> categories;
    std::vector<pugi::xml_node> others;
    collect_merge_nodes(incoming_root, categories, others);
    // The target is searched afresh each time, so a later incoming node meets what an earlier one left.
    for (const auto category : categories) {
        if (const auto found = find_merge_target(target_root, category.attribute("Name").value())) {
            merge_category_features(found, category);
        } else {
            target_root.append_copy(category);
        }
    }
    for (const auto other : others) {
        if (const auto found = find_merge_target(target_root, other.attribute("Name").value())) {
            merge_by_priority(found, other);
        } else {
            target_root.append_copy(other);
        }
    }
    return true;
}

// The collected handles point into the incoming document, which must stay alive while they are
// used. Document order is kept within each list.
void collect_merge_nodes(pugi::xml_node incoming_root, std::vector<pugi::xml_node>& categories,
                         std::vector<pugi::xml_node>& others) {
    for (const auto child : incoming_root.children()) {
        // Stray text between nodes is no node; copying it would put character data into the target's root.
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name == "Group") {
            // Groups are flattened at any depth: their members are collected, but the Group
            // element itself is not.
            collect_merge_nodes(child, categories, others);
        } else if (name == "Category") {
            categories.push_back(child);
        } else {
            others.push_back(child);
        }
    }
}

pugi::xml_node find_merge_target(pugi::xml_node target_root, std::string_view name) {
    return find_element_by_name(target_root, name);
}

std::vector<std::string> category_feature_texts(pugi::xml_node category) {
    std::vector<std::string> texts;
    // An empty pFeature yields an empty text, since pugixml gives "" for the value of a null
    // child.
    for (const auto feature : category.children("pFeature")) texts.emplace_back(feature.first_child().value());
    return texts;
}

void merge_category_features(pugi::xml_node target, pugi::xml_node incoming) {
    const auto listed = category_feature_texts(target);
    for (const auto& feature : category_feature_texts(incoming)) {
        // Features are compared by exact text. A target listing Gain and Width merged with Width
        // and Height ends as Gain, Width, Height.
        if (std::ranges::find(listed, feature) != listed.end()) continue;
        target.append_child("pFeature").text().set(feature.c_str());
    }
}

void merge_by_priority(pugi::xml_node target, pugi::xml_node incoming) {
    // A tie keeps the target: with both priorities absent, 0 >= 0 returns here, while an incoming
    // "+1" against an absent one goes on to replace it.
    if (priority_of(target) >= priority_of(incoming)) return;
    auto parent = target.parent();
    // The copy goes in while the target still marks the position, so the replacement keeps its
    // place among the siblings. The target handle must not be used after the removal.
    parent.insert_copy_after(incoming, target);
    parent.remove_child(target);
}

}  // namespace genicam_gen
