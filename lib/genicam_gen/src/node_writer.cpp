/*
 * Writes node records as XML elements, with the children of each kind in a fixed order. A
 * write_node overload first calls start, which empties the element and writes the common
 * attributes and children; register kinds go through start_register, which adds the shared
 * register part. The kind's own children follow, mostly through templates that serve an integer
 * and a floating kind alike. The order of the calls is the order of the elements in the document,
 * so moving a call changes the output. Optional fields are written only when set, which lets the
 * node reader restore them as unset.
 */
#include <genicam_gen/xml_writer.h>

#include "element_writer.h"

namespace genicam_gen {

using namespace detail;

namespace {

// Text formats handed to add_value_or_link, one for each type of value. as_hex adds no prefix, so
// 255 becomes FF, and as_bit turns true into 1.
const auto as_decimal = [](std::int64_t value) { return decimal_text(value); };
const auto as_general = [](double value) { return general_text(value); };
const auto as_bit = [](bool value) { return std::string(value ? "1" : "0"); };
const auto as_text = [](const std::string& value) { return value; };
const auto as_hex = [](std::uint64_t value) { return hex_text(value); };

// Without this, writing into an element that already has content would leave the old attributes
// and children beside the new ones.
void clear(pugi::xml_node element) {
    element.remove_attributes();
    element.remove_children();
}

// pInvalidator, then Streamable where the kind has it.
template <class Record>
void write_invalidators_and_streamable(pugi::xml_node element, const Record& record) {
    add_links(element, "pInvalidator", record.pInvalidator);
    // The requires test is settled at compile time, so a record type without a Streamable member
    // still compiles and simply skips the line.
    if constexpr (requires { record.Streamable; }) add_optional(element, "Streamable", record.Streamable);
}

// One format serves all three limits: Integer passes as_decimal, Float passes as_general. Each
// limit is on its own either a literal or a link, so Min may be a number while Max is a pMax.
void write_value_limits(pugi::xml_node element, const auto& record, const auto& format) {
    add_value_or_link(element, "Min", record.Min, format);
    add_value_or_link(element, "Max", record.Max, format);
    add_value_or_link(element, "Inc", record.Inc, format);
}

// Unit, Representation and, for floating kinds, DisplayNotation and DisplayPrecision.
template <class Record>
void write_presentation(pugi::xml_node element, const Record& record) {
    add_if_not_empty(element, "Unit", record.Unit);
    add_optional(element, "Representation", record.Representation);
    // The test on DisplayNotation stands for DisplayPrecision too, so a record type must have both
    // members or neither.
    if constexpr (requires { record.DisplayNotation; }) {
        add_optional(element, "DisplayNotation", record.DisplayNotation);
        add_optional_decimal(element, "DisplayPrecision", record.DisplayPrecision);
    }
}

// Integer constants in decimal, floating ones as "%f".
std::string constant_text(std::int64_t value) {
    return decimal_text(value);
}
// Overload resolution on the constant's type picks the format: the integer 2 is written as 2, the
// double 2.5 as 2.500000.
std::string constant_text(double value) {
    return fixed_text(value);
}

// The element text holds the link, number or expression, and the Name attribute the name a formula
// uses for it. add_element returns the new child, which is how the attribute lands on it and not
// on the parent.
void write_formula_variables(pugi::xml_node element, const auto& record) {
    for (const auto& variable : record.pVariable) {
        add_attribute(add_element(element, "pVariable", variable.link), "Name", variable.name);
    }
    for (const auto& constant : record.Constant) {
        add_attribute(add_element(element, "Constant", constant_text(constant.value)), "Name", constant.name);
    }
    for (const auto& expression : record.Expression) {
        add_attribute(add_element(element, "Expression", expression.expression), "Name", expression.name);
    }
}

// IntConverter and Converter; the floating one adds display fields and IsLinear.
template <class Record>
void write_converter_children(pugi::xml_node element, const Record& record) {
    write_invalidators_and_streamable(element, record);
    write_formula_variables(element, record);
    // Both formulas are written even when empty, unlike pValue and Unit, which are dropped when
    // they have no text.
    add_element(element, "FormulaTo", record.FormulaTo);
    add_element(element, "FormulaFrom", record.FormulaFrom);
    add_if_not_empty(element, "pValue", record.pValue);
    write_presentation(element, record);
    add_optional(element, "Slope", record.Slope);
    if constexpr (requires { record.IsLinear; }) add_optional(element, "IsLinear", record.IsLinear);
}

template <class Record>
void write_swiss_knife_children(pugi::xml_node element, const Record& record) {
    // Same opening as the converters, but with one Formula in place of the FormulaTo and
    // FormulaFrom pair, and without pValue or Slope.
    write_invalidators_and_streamable(element, record);
    write_formula_variables(element, record);
    add_element(element, "Formula", record.Formula);
    write_presentation(element, record);
}

// Calls write_node_base directly instead of start, because the Enumeration overload passes an
// element it has just appended and there is nothing to clear.
void write_entry(pugi::xml_node element, const EnumEntry& entry) {
    write_node_base(element, "EnumEntry", entry);
    add_links(element, "pInvalidator", entry.pInvalidator);
    add_element(element, "Value", decimal_text(entry.Value));
    // NumericValue is tested for presence, not for zero, so a set 0.0 is written as 0.000000 while
    // an unset one leaves no element.
    if (entry.NumericValue) add_element(element, "NumericValue", fixed_text(*entry.NumericValue));
    add_if_not_empty(element, "Symbolic", entry.Symbolic);
    add_optional(element, "IsSelfClearing", entry.IsSelfClearing);
}

std::string joined_value_set(const std::vector<std::int64_t>& values) {
    std::string text;
    for (const auto value : values) {
        // The separator goes only between numbers: 1, 2 and 5 give 1;2;5. Testing text for
        // emptiness works as a first-item check because each number adds at least one character.
        if (!text.empty()) text += ';';
        text += decimal_text(value);
    }
    return text;
}

// Endianess is always written; Sign only when set.
template <class Record>
void write_integer_register_tail(pugi::xml_node element, const Record& record) {
    add_optional(element, "Sign", record.Sign);
    // The spelling Endianess is also the child name the reader looks up; changing it on one side
    // only would lose the byte order when a document is read back.
    add_element(element, "Endianess", std::string(to_text(record.Endianess)));
    write_presentation(element, record);
    add_links(element, "pSelected", record.pSelected);
}

// Has to be the first step of an overload, since clearing later would delete children already
// written.
void start(pugi::xml_node element, const char* element_name, const node_base& record) {
    clear(element);
    write_node_base(element, element_name, record);
}

// The register part already includes Streamable and pInvalidator, so register overloads must not
// call write_invalidators_and_streamable as well, or both would appear twice.
void start_register(pugi::xml_node element, const char* element_name, const register_base& record) {
    start(element, element_name, record);
    write_register_base(element, record);
}

}  // namespace

// Also gives the element its name, which an EnumEntry needs because it is appended without one.
// Name is written even when empty; the other attributes only when set.
void write_node_base(pugi::xml_node element, const char* element_name, const node_base& record) {
    element.set_name(element_name);
    add_attribute(element, "Name", record.Name);
    if (record.NameSpace) add_attribute(element, "NameSpace", std::string(to_text(*record.NameSpace)));
    if (record.MergePriority) add_attribute(element, "MergePriority", std::string(to_text(*record.MergePriority)));
    if (record.ExposeStatic) add_attribute(element, "ExposeStatic", std::string(to_text(*record.ExposeStatic)));
    // The Extension element appears only when it has something to hold. Its content is a flat list
    // of name and text pairs, written in stored order.
    if (!record.Extension.empty()) {
        auto extension = element.append_child("Extension");
        for (const auto& child : record.Extension) add_element(extension, child.element_name.c_str(), child.content);
    }
    add_if_not_empty(element, "ToolTip", record.ToolTip);
    add_if_not_empty(element, "Description", record.Description);
    add_if_not_empty(element, "DisplayName", record.DisplayName);
    add_optional(element, "Visibility", record.Visibility);
    add_if_not_empty(element, "DocuURL", record.DocuURL);
    add_optional(element, "IsDeprecated", record.IsDeprecated);
    // Hexadecimal without a prefix, so 4660 becomes 1234. The reader takes it back with
    // parse_event_id rather than the plain integer parser.
    if (record.EventID) add_element(element, "EventID", hex_text(*record.EventID));
    add_if_not_empty(element, "pIsImplemented", record.pIsImplemented);
    add_if_not_empty(element, "pIsAvailable", record.pIsAvailable);
    add_if_not_empty(element, "pIsLocked", record.pIsLocked);
    add_if_not_empty(element, "pBlockPolling", record.pBlockPolling);
    add_optional(element, "ImposedAccessMode", record.ImposedAccessMode);
    add_links(element, "pError", record.pError);
    add_if_not_empty(element, "pAlias", record.pAlias);
    add_if_not_empty(element, "pCastAlias", record.pCastAlias);
}

void write_register_base(pugi::xml_node element, const register_base& record) {
    add_optional(element, "Streamable", record.Streamable);
    for (const auto address : record.Address) add_element(element, "Address", address_text(address));
    // A register with no address source at all gets an explicit Address of 0x0. If there is a
    // pAddress or pIndex, no zero is added and only those elements are written.
    if (record.Address.empty() && record.pAddress.empty() && record.pIndex.empty()) {
        add_element(element, "Address", prefixed_hex_text(0));
    }
    add_links(element, "pAddress", record.pAddress);
    for (const auto& index : record.pIndex) {
        auto index_element = add_element(element, "pIndex", index.index);
        // Presence is tested, not value, so an Offset of 0 is kept as 0x0. An Offset of 16 becomes
        // 0x10, and -4 stays -4. Offset and pOffset are independent, so one index can carry both.
        if (index.Offset) add_attribute(index_element, "Offset", address_text(*index.Offset));
        if (!index.pOffset.empty()) add_attribute(index_element, "pOffset", index.pOffset);
    }
    // Exactly one of pLength and Length is written, and the literal form is decimal, unlike the
    // addresses above.
    if (record.Length.is_link()) {
        add_element(element, "pLength", record.Length.link);
    } else {
        add_element(element, "Length", decimal_text(record.Length.value));
    }
    add_element(element, "AccessMode", std::string(to_text(record.AccessMode)));
    // A register without a port is written with the port name Device, so the pPort element is
    // never empty.
    add_element(element, "pPort", record.pPort.empty() ? std::string("Device") : record.pPort);
    add_optional(element, "Cachable", record.Cachable);
    add_optional_decimal(element, "PollingTime", record.PollingTime);
    add_links(element, "pInvalidator", record.pInvalidator);
}

void write_node(pugi::xml_node element, const Port& record) {
    start(element, "Port", record);
    add_links(element, "pInvalidator", record.pInvalidator);
    // The literal form has no 0x prefix, and read_port accordingly reads ChunkID with
    // parse_event_id.
    add_value_or_link(element, "ChunkID", record.ChunkID, as_hex);
    add_optional(element, "CacheChunkData", record.CacheChunkData);
}

void write_node(pugi::xml_node element, const IntReg& record) {
    start_register(element, "IntReg", record);
    write_integer_register_tail(element, record);
}

void write_node(pugi::xml_node element, const FloatReg& record) {
    start_register(element, "FloatReg", record);
    // Does not share write_integer_register_tail, since that would also write Sign and pSelected,
    // which are not part of this kind's output.
    add_element(element, "Endianess", std::string(to_text(record.Endianess)));
    write_presentation(element, record);
}

void write_node(pugi::xml_node element, const StringReg& record) {
    start_register(element, "StringReg", record);
}

void write_node(pugi::xml_node element, const MaskedIntReg& record) {
    start_register(element, "MaskedIntReg", record);
    // MSB decides the form. Without it the field is a single bit whose number is kept in LSB: LSB
    // 4 alone gives Bit 0x4, while LSB 4 with MSB 7 gives LSB 0x4 and MSB 0x7. read_bit_range maps
    // both forms back the same way.
    if (record.MSB) {
        add_element(element, "LSB", prefixed_hex_text(record.LSB));
        add_element(element, "MSB", prefixed_hex_text(*record.MSB));
    } else {
        add_element(element, "Bit", prefixed_hex_text(record.LSB));
    }
    write_integer_register_tail(element, record);
}

void write_node(pugi::xml_node element, const Register& record) {
    start_register(element, "Register", record);
}

void write_node(pugi::xml_node element, const Boolean& record) {
    start(element, "Boolean", record);
    write_invalidators_and_streamable(element, record);
    add_value_or_link(element, "Value", record.Value, as_bit);
    add_optional_decimal(element, "OnValue", record.OnValue);
    add_optional_decimal(element, "OffValue", record.OffValue);
    add_links(element, "pSelected", record.pSelected);
}

void write_node(pugi::xml_node element, const String& record) {
    start(element, "String", record);
    write_invalidators_and_streamable(element, record);
    add_value_or_link(element, "Value", record.Value, as_text);
}

void write_node(pugi::xml_node element, const Command& record) {
    start(element, "Command", record);
    add_links(element, "pInvalidator", record.pInvalidator);
    // Value and CommandValue are chosen separately, so one can be a literal while the other is a
    // link.
    add_value_or_link(element, "Value", record.Value, as_decimal);
    add_value_or_link(element, "CommandValue", record.CommandValue, as_decimal);
    add_optional_decimal(element, "PollingTime", record.PollingTime);
}

void write_node(pugi::xml_node element, const Integer& record) {
    start(element, "Integer", record);
    write_invalidators_and_streamable(element, record);
    // The reader tells the two copy lists apart only by their position next to pValue, so these
    // three calls must stay adjacent and in this order. Copies A and B around the link V come out
    // as pValueCopy A, pValue V, pValueCopy B.
    add_links(element, "pValueCopy", record.pValueCopyBefore);
    add_value_or_link(element, "Value", record.Value, as_decimal);
    add_links(element, "pValueCopy", record.pValueCopyAfter);
    write_value_limits(element, record, as_decimal);
    write_presentation(element, record);
    if (!record.ValidValueSet.empty()) add_element(element, "ValidValueSet", joined_value_set(record.ValidValueSet));
    add_links(element, "pSelected", record.pSelected);
}

void write_node(pugi::xml_node element, const Float& record) {
    start(element, "Float", record);
    write_invalidators_and_streamable(element, record);
    // Written with up to 17 significant digits, enough to read a finite double back unchanged; 0.1
    // therefore appears as 0.10000000000000001.
    add_value_or_link(element, "Value", record.Value, as_general);
    write_value_limits(element, record, as_general);
    write_presentation(element, record);
}

void write_node(pugi::xml_node element, const Enumeration& record) {
    start(element, "Enumeration", record);
    write_invalidators_and_streamable(element, record);
    // Entries precede the enumeration's own Value and keep their stored order. The appended
    // element has no name until write_entry sets it.
    for (const auto& entry : record.entries) write_entry(element.append_child(pugi::node_element), entry);
    add_value_or_link(element, "Value", record.Value, as_decimal);
    add_links(element, "pSelected", record.pSelected);
    add_optional_decimal(element, "PollingTime", record.PollingTime);
}

void write_node(pugi::xml_node element, const Category& record) {
    start(element, "Category", record);
    add_links(element, "pInvalidator", record.pInvalidator);
    // Links are written as they stand, in list order, even if no node has that name; dropping
    // those is the job of prune_dangling_links, to be run before writing.
    add_links(element, "pFeature", record.pFeature);
}

void write_node(pugi::xml_node element, const IntConverter& record) {
    start(element, "IntConverter", record);
    write_converter_children(element, record);
}

void write_node(pugi::xml_node element, const Converter& record) {
    start(element, "Converter", record);
    write_converter_children(element, record);
}

// Differs from SwissKnife only in the element name and in what the record's members select:
// integer constants in decimal here, six decimals and the display fields there.
void write_node(pugi::xml_node element, const IntSwissKnife& record) {
    start(element, "IntSwissKnife", record);
    write_swiss_knife_children(element, record);
}

void write_node(pugi::xml_node element, const SwissKnife& record) {
    start(element, "SwissKnife", record);
    write_swiss_knife_children(element, record);
}

}  // namespace genicam_gen
