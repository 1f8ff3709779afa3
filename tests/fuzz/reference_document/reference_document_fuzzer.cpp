// The reference-document reader over arbitrary text: load it, read every element as a node and run
// the lookups with names taken from the document itself.
#include <genicam_gen/reference_document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void read_all(const genicam_gen::reference_document& document, pugi::xml_node parent, int depth)
{
    if (depth > 64)
        return;
    for (pugi::xml_node element : parent.children()) {
        (void)genicam_gen::parse_node(element);
        const std::string name = element.attribute("Name").value();
        (void)genicam_gen::find_reference_node<genicam_gen::Integer>(document, name);
        (void)genicam_gen::find_reference_node<genicam_gen::Enumeration>(document, name);
        (void)genicam_gen::find_reference_node<genicam_gen::Float>(document, name);
        (void)genicam_gen::find_reference_node<genicam_gen::Category>(document, name);
        (void)genicam_gen::find_reference_parent_category(document, name);
        read_all(document, element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto document = genicam_gen::load_reference_document(reinterpret_cast<const char*>(data), size);
    if (document)
        read_all(*document, document->root, 0);
    return 0;
}
