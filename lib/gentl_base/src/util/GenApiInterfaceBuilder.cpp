/*
 * Creates the register nodes of a module's document and binds each to a record in the register
 * map, so that a consumer's access reaches the module's functions or variables. Most adders follow
 * one path: append_register stores a node with name, length and access mode, serve_from_map puts
 * it on this port uncached, and the map receives the node with its accessors. The Port node comes
 * first, because the registers refer to it by name.
 */
#include "util/GenApiInterfaceBuilder.h"

namespace GenTL::Producer::Util {

using genicam_gen::access_mode;

GenApiInterfaceBuilder::GenApiInterfaceBuilder(RegisterMap& map, std::string_view reference_xml,
                                               std::string_view port, XmlIdentity identity)
    : register_map(&map),
      nodes(genicam_gen::make_node_list()),
      reference(genicam_gen::load_reference_document(reference_xml.data(), reference_xml.size())),
      vendor_name(std::move(identity.vendor_name)),
      model_name(std::move(identity.model_name)),
      tooltip(std::move(identity.tooltip))
{
    // Read back from the stored node, so that the pPort of later registers matches the Port node
    // in the document. The node list and reference document must already be initialised, since
    // add_node uses both.
    port_name = add_node<genicam_gen::Port>(std::string(port)).Name;
}

void GenApiInterfaceBuilder::serve_from_map(genicam_gen::register_base& node) const
{
    node.pPort = port_name;
    node.Cachable = genicam_gen::cache_mode::NoCache;
}

template <typename Node>
Node& GenApiInterfaceBuilder::append_register(std::string name, uint64_t length, access_mode mode)
{
    // The record is moved into the list, so later changes must go to the reference that append
    // returns; edits to the local object would not reach the document.
    Node record(std::move(name));
    record.Length.set_value(length);
    record.AccessMode = mode;
    Node& node = nodes->append(std::move(record));
    serve_from_map(node);
    return node;
}

template <RegisterScalar T>
scalar_register_node<T>& GenApiInterfaceBuilder::add_scalar_reg(std::string name, ScalarGetter<T> get,
                                                                ScalarSetter<T> set)
{
    // The access mode is worked out before the functions are moved into the map, because a
    // moved-from function no longer tells reliably whether it was set.
    auto& node = append_register<scalar_register_node<T>>(std::move(name), register_width<T>,
                                                          access_mode_of(get, set));
    register_map->add_read_write<T>(node, std::move(get), std::move(set));
    return node;
}

template <RegisterScalar T>
scalar_register_node<T>& GenApiInterfaceBuilder::add_scalar_ref(std::string name, T* value, WriteHook on_write)
{
    // A variable can be both read and written, so the mode is RW with or without a hook. The map
    // receives the pointer itself, so the variable must stay valid for as long as the register is
    // served.
    auto& node = append_register<scalar_register_node<T>>(std::move(name), register_width<T>, access_mode::RW);
    // Only uint64_t variables get an explicit Sign; other types, and registers made by
    // add_scalar_reg, keep what the node starts with.
    if constexpr (std::same_as<T, uint64_t>)
        node.Sign = genicam_gen::sign::Unsigned;
    register_map->add_value_ref(node, value, std::move(on_write));
    return node;
}

// Defines the getter/setter adder and the pointer adder for one scalar type; both forward to the
// private templates above. A type added to the list below also needs its two declarations in the
// header.
#define QRV_SCALAR_REGISTER_ADDERS(T)                                                                     \
    scalar_register_node<T>& GenApiInterfaceBuilder::add_reg_rw(std::string name, ScalarGetter<T> get,    \
                                                                ScalarSetter<T> set)                      \
    {                                                                                                     \
        return add_scalar_reg<T>(std::move(name), std::move(get), std::move(set));                        \
    }                                                                                                     \
    scalar_register_node<T>& GenApiInterfaceBuilder::add_reg_ref(std::string name, T* value, WriteHook on_write) \
    {                                                                                                     \
        return add_scalar_ref<T>(std::move(name), value, std::move(on_write));                            \
    }

QRV_SCALAR_REGISTER_ADDERS(float)
QRV_SCALAR_REGISTER_ADDERS(double)
QRV_SCALAR_REGISTER_ADDERS(int32_t)
QRV_SCALAR_REGISTER_ADDERS(uint32_t)
QRV_SCALAR_REGISTER_ADDERS(int64_t)
QRV_SCALAR_REGISTER_ADDERS(uint64_t)
QRV_SCALAR_REGISTER_ADDERS(bool)
#undef QRV_SCALAR_REGISTER_ADDERS

genicam_gen::StringReg& GenApiInterfaceBuilder::add_reg_rw(genicam_gen::StringReg node, TextGetter get, TextSetter set)
{
    // The caller built this node, so its access mode is left alone and has to agree with the
    // functions passed in.
    auto& stored = nodes->append(std::move(node));
    serve_from_map(stored);
    register_map->add_read_write(stored, std::move(get), std::move(set));
    return stored;
}

genicam_gen::StringReg& GenApiInterfaceBuilder::add_reg_ref(std::string name, uint64_t max_length, std::string* value,
                                                            WriteHook on_write)
{
    // The string's maximum length becomes the register's Length, a fixed size that does not follow
    // the current text.
    auto& node = append_register<genicam_gen::StringReg>(std::move(name), max_length, access_mode::RW);
    register_map->add_value_ref(node, value, std::move(on_write));
    return node;
}

genicam_gen::StringReg& GenApiInterfaceBuilder::add_string_reg(std::string name, uint64_t max_length, StringGetter get,
                                                               StringSetter set)
{
    auto& node = append_register<genicam_gen::StringReg>(std::move(name), max_length, access_mode::RW);
    register_map->add_read_write(node, std::move(get), std::move(set));
    return node;
}

genicam_gen::StringReg& GenApiInterfaceBuilder::add_string_reg(std::string name, uint64_t max_length, StringGetter get)
{
    auto& node = append_register<genicam_gen::StringReg>(std::move(name), max_length, access_mode::RO);
    // The typed empty setter selects the string overload of the map and leaves the record without
    // a write function, in line with RO.
    register_map->add_read_write(node, std::move(get), StringSetter{});
    return node;
}

genicam_gen::StringReg& GenApiInterfaceBuilder::add_string_reg_func(std::string name, uint64_t max_length,
                                                                    TextGetter get, TextSetter set)
{
    // Unlike add_string_reg, the mode follows the functions given: leaving out the setter yields
    // RO.
    auto& node = append_register<genicam_gen::StringReg>(std::move(name), max_length, access_mode_of(get, set));
    register_map->add_read_write(node, std::move(get), std::move(set));
    return node;
}

genicam_gen::Register& GenApiInterfaceBuilder::add_span_reg(std::string name, uint64_t max_length, SpanGetter get,
                                                            SpanSetter set)
{
    // A setter without a getter gives WO here, so a write-only block of bytes is possible.
    auto& node = append_register<genicam_gen::Register>(std::move(name), max_length, access_mode_of(get, set));
    register_map->add_read_write(node, std::move(get), std::move(set));
    return node;
}

genicam_gen::IntReg& GenApiInterfaceBuilder::add_command_reg(std::string name, CommandAction action)
{
    // One byte is enough because the record holds an action and no value; with nothing to read,
    // the mode is WO.
    auto& node = append_register<genicam_gen::IntReg>(std::move(name), 1, access_mode::WO);
    register_map->add_read_write(node, std::move(action));
    return node;
}

genicam_gen::IntReg& GenApiInterfaceBuilder::add_indexed_reg(std::string name, std::string index_name, uint64_t count,
                                                             IndexedGetter get, IndexedSetter set)
{
    constexpr uint64_t element_size = sizeof(int64_t);
    // Reserves the whole block at once, so the elements lie next to each other: a count of 4 takes
    // 32 bytes, and index 3 sits at address + 24.
    const uint64_t address = register_map->allocate_address(count * element_size);
    // Length covers a single element, because each access goes to the one that the index selects.
    auto& node = append_register<genicam_gen::IntReg>(std::move(name), element_size, access_mode_of(get, set));
    node.Address.push_back(static_cast<int64_t>(address));
    // The offset is the element size, so raising the index node's value by one moves the address
    // by 8 bytes.
    node.pIndex.push_back({std::move(index_name), static_cast<int64_t>(element_size), {}});
    // Bound by address and count instead of by node, since the node's Length describes only one of
    // the elements.
    register_map->add_read_write(address, count, std::move(get), std::move(set));
    return node;
}

} // namespace GenTL::Producer::Util
