#pragma once
// The standard reference GenApi documents that live in the library: the source of every standard feature
// definition that a module port copies by Name.
#include <array>
#include <cstddef>

namespace genicam_gen {

// One embedded document: UTF-8 XML followed by a NUL that `length` does not count.
struct reference_xml_text {
    const char* text;
    std::size_t length;
};

// Index of each document in `reference_xml_documents`. The buffer document is not shipped: no port uses it,
// so its entry is the empty text.
enum class reference_module : std::size_t {
    camera = 0,
    buffer = 1,
    data_stream = 2,
    device = 3,
    interface_module = 4,
    system = 5,
};

inline constexpr std::size_t reference_document_count = 6;

extern const std::array<reference_xml_text, reference_document_count> reference_xml_documents;

inline const reference_xml_text& reference_xml_document(reference_module module) {
    return reference_xml_documents[static_cast<std::size_t>(module)];
}

}  // namespace genicam_gen
