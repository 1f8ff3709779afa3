#pragma once
#include "util/CategoryFeatureList.h"
#include "util/EnumEntrySelection.h"
#include "util/RegisterMap.h"

#include <genicam_gen/node_list.h>
#include <genicam_gen/reference_document.h>
#include <genicam_gen/register_description_info.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace GenTL::Producer::Util {

// The names a module gives its GenApi document: the header's VendorName, ModelName and ToolTip.
struct XmlIdentity {
    std::string vendor_name;
    std::string model_name;
    std::string tooltip;
};

// What a build stored: the document's local URL, and whether the additional document was left out of it
// because the two did not merge.
struct StoredDocument {
    std::string url;
    bool extra_xml_left_out = false;
};

// RW with both functions, RO with a getter only or with none, WO with a setter only.
template <typename Getter, typename Setter>
genicam_gen::access_mode access_mode_of(const Getter& get, const Setter& set)
{
    if (set && !get)
        return genicam_gen::access_mode::WO;
    return get && set ? genicam_gen::access_mode::RW : genicam_gen::access_mode::RO;
}

// Floating-point values sit behind FloatReg nodes, integers and Booleans behind IntReg nodes.
template <RegisterScalar T>
using scalar_register_node = std::conditional_t<std::is_floating_point_v<T>, genicam_gen::FloatReg, genicam_gen::IntReg>;

// Collects the features a module declares while its port builds: GenApi nodes copied by name from
// the module's reference document, register nodes bound to register-map records, and finally the
// document, its XML register and its local URL. Lives for one build on one thread.
struct GenApiInterfaceBuilder {
    RegisterMap* register_map;
    std::unique_ptr<genicam_gen::node_list> nodes;
    std::unique_ptr<genicam_gen::reference_document> reference;
    std::string port_name;
    // A second document merged into the output when not empty.
    std::string extra_xml;
    std::string vendor_name;
    std::string model_name;
    std::string tooltip;

    // Starts the document with the Port node named `port`.
    GenApiInterfaceBuilder(RegisterMap& map, std::string_view reference_xml, std::string_view port, XmlIdentity identity);

    // ---- Register adders: each appends one register node, named as given, and binds its record.

    genicam_gen::FloatReg& add_reg_rw(std::string name, ScalarGetter<float> get, ScalarSetter<float> set = {});
    genicam_gen::FloatReg& add_reg_rw(std::string name, ScalarGetter<double> get, ScalarSetter<double> set = {});
    genicam_gen::IntReg& add_reg_rw(std::string name, ScalarGetter<int32_t> get, ScalarSetter<int32_t> set = {});
    genicam_gen::IntReg& add_reg_rw(std::string name, ScalarGetter<uint32_t> get, ScalarSetter<uint32_t> set = {});
    genicam_gen::IntReg& add_reg_rw(std::string name, ScalarGetter<int64_t> get, ScalarSetter<int64_t> set = {});
    genicam_gen::IntReg& add_reg_rw(std::string name, ScalarGetter<uint64_t> get, ScalarSetter<uint64_t> set = {});
    genicam_gen::IntReg& add_reg_rw(std::string name, ScalarGetter<bool> get, ScalarSetter<bool> set = {});

    // A register node built by the caller: gets the port, a Length when it has none, and its record.
    template <RegisterScalar T>
    scalar_register_node<T>& add_reg_rw(scalar_register_node<T> node, std::type_identity_t<ScalarGetter<T>> get,
                                        std::type_identity_t<ScalarSetter<T>> set);
    genicam_gen::StringReg& add_reg_rw(genicam_gen::StringReg node, TextGetter get, TextSetter set);

    genicam_gen::FloatReg& add_reg_ref(std::string name, float* value, WriteHook on_write = {});
    genicam_gen::FloatReg& add_reg_ref(std::string name, double* value, WriteHook on_write = {});
    genicam_gen::IntReg& add_reg_ref(std::string name, int32_t* value, WriteHook on_write = {});
    genicam_gen::IntReg& add_reg_ref(std::string name, uint32_t* value, WriteHook on_write = {});
    genicam_gen::IntReg& add_reg_ref(std::string name, int64_t* value, WriteHook on_write = {});
    genicam_gen::IntReg& add_reg_ref(std::string name, uint64_t* value, WriteHook on_write = {});
    genicam_gen::IntReg& add_reg_ref(std::string name, bool* value, WriteHook on_write = {});
    genicam_gen::StringReg& add_reg_ref(std::string name, uint64_t max_length, std::string* value,
                                        WriteHook on_write = {});

    // Says RW even without a setter; the entry then refuses writes.
    genicam_gen::StringReg& add_string_reg(std::string name, uint64_t max_length, StringGetter get,
                                           StringSetter set);
    genicam_gen::StringReg& add_string_reg(std::string name, uint64_t max_length, StringGetter get);
    genicam_gen::StringReg& add_string_reg_func(std::string name, uint64_t max_length, TextGetter get,
                                                TextSetter set = {});
    genicam_gen::Register& add_span_reg(std::string name, uint64_t max_length, SpanGetter get, SpanSetter set);
    genicam_gen::IntReg& add_command_reg(std::string name, CommandAction action);
    // `count` 8-byte values behind one IntReg whose address moves with the node `index_name`.
    genicam_gen::IntReg& add_indexed_reg(std::string name, std::string index_name, uint64_t count, IndexedGetter get,
                                         IndexedSetter set);

    // ---- Nodes: copied from the reference document when it defines them, bare otherwise.

    template <genicam_gen::reference_node_kind Kind>
    Kind& add_node(std::string name);
    // A bare node; neither the reference document nor any category is consulted.
    template <genicam_gen::node_kind Kind>
    Kind& add_new_node(std::string name)
    {
        return nodes->append(Kind(std::move(name)));
    }
    template <genicam_gen::reference_node_kind Kind>
    Kind& add_node(Kind node);

    // ---- Read-only features on a register named after the feature with "Register" appended.

    // The only writable feature adder; answers the register node, which stands before the Command.
    genicam_gen::IntReg& add_command(std::string name, CommandAction action);
    genicam_gen::Enumeration& add_enumeration(std::string name, ScalarGetter<uint32_t> get);
    genicam_gen::Integer& add_integer(std::string name, ScalarGetter<uint32_t> get);
    genicam_gen::Integer& add_integer(std::string name, ScalarGetter<uint64_t> get);
    genicam_gen::Integer& add_ip_address(std::string name, ScalarGetter<uint32_t> get);
    genicam_gen::Integer& add_mac_address(std::string name, ScalarGetter<int64_t> get);
    genicam_gen::Boolean& add_boolean(std::string name, ScalarGetter<bool> get);
    genicam_gen::Float& add_float(std::string name, ScalarGetter<float> get);
    genicam_gen::String& add_string(std::string name, uint64_t max_length, StringGetter get);

    // ---- Constants: ImposedAccessMode RO and no register.

    genicam_gen::Integer& add_integer_constant(std::string name, int64_t value);
    // Keeps only the named entry (added with value 0 when the definition lacks it) and makes it the value.
    void add_enumeration_constant(std::string name, std::string_view entry);
    // Replaces every entry by one of value 0; the Value stays as it was.
    void add_enumeration_single_entry(std::string name, std::string_view entry);

    // ---- Categories.

    // Appends (at_end) or prepends the name to the first Category of that Name; nothing when none.
    void add_to_category(std::string_view feature, std::string_view category, bool at_end);
    // Lists the name under its reference Category, copying that Category and its missing ancestors.
    void place_in_reference_category(std::string_view name);

    // ---- The document.

    // Prunes the node list, writes the document and stores it as the register at `xml_address`.
    StoredDocument build_xml(uint64_t xml_address);
    static std::string make_valid_name(std::string_view text);
    static genicam_gen::register_description_info make_register_description_info(std::string_view vendor,
                                                                                  std::string_view model,
                                                                                  std::string_view tooltip_text);
    // Writes the unpruned document to "<prefix>-<port name>-<hash>.xml" in the current directory.
    void dump_xml_file(std::string_view prefix) const;

private:
    // Puts a register that the register map serves on this port. Its value comes from the module's live state,
    // which other features, the module itself and user sets change: a consumer must never cache it.
    void serve_from_map(genicam_gen::register_base& node) const;
    template <typename Node>
    Node& append_register(std::string name, uint64_t length, genicam_gen::access_mode mode);
    template <RegisterScalar T>
    scalar_register_node<T>& add_scalar_reg(std::string name, ScalarGetter<T> get, ScalarSetter<T> set);
    template <RegisterScalar T>
    scalar_register_node<T>& add_scalar_ref(std::string name, T* value, WriteHook on_write);
    // The feature node linked to a read-only register behind it.
    template <typename Feature, RegisterScalar T>
    Feature& add_feature(std::string name, ScalarGetter<T> get);
    // The document with `extra_xml` merged into it; without it when the two do not merge.
    std::string assemble_document(bool& extra_xml_left_out) const;
};

// Writes `count` bytes to a new or truncated file; -1001 when it cannot be opened.
Error write_file(const std::filesystem::path& path, const void* bytes, size_t count);

template <genicam_gen::reference_node_kind Kind>
Kind& GenApiInterfaceBuilder::add_node(std::string name)
{
    std::optional<Kind> definition = genicam_gen::find_reference_node<Kind>(*reference, name);
    if (!definition)
        return add_new_node<Kind>(std::move(name));
    return add_node(std::move(*definition));
}

template <genicam_gen::reference_node_kind Kind>
Kind& GenApiInterfaceBuilder::add_node(Kind node)
{
    Kind& stored = nodes->append(std::move(node));
    place_in_reference_category(stored.Name);
    return stored;
}

template <RegisterScalar T>
scalar_register_node<T>& GenApiInterfaceBuilder::add_reg_rw(scalar_register_node<T> node,
                                                            std::type_identity_t<ScalarGetter<T>> get,
                                                            std::type_identity_t<ScalarSetter<T>> set)
{
    auto& stored = nodes->append(std::move(node));
    serve_from_map(stored);
    register_map->add_read_write<T>(stored, std::move(get), std::move(set));
    return stored;
}

} // namespace GenTL::Producer::Util
