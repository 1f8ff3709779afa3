#pragma once
// A reference GenApi document loaded into a searchable tree, and the lookups that copy node definitions
// out of it. Searches walk the children in document order and descend into Group elements depth first;
// the first element that matches wins. Names compare byte for byte, with no trimming.
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include <genicam_gen/node.h>
#include <genicam_gen/reference_documents.h>
#include <genicam_gen/reference_node_reader.h>

namespace genicam_gen {

struct reference_document {
    pugi::xml_document tree;
    // The document's RegisterDescription element; null when the text has none or does not parse.
    pugi::xml_node root;
};

// Parses a copy of the text; a text that does not parse gives a document on which every lookup misses.
std::unique_ptr<reference_document> load_reference_document(const char* text, std::size_t length);
std::unique_ptr<reference_document> load_reference_document(const reference_xml_text& text);

// The first element below `parent` with that element name and Name attribute, or null.
pugi::xml_node find_node_element(pugi::xml_node parent, std::string_view element_name, std::string_view name);

// The first element below `start` of any element name whose Name attribute is `name`, or null. When the
// first child of `start` is a RegisterDescription element, the search runs below it.
pugi::xml_node find_element_by_name(pugi::xml_node start, std::string_view name);

// The first Category below `parent` with a pFeature whose text is `name`, or null.
pugi::xml_node find_parent_category_element(pugi::xml_node parent, std::string_view name);

// The Name of the first Category that lists `name`, a view into the document; an empty view when none does.
std::string_view find_reference_parent_category(const reference_document& document, std::string_view name);

// The kinds that the reference documents define.
template <class Kind>
concept reference_node_kind = std::same_as<Kind, Boolean> || std::same_as<Kind, Category> ||
                              std::same_as<Kind, Command> || std::same_as<Kind, Enumeration> ||
                              std::same_as<Kind, Float> || std::same_as<Kind, Integer> ||
                              std::same_as<Kind, Port> || std::same_as<Kind, Register> ||
                              std::same_as<Kind, String>;

// A fresh copy of the first definition of that kind and Name; empty when there is none or when the kind's
// reader refuses it. An element of the same Name but another kind does not count.
template <reference_node_kind Kind>
std::optional<Kind> find_reference_node(const reference_document& document, std::string_view name) {
    const auto element = find_node_element(document.root, kind_reader<Kind>::element_name, name);
    if (!element) return std::nullopt;
    return kind_reader<Kind>::read(element);
}

}  // namespace genicam_gen
