/*
 * Adds complete GenApi features by pairing a node that consumers see with the register behind it,
 * linked by name. Getter-backed features go through add_feature, while strings, commands and
 * constants have their own paths. New nodes enter through add_node, which copies the reference
 * definition if there is one and files the node under its Category. The Category functions at the
 * end edit that tree.
 */
#include "util/GenApiInterfaceBuilder.h"

namespace GenTL::Producer::Util {

namespace gg = genicam_gen;

namespace {

std::string register_name_of(std::string_view feature)
{
    // The feature "Width" gets the register "WidthRegister".
    return std::string(feature) + "Register";
}

} // namespace

template <typename Feature, RegisterScalar T>
Feature& GenApiInterfaceBuilder::add_feature(std::string name, ScalarGetter<T> get)
{
    // `name` is moved from here, so the code below uses feature.Name. The reference is used again
    // after another node is appended, which requires that appending leaves stored nodes in place.
    Feature& feature = add_node<Feature>(std::move(name));
    // The empty setter makes access_mode_of answer RO for the register.
    const auto& reg = add_reg_rw(register_name_of(feature.Name), std::move(get), ScalarSetter<T>{});
    feature.Value.set_link(reg.Name);
    return feature;
}

gg::IntReg& GenApiInterfaceBuilder::add_command(std::string name, CommandAction action)
{
    // The register name is derived while `name` is still intact; the next line moves it away.
    gg::IntReg& reg = add_command_reg(register_name_of(name), std::move(action));
    add_node<gg::Command>(std::move(name)).Value.set_link(reg.Name);
    return reg;
}

gg::Enumeration& GenApiInterfaceBuilder::add_enumeration(std::string name, ScalarGetter<uint32_t> get)
{
    return add_feature<gg::Enumeration>(std::move(name), std::move(get));
}

gg::Integer& GenApiInterfaceBuilder::add_integer(std::string name, ScalarGetter<uint32_t> get)
{
    return add_feature<gg::Integer>(std::move(name), std::move(get));
}

gg::Integer& GenApiInterfaceBuilder::add_integer(std::string name, ScalarGetter<uint64_t> get)
{
    // The getter's type picks the register width, so a 64-bit value needs this overload.
    return add_feature<gg::Integer>(std::move(name), std::move(get));
}

gg::Integer& GenApiInterfaceBuilder::add_ip_address(std::string name, ScalarGetter<uint32_t> get)
{
    gg::Integer& feature = add_feature<gg::Integer>(std::move(name), std::move(get));
    feature.Representation = gg::int_representation::IPV4Address;
    return feature;
}

gg::Integer& GenApiInterfaceBuilder::add_mac_address(std::string name, ScalarGetter<int64_t> get)
{
    gg::Integer& feature = add_feature<gg::Integer>(std::move(name), std::move(get));
    feature.Representation = gg::int_representation::MACAddress;
    return feature;
}

gg::Boolean& GenApiInterfaceBuilder::add_boolean(std::string name, ScalarGetter<bool> get)
{
    return add_feature<gg::Boolean>(std::move(name), std::move(get));
}

gg::Float& GenApiInterfaceBuilder::add_float(std::string name, ScalarGetter<float> get)
{
    return add_feature<gg::Float>(std::move(name), std::move(get));
}

gg::String& GenApiInterfaceBuilder::add_string(std::string name, uint64_t max_length, StringGetter get)
{
    gg::String& feature = add_node<gg::String>(std::move(name));
    // Without a setter argument this selects the overload whose register says RO, not the one that
    // says RW.
    const gg::StringReg& reg = add_string_reg(register_name_of(feature.Name), max_length, std::move(get));
    feature.Value.set_link(reg.Name);
    return feature;
}

gg::Integer& GenApiInterfaceBuilder::add_integer_constant(std::string name, int64_t value)
{
    gg::Integer& feature = add_node<gg::Integer>(std::move(name));
    feature.Value.set_value(value);
    feature.ImposedAccessMode = gg::access_mode::RO;
    return feature;
}

void GenApiInterfaceBuilder::add_enumeration_constant(std::string name, std::string_view entry)
{
    gg::Enumeration& feature = add_node<gg::Enumeration>(std::move(name));
    feature.ImposedAccessMode = gg::access_mode::RO;
    // An entry found in the definition keeps its own value: if it is 3 there, the feature's Value
    // becomes 3. Otherwise the list ends up empty and the entry is added with 0, so front() below
    // has an entry to read in both cases.
    keep_named_entries(feature, std::span(&entry, 1));
    if (feature.entries.empty())
        gg::add_enum_entry(feature, std::string(entry), std::string(entry), 0);
    feature.Value.set_value(feature.entries.front().Value);
}

void GenApiInterfaceBuilder::add_enumeration_single_entry(std::string name, std::string_view entry)
{
    gg::Enumeration& feature = add_node<gg::Enumeration>(std::move(name));
    feature.ImposedAccessMode = gg::access_mode::RO;
    // Drops the definition's entries even when one has the wanted name, so the entry's value is 0
    // whatever the reference says.
    feature.entries.clear();
    gg::add_enum_entry(feature, std::string(entry), std::string(entry), 0);
}

void GenApiInterfaceBuilder::add_to_category(std::string_view feature, std::string_view category, bool at_end)
{
    gg::Category* node = gg::find_node_by_name<gg::Category>(*nodes, category);
    if (node == nullptr)
        return;
    auto& names = node->pFeature;
    // Adds the name without looking for a duplicate, unlike place_in_reference_category.
    names.emplace(at_end ? names.end() : names.begin(), feature);
}

void GenApiInterfaceBuilder::place_in_reference_category(std::string_view name)
{
    std::string child(name);
    std::string parent(gg::find_reference_parent_category(*reference, child));
    // Climbs from the feature towards the root of the reference tree. If F belongs to B, B to A,
    // and only A is present, the first pass copies B and the second lists B under A and stops. The
    // loop also ends at a node without a parent.
    while (!parent.empty()) {
        if (gg::Category* present = gg::find_node_by_name<gg::Category>(*nodes, parent)) {
            add_unique_name(*present, child);
            return;
        }
        std::optional<gg::Category> definition = gg::find_reference_node<gg::Category>(*reference, parent);
        if (!definition)
            return;
        // The copied Category keeps the definition's own feature list; `child` is added only to a
        // Category that was already present.
        nodes->append(std::move(*definition));
        // The copied Category becomes the next child, so the following pass connects it to its own
        // parent.
        child = std::move(parent);
        parent = gg::find_reference_parent_category(*reference, child);
    }
}

} // namespace GenTL::Producer::Util
