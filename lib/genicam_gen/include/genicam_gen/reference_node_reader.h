#pragma once
// Reading one GenApi node element of a parsed document into a node record. Reading is forgiving: children
// the record does not hold are ignored, and text that does not fit leaves a field unset or at a fixed
// fallback. Only the Float and Integer readers refuse an element (an indexed or copied value).
#include <cstddef>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include <genicam_gen/node.h>

namespace genicam_gen {

// The node kind (variant index of `node`) whose GenApi element name is exactly `element_name`.
std::optional<std::size_t> node_kind_of_element(std::string_view element_name);

// Any of the seventeen kinds; empty for another element name or a refused element.
std::optional<node> parse_node(pugi::xml_node element);

// The shared parts; the kind readers call them after constructing the record from the Name attribute.
void read_node_base(pugi::xml_node element, node_base& base);
void read_register_base(pugi::xml_node element, register_base& base);

std::optional<Port> read_port(pugi::xml_node element);
std::optional<IntReg> read_int_reg(pugi::xml_node element);
std::optional<FloatReg> read_float_reg(pugi::xml_node element);
std::optional<StringReg> read_string_reg(pugi::xml_node element);
std::optional<MaskedIntReg> read_masked_int_reg(pugi::xml_node element);
std::optional<Register> read_register(pugi::xml_node element);
std::optional<Boolean> read_boolean(pugi::xml_node element);
std::optional<String> read_string(pugi::xml_node element);
std::optional<Command> read_command(pugi::xml_node element);
std::optional<Integer> read_integer(pugi::xml_node element);
std::optional<Float> read_float(pugi::xml_node element);
std::optional<Enumeration> read_enumeration(pugi::xml_node element);
std::optional<Category> read_category(pugi::xml_node element);
std::optional<IntConverter> read_int_converter(pugi::xml_node element);
std::optional<Converter> read_converter(pugi::xml_node element);
std::optional<IntSwissKnife> read_int_swiss_knife(pugi::xml_node element);
std::optional<SwissKnife> read_swiss_knife(pugi::xml_node element);

// The GenApi element name and the reader of each kind.
template <node_kind Kind>
struct kind_reader;

#define GENICAM_GEN_KIND_READER(Kind, reader)                                             \
    template <>                                                                          \
    struct kind_reader<Kind> {                                                           \
        static constexpr std::string_view element_name = #Kind;                          \
        static std::optional<Kind> read(pugi::xml_node element) { return reader(element); } \
    }

GENICAM_GEN_KIND_READER(Port, read_port);
GENICAM_GEN_KIND_READER(IntReg, read_int_reg);
GENICAM_GEN_KIND_READER(FloatReg, read_float_reg);
GENICAM_GEN_KIND_READER(StringReg, read_string_reg);
GENICAM_GEN_KIND_READER(MaskedIntReg, read_masked_int_reg);
GENICAM_GEN_KIND_READER(Register, read_register);
GENICAM_GEN_KIND_READER(Boolean, read_boolean);
GENICAM_GEN_KIND_READER(String, read_string);
GENICAM_GEN_KIND_READER(Command, read_command);
GENICAM_GEN_KIND_READER(Integer, read_integer);
GENICAM_GEN_KIND_READER(Float, read_float);
GENICAM_GEN_KIND_READER(Enumeration, read_enumeration);
GENICAM_GEN_KIND_READER(Category, read_category);
GENICAM_GEN_KIND_READER(IntConverter, read_int_converter);
GENICAM_GEN_KIND_READER(Converter, read_converter);
GENICAM_GEN_KIND_READER(IntSwissKnife, read_int_swiss_knife);
GENICAM_GEN_KIND_READER(SwissKnife, read_swiss_knife);

#undef GENICAM_GEN_KIND_READER

}  // namespace genicam_gen
