/*
 * Sets up a register map and a GenApi builder for tests, seeded with the reference document of one
 * module kind. A test drives the public builder, and the helpers then walk its current node list,
 * so each answer reflects whatever has been added up to that call.
 */
#pragma once
#include "util/GenApiInterfaceBuilder.h"

#include <genicam_gen/reference_documents.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GenTL::Producer::Util::Testing {

inline std::string_view reference_text(genicam_gen::reference_module module)
{
    // The view is made from pointer and length, so nothing is copied and no terminator is searched
    // for.
    const genicam_gen::reference_xml_text& text = genicam_gen::reference_xml_document(module);
    return {text.text, text.length};
}

// A register map and a builder over one module's reference document, as a port builds them.
struct BuilderFixture {
    static constexpr uint64_t start_address = 0x0A120000;
    // Declared before the builder because members initialise in declaration order and the
    // builder's constructor receives this map.
    RegisterMap map{start_address};
    GenApiInterfaceBuilder builder;

    explicit BuilderFixture(genicam_gen::reference_module module = genicam_gen::reference_module::system,
                            std::string_view port = "TLPort", XmlIdentity identity = {"Vendor", "Model", "Tip"})
        : builder(map, reference_text(module), port, std::move(identity))
    {
    }

    // Names of the nodes in list order.
    std::vector<std::string> node_names() const
    {
        std::vector<std::string> names;
        for (const auto& node : *builder.nodes)
            names.push_back(std::visit([](const auto& record) { return record.Name; }, node));
        return names;
    }

    // Variant index of the last node.
    size_t last_kind() const { return std::prev(builder.nodes->end())->index(); }

    template <genicam_gen::node_kind Kind>
    Kind* find(std::string_view name)
    {
        return genicam_gen::find_node_by_name<Kind>(*builder.nodes, name);
    }

    template <genicam_gen::node_kind Kind>
    size_t count(std::string_view name) const
    {
        // Kind and name must both match, so 2 reveals a duplicate, while a same-named node of
        // another kind adds nothing.
        size_t found = 0;
        for (const auto& node : *builder.nodes)
            if (const auto* record = std::get_if<Kind>(&node); record != nullptr && record->Name == name)
                ++found;
        return found;
    }
};

} // namespace GenTL::Producer::Util::Testing
