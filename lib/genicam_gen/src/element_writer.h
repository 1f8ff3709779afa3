#pragma once
// Small writers of GenApi child elements, shared by the node writers.
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include <genicam_gen/value_or_link.h>
#include <genicam_gen/vocabulary.h>

#include "number_text.h"

namespace genicam_gen::detail {

inline pugi::xml_node add_element(pugi::xml_node parent, const char* name, const std::string& text) {
    auto element = parent.append_child(name);
    element.text().set(text.c_str());
    return element;
}

inline void add_if_not_empty(pugi::xml_node parent, const char* name, const std::string& text) {
    if (!text.empty()) add_element(parent, name, text);
}

// One element per entry, empty entries included.
inline void add_links(pugi::xml_node parent, const char* name, const std::vector<link_elem>& links) {
    for (const auto& link : links) add_element(parent, name, link);
}

template <class Enum>
void add_optional(pugi::xml_node parent, const char* name, const std::optional<Enum>& value) {
    if (value) add_element(parent, name, std::string(to_text(*value)));
}

template <class Number>
void add_optional_decimal(pugi::xml_node parent, const char* name, const std::optional<Number>& value) {
    if (value) add_element(parent, name, decimal_text(*value));
}

inline void add_attribute(pugi::xml_node element, const char* name, const std::string& value) {
    element.append_attribute(name).set_value(value.c_str());
}

// Nothing when unset, "p" + name with the link, or the element with the formatted literal.
template <class T, class Format>
void add_value_or_link(pugi::xml_node parent, const std::string& name, const value_or_link<T>& field, Format format) {
    if (field.is_link()) {
        add_element(parent, ("p" + name).c_str(), field.link);
    } else if (field.is_value()) {
        add_element(parent, name.c_str(), format(field.value));
    }
}

}  // namespace genicam_gen::detail
