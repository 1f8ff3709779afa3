#include <genicam_gen/document_writer.h>

#include <variant>

#include <genicam_gen/reference_document.h>
#include <genicam_gen/xml_writer.h>

namespace genicam_gen {

void write_or_merge_nodes(const node_list& list, pugi::xml_node document) {
    // A declaration in first place finds nothing and takes no children, so the nodes are dropped.
    const auto root = document.first_child();
    for (const auto& entry : list) {
        std::visit(
            [&](const auto& record) {
                if (const auto element = find_element_by_name(root, record.Name)) {
                    write_node(element, record);
                } else {
                    append_node_element(root, record);
                }
            },
            entry);
    }
}

}  // namespace genicam_gen
