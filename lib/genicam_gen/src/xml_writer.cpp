/*
 * Builds a GenApi register description in a pugixml document and prints it as UTF-8 text.
 * to_xml_string runs the whole path: build_xml_document adds the declaration and the root, fills
 * the root's attributes from the header and appends the nodes in list order, then
 * serialize_to_string collects the printed chunks. The attribute step can also be applied alone to
 * an existing element.
 */
#include <genicam_gen/xml_writer.h>

#include <genicam_gen/valid_name.h>

#include "element_writer.h"

namespace genicam_gen {

using namespace detail;

namespace {

constexpr const char* genapi_namespace = "http://www.genicam.org/GenApi/Version_1_1";
constexpr const char* schema_instance_namespace = "http://www.w3.org/2001/XMLSchema-instance";
// A namespace and the location of its schema, separated by a space; the first half must stay equal
// to genapi_namespace.
constexpr const char* schema_location =
    "http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd";

// Appends every chunk that pugixml prints to one string.
class xml_string_writer final : public pugi::xml_writer {
public:
    explicit xml_string_writer(std::string& text) : text_(text) {}
    void write(const void* data, size_t size) override { text_.append(static_cast<const char*>(data), size); }

private:
    // Not owned: the string must outlive the writer.
    std::string& text_;
};

std::string guid_string(const guid_text& guid) {
    return std::string(guid.begin(), guid.end());
}

}  // namespace

void write_register_description_attributes(pugi::xml_node root, const register_description_info& header) {
    // Drops whatever the element held, so child nodes have to be appended after this call, not
    // before.
    root.remove_attributes();
    root.remove_children();
    root.set_name("RegisterDescription");
    // Both names are reduced to letters, digits and underscores, so "Cam 1" is written as "Cam_1";
    // the tooltip keeps its text.
    add_attribute(root, "ModelName", make_valid_name(header.ModelName));
    add_attribute(root, "VendorName", make_valid_name(header.VendorName));
    if (!header.ToolTip.empty()) add_attribute(root, "ToolTip", header.ToolTip);
    add_attribute(root, "StandardNameSpace", std::string(to_text(header.StandardNameSpace)));
    add_attribute(root, "SchemaMajorVersion", "1");
    add_attribute(root, "SchemaMinorVersion", "1");
    add_attribute(root, "SchemaSubMinorVersion", "0");
    add_attribute(root, "MajorVersion", decimal_text(header.MajorVersion));
    add_attribute(root, "MinorVersion", decimal_text(header.MinorVersion));
    add_attribute(root, "SubMinorVersion", decimal_text(header.SubMinorVersion));
    add_attribute(root, "ProductGuid", guid_string(header.ProductGuid));
    add_attribute(root, "VersionGuid", guid_string(header.VersionGuid));
    add_attribute(root, "xmlns", genapi_namespace);
    add_attribute(root, "xmlns:xsi", schema_instance_namespace);
    add_attribute(root, "xsi:schemaLocation", schema_location);
}

void build_xml_document(const node_list& list, const register_description_info& header, pugi::xml_document& document) {
    // Nothing is cleared here, so the document should arrive empty. XML requires the declaration
    // to precede the root.
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.set_name("xml");
    declaration.append_attribute("version").set_value("1.0");

    auto root = document.append_child(pugi::node_element);
    write_register_description_attributes(root, header);
    for (const auto& entry : list) {
        // Each record type the variant can hold must be accepted by append_node_element, or this
        // does not compile.
        std::visit([&](const auto& record) { append_node_element(root, record); }, entry);
    }
}

std::string serialize_to_string(const pugi::xml_document& document) {
    std::string text;
    xml_string_writer writer(text);
    // pugixml adds a default declaration only when the document has none, so the one built above
    // is not doubled.
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return text;
}

std::string to_xml_string(const node_list& list, const register_description_info& header) {
    pugi::xml_document document;
    build_xml_document(list, header, document);
    return serialize_to_string(document);
}

}  // namespace genicam_gen
