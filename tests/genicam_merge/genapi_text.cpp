/*
 * Builds the GenApi test documents and brings expected text into the printed form that the
 * comparisons need.
 */
#include "genapi_text.h"

#include <pugixml.hpp>

#include <genicam_gen/xml_writer.h>

namespace genicam_merge_test {

std::string genapi_document(std::string_view body, std::string_view model) {
    // The texts are joined without escaping, so body must already be XML. The declaration with its
    // line break is 22 characters long, and a merge test cuts off exactly that many.
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"" + std::string(model) +
           "\" VendorName=\"Test\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" "
           "SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" "
           "ProductGuid=\"00000000-0000-0000-0000-000000000001\" "
           "VersionGuid=\"00000000-0000-0000-0000-000000000002\">" +
           std::string(body) + "</RegisterDescription>\n";
}

std::string reprinted(std::string_view text) {
    pugi::xml_document document;
    // Pointer and size are passed because a string_view need not end in a null character.
    document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    return genicam_gen::serialize_to_string(document);
}

}  // namespace genicam_merge_test
