#pragma once
// Prints a node list and a document header as a GenApi schema 1.1 document, in the fixed element and
// attribute order that consumers' GenApi implementations parse.
#include <string>

#include <pugixml.hpp>

#include <genicam_gen/node_list.h>
#include <genicam_gen/register_description_info.h>

namespace genicam_gen {

// The whole document text: declaration, RegisterDescription root, one element per node in list order.
std::string to_xml_string(const node_list& list, const register_description_info& header);

// Appends the declaration and the root to `document` and writes every node into the root.
void build_xml_document(const node_list& list, const register_description_info& header, pugi::xml_document& document);

// The document printed with one tab per level, UTF-8, no byte-order mark.
std::string serialize_to_string(const pugi::xml_document& document);

// Clears `root`, names it RegisterDescription and writes the header attributes.
void write_register_description_attributes(pugi::xml_node root, const register_description_info& header);

// Names the element and writes the part that every node and enumeration entry share.
void write_node_base(pugi::xml_node element, const char* element_name, const node_base& record);

// Writes the part that the five register kinds share.
void write_register_base(pugi::xml_node element, const register_base& record);

// Each clears the element (attributes and children) and writes the record into it, so an existing
// element can be rewritten in place.
void write_node(pugi::xml_node element, const Port& record);
void write_node(pugi::xml_node element, const IntReg& record);
void write_node(pugi::xml_node element, const FloatReg& record);
void write_node(pugi::xml_node element, const StringReg& record);
void write_node(pugi::xml_node element, const MaskedIntReg& record);
void write_node(pugi::xml_node element, const Register& record);
void write_node(pugi::xml_node element, const Boolean& record);
void write_node(pugi::xml_node element, const String& record);
void write_node(pugi::xml_node element, const Command& record);
void write_node(pugi::xml_node element, const Integer& record);
void write_node(pugi::xml_node element, const Float& record);
void write_node(pugi::xml_node element, const Enumeration& record);
void write_node(pugi::xml_node element, const Category& record);
void write_node(pugi::xml_node element, const IntConverter& record);
void write_node(pugi::xml_node element, const Converter& record);
void write_node(pugi::xml_node element, const IntSwissKnife& record);
void write_node(pugi::xml_node element, const SwissKnife& record);

// Appends a child element to `parent` and writes the record into it.
template <node_kind Kind>
pugi::xml_node append_node_element(pugi::xml_node parent, const Kind& record) {
    auto element = parent.append_child(pugi::node_element);
    write_node(element, record);
    return element;
}

}  // namespace genicam_gen
