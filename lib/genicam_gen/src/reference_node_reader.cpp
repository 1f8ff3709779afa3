/*
 * Reads XML elements into typed node records. parse_node looks the element name up in a table
 * generated from the node variant and calls the reader of that kind. Readers are built in layers:
 * named_record sets Name and the common fields, streamable_record, formula_record or
 * register_record add what a family shares, and the kind's own fields come last. Link lists are
 * appended to, so a field must be read by one layer only. Strict parsers leave an unreadable
 * number unset, whereas the lenient conversions turn it into 0. The child names mirror those of
 * the node writer, and the two must change together.
 */
#include <genicam_gen/reference_node_reader.h>

#include <array>
#include <string>
#include <utility>

#include <genicam_gen/reference_text_parsers.h>

namespace genicam_gen {
namespace {

// The text of the first child element of that name: its first character data, empty when there is none.
std::string_view text_of(pugi::xml_node element, const char* child) {
    // pugixml answers a missing child with a null node and an empty text, so no check is needed
    // and the text is never a null pointer. The view points into the tree.
    return element.child(child).child_value();
}

// A text field: the child's text, empty when the child is absent.
void read_text(pugi::xml_node element, const char* child, std::string& field) {
    field = text_of(element, child);
}

void read_single_link(pugi::xml_node element, const char* child, link_elem& field) {
    // A missing or empty child leaves the field as it was, so a default in the record survives.
    // read_text, in contrast, overwrites the field with the empty text.
    if (const auto text = text_of(element, child); !text.empty()) field = text;
}

void read_link_list(pugi::xml_node element, const char* child, std::vector<link_elem>& list) {
    // One entry for each child, in document order, including duplicates and children without text.
    // Entries are added to whatever the list already holds.
    for (const auto item : element.children(child)) list.emplace_back(item.child_value());
}

template <class Enum>
void read_optional_enum(pugi::xml_node element, const char* child, std::optional<Enum>& field) {
    // Assigns the result in either case, so a text that from_text does not know clears the field
    // instead of keeping an earlier value. read_kept_enum does the opposite.
    field = from_text<Enum>(text_of(element, child));
}

template <class Enum>
void read_optional_enum_attribute(pugi::xml_node element, const char* attribute, std::optional<Enum>& field) {
    field = from_text<Enum>(element.attribute(attribute).value());
}

// AccessMode and Endianess are not optional: an unknown text keeps the default.
template <class Enum>
void read_kept_enum(pugi::xml_node element, const char* child, Enum& field) {
    if (const auto value = from_text<Enum>(text_of(element, child))) field = *value;
}

template <class T, class Parser>
void read_optional_number(pugi::xml_node element, const char* child, std::optional<T>& field, Parser parse) {
    // A missing child reaches the parser as an empty text, so absent and unreadable are not told
    // apart here.
    field = parse(text_of(element, child));
}

// Value form when element X exists (even empty), link form when only pX exists, untouched otherwise.
template <class T, class Convert>
void read_value_or_link(pugi::xml_node element, const char* name, value_or_link<T>& field, Convert convert) {
    // For the name Min this looks for Min first and for pMin only when there is no Min. An empty
    // Min element still counts as a value, and lenient_integer makes it 0.
    if (const auto value = element.child(name)) {
        field.set_value(convert(value));
        return;
    }
    // Presence alone decides here as well: an empty pX still switches the field to link form.
    if (const auto link = element.child(("p" + std::string(name)).c_str())) field.set_link(link.child_value());
}

// pugixml's lenient conversions: leading blanks, a sign, "0x", saturation; no number gives 0. Floating-point
// texts are read without the C library, whose locale may want a decimal comma.
std::int64_t lenient_integer(pugi::xml_node child) {
    return child.text().as_llong(0);
}
double lenient_floating(pugi::xml_node child) {
    return lenient_double(child.text().get());
}
bool lenient_boolean(pugi::xml_node child) {
    // Any number other than zero is true, so 2 reads as true, while a text without a leading
    // number gives false.
    return lenient_integer(child) != 0;
}
std::string verbatim_text(pugi::xml_node child) {
    return child.child_value();
}

template <class Kind>
Kind named_record(pugi::xml_node element) {
    // Name is passed at construction because read_node_base does not read it. Each kind's reader
    // gets its record from here, directly or through one of the templates below.
    Kind record{std::string(element.attribute("Name").value())};
    read_node_base(element, record);
    return record;
}

bool has_nonempty_child(pugi::xml_node element, const char* child) {
    for (const auto item : element.children(child)) {
        // One repeat with text is enough, wherever it stands; empty elements count as absent.
        if (*item.child_value() != '\0') return true;
    }
    return false;
}

bool is_element_named(pugi::xml_node node, std::string_view name) {
    // Also false for a null node, whose type is not node_element. That ends the sibling walks in
    // read_integer_value at either end of the parent.
    return node.type() == pugi::node_element && name == node.name();
}

// The Integer's value: a literal read strictly, or pValue with the pValueCopy elements that touch it.
void read_integer_value(pugi::xml_node element, Integer& record) {
    if (const auto value = element.child("Value")) {
        // A Value that parse_int64 rejects becomes 0 and still takes precedence over pValue. In
        // this form the pValueCopy elements are not read at all, since they belong to the link.
        record.Value.set_value(parse_int64(value.child_value()).value_or(0));
        return;
    }
    const auto link = element.child("pValue");
    if (!link) return;
    // Walks backwards from pValue and inserts at the front, which restores document order: for A,
    // B, pValue it meets B, then A, and ends with the list A, B. The first sibling of another name
    // ends the run, so a pValueCopy beyond it is not collected.
    for (auto before = link.previous_sibling(); is_element_named(before, "pValueCopy");
         before = before.previous_sibling()) {
        record.pValueCopyBefore.emplace(record.pValueCopyBefore.begin(), before.child_value());
    }
    record.Value.set_link(link.child_value());
    // The forward walk already meets the copies in document order, so appending is enough.
    for (auto after = link.next_sibling(); is_element_named(after, "pValueCopy"); after = after.next_sibling()) {
        record.pValueCopyAfter.emplace_back(after.child_value());
    }
}

void read_bit_range(pugi::xml_node element, MaskedIntReg& record) {
    // A readable Bit wins over LSB and MSB. Bit 5 gives LSB 5 and leaves MSB unset, which is how
    // the writer recognises the single-bit form; setting MSB to 5 as well would turn it into an
    // LSB and MSB pair.
    if (const auto bit = parse_uint64(text_of(element, "Bit"))) {
        record.LSB = *bit;
        return;
    }
    // An LSB that is missing or does not parse keeps the record's default, whereas MSB becomes
    // unset.
    if (const auto lsb = parse_uint64(text_of(element, "LSB"))) record.LSB = *lsb;
    read_optional_number(element, "MSB", record.MSB, parse_uint64);
}

template <class Constant, class Parser>
void read_formula_lists(pugi::xml_node element, std::vector<variable_link>& variables,
                        std::vector<named_constant<Constant>>& constants,
                        std::vector<named_expression>& expressions, Parser parse_constant) {
    for (const auto item : element.children("pVariable")) {
        variables.push_back({item.attribute("Name").value(), item.child_value()});
    }
    for (const auto item : element.children("Constant")) {
        // A constant whose text the parser rejects is left out, name included, so a formula may
        // mention a name that is not in the list. Variables and expressions are kept even when
        // their text is empty.
        if (const auto value = parse_constant(item.child_value())) {
            constants.push_back({item.attribute("Name").value(), *value});
        }
    }
    for (const auto item : element.children("Expression")) {
        expressions.push_back({item.attribute("Name").value(), item.child_value()});
    }
}

// An entry carries the same common fields as a full node, so it starts from named_record too,
// although it is reached only through its Enumeration and not through the kind table.
EnumEntry read_enum_entry(pugi::xml_node element) {
    auto entry = named_record<EnumEntry>(element);
    read_link_list(element, "pInvalidator", entry.pInvalidator);
    // The presence tests separate absent from unreadable: without a Value element the default
    // stays, and without NumericValue the field stays unset, but an element holding no number
    // gives 0.
    if (const auto value = element.child("Value")) entry.Value = lenient_integer(value);
    if (const auto numeric = element.child("NumericValue")) entry.NumericValue = lenient_floating(numeric);
    read_text(element, "Symbolic", entry.Symbolic);
    read_optional_enum(element, "IsSelfClearing", entry.IsSelfClearing);
    return entry;
}

// The kinds whose own part opens with pInvalidator and Streamable.
template <class Kind>
Kind streamable_record(pugi::xml_node element) {
    auto record = named_record<Kind>(element);
    // Not for register kinds: read_register_base reads these two fields itself, and using both
    // would list each invalidator twice.
    read_link_list(element, "pInvalidator", record.pInvalidator);
    read_optional_enum(element, "Streamable", record.Streamable);
    return record;
}

// Converters and swiss knives: the common opening and the formula variables, constants and expressions.
template <class Kind, class Parser>
Kind formula_record(pugi::xml_node element, Parser parse_constant) {
    auto record = streamable_record<Kind>(element);
    // parse_constant must fit the constant type of the kind: parse_int64 for the integer kinds,
    // parse_double for the floating ones.
    read_formula_lists(element, record.pVariable, record.Constant, record.Expression, parse_constant);
    return record;
}

template <class Kind>
void read_swiss_knife_formula(pugi::xml_node element, Kind& record) {
    // Holds only what both swiss knives share; the display fields are read by read_swiss_knife
    // alone.
    read_text(element, "Formula", record.Formula);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
}

// IntReg and MaskedIntReg after the register part (and the bit range).
template <class Kind>
void read_integer_register_fields(pugi::xml_node element, Kind& record) {
    // Sign becomes unset when missing, so the writer omits it, whereas Endianess falls back to the
    // record's default and is written out again.
    read_optional_enum(element, "Sign", record.Sign);
    read_kept_enum(element, "Endianess", record.Endianess);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
    read_link_list(element, "pSelected", record.pSelected);
}

template <class Kind>
Kind register_record(pugi::xml_node element) {
    // The register part covers addresses, length, access mode, port, polling and invalidators;
    // StringReg and Register need nothing beyond it.
    auto record = named_record<Kind>(element);
    read_register_base(element, record);
    return record;
}

// The converter fields that both converter kinds share, after their formula lists.
template <class Kind>
void read_converter_formulas(pugi::xml_node element, Kind& record) {
    // Slope is left to the two callers.
    read_text(element, "FormulaTo", record.FormulaTo);
    read_text(element, "FormulaFrom", record.FormulaFrom);
    read_single_link(element, "pValue", record.pValue);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
}

template <class Kind>
std::optional<node> read_as_node(pugi::xml_node element) {
    // Gives the differently typed readers one common signature, so that their addresses fit into a
    // single table. A reader that declines the element passes its empty result through; otherwise
    // the record is moved into the variant alternative of its kind.
    auto record = kind_reader<Kind>::read(element);
    if (!record) return std::nullopt;
    return node{std::in_place_type<Kind>, std::move(*record)};
}

// One row of the dispatch table: the XML element name and the function that reads such an element
// into a node.
struct node_kind_entry {
    std::string_view element_name;
    std::optional<node> (*read)(pugi::xml_node);
};

// Indexed by the variant index of `node`, so the table cannot fall out of step with it.
constexpr auto node_kinds = []<std::size_t... Index>(std::index_sequence<Index...>) {
    // Each row is taken from the kind_reader of one variant alternative. An alternative whose
    // kind_reader lacks element_name or read stops the build instead of leaving a gap in the
    // table.
    return std::array<node_kind_entry, sizeof...(Index)>{
        {{kind_reader<std::variant_alternative_t<Index, node>>::element_name,
          &read_as_node<std::variant_alternative_t<Index, node>>}...}};
}(std::make_index_sequence<node_kind_count>{});

}  // namespace

// The result is both the row in node_kinds and the variant index of the kind. The comparison is
// exact, including case, and names such as Group or EnumEntry give no value unless they are
// alternatives of node.
std::optional<std::size_t> node_kind_of_element(std::string_view element_name) {
    for (std::size_t kind = 0; kind < node_kinds.size(); ++kind) {
        if (node_kinds[kind].element_name == element_name) return kind;
    }
    return std::nullopt;
}

// An empty result has two causes: the element name is no node kind, or the kind's reader declined
// the content. node_kind_of_element tells them apart.
std::optional<node> parse_node(pugi::xml_node element) {
    const auto kind = node_kind_of_element(element.name());
    if (!kind) return std::nullopt;
    return node_kinds[*kind].read(element);
}

// Expects a fresh record. Extension and pError are appended to, so a second call on the same
// record would double them, while the other fields would be assigned again or kept.
void read_node_base(pugi::xml_node element, node_base& base) {
    read_optional_enum_attribute(element, "NameSpace", base.NameSpace);
    read_optional_enum_attribute(element, "MergePriority", base.MergePriority);
    read_optional_enum_attribute(element, "ExposeStatic", base.ExposeStatic);
    if (const auto extension = element.child("Extension")) {
        // Only direct children are taken, each with its name and its own text; deeper elements are
        // not followed.
        for (const auto item : extension.children()) base.Extension.push_back({item.name(), item.child_value()});
    }
    read_text(element, "ToolTip", base.ToolTip);
    read_text(element, "Description", base.Description);
    read_text(element, "DisplayName", base.DisplayName);
    read_optional_enum(element, "Visibility", base.Visibility);
    read_text(element, "DocuURL", base.DocuURL);
    read_optional_enum(element, "IsDeprecated", base.IsDeprecated);
    // Uses the parser for identifiers, matching the writer, which puts EventID out as hexadecimal
    // without a prefix.
    read_optional_number(element, "EventID", base.EventID, parse_event_id);
    read_single_link(element, "pIsImplemented", base.pIsImplemented);
    read_single_link(element, "pIsAvailable", base.pIsAvailable);
    read_single_link(element, "pIsLocked", base.pIsLocked);
    read_single_link(element, "pBlockPolling", base.pBlockPolling);
    read_optional_enum(element, "ImposedAccessMode", base.ImposedAccessMode);
    read_link_list(element, "pError", base.pError);
    read_single_link(element, "pAlias", base.pAlias);
    read_single_link(element, "pCastAlias", base.pCastAlias);
}

void read_register_base(pugi::xml_node element, register_base& base) {
    read_optional_enum(element, "Streamable", base.Streamable);
    for (const auto item : element.children("Address")) {
        // An address that does not parse is skipped and the others are kept. If none is left and
        // there is no pAddress or pIndex, the list stays empty and the writer later puts 0x0.
        if (const auto address = parse_int64(item.child_value())) base.Address.push_back(*address);
    }
    read_link_list(element, "pAddress", base.pAddress);
    for (const auto item : element.children("pIndex")) {
        // An Offset that does not parse stays unset, so writing the record adds no Offset
        // attribute. A missing pOffset becomes an empty link, which the writer omits too.
        base.pIndex.push_back({item.child_value(), parse_int64(item.attribute("Offset").value()),
                               item.attribute("pOffset").value()});
    }
    // A Length element that is present but unreadable gives the literal 0 and still hides a
    // pLength beside it.
    read_value_or_link(element, "Length", base.Length,
                       [](pugi::xml_node child) { return parse_uint64(child.child_value()).value_or(0); });
    read_kept_enum(element, "AccessMode", base.AccessMode);
    // A missing or empty pPort keeps the record's own value; if that is empty, the writer
    // substitutes Device.
    read_single_link(element, "pPort", base.pPort);
    read_optional_enum(element, "Cachable", base.Cachable);
    read_optional_number(element, "PollingTime", base.PollingTime, parse_uint64);
    read_link_list(element, "pInvalidator", base.pInvalidator);
}

std::optional<Port> read_port(pugi::xml_node element) {
    auto record = named_record<Port>(element);
    read_link_list(element, "pInvalidator", record.pInvalidator);
    // ChunkID takes the same parser as EventID, since both are written in hexadecimal without a
    // prefix. Unreadable text gives 0.
    read_value_or_link(element, "ChunkID", record.ChunkID,
                       [](pugi::xml_node child) { return parse_event_id(child.child_value()).value_or(0); });
    read_optional_enum(element, "CacheChunkData", record.CacheChunkData);
    return record;
}

std::optional<IntReg> read_int_reg(pugi::xml_node element) {
    auto record = register_record<IntReg>(element);
    read_integer_register_fields(element, record);
    return record;
}

std::optional<FloatReg> read_float_reg(pugi::xml_node element) {
    auto record = register_record<FloatReg>(element);
    // A float register has no Sign or pSelected to read, so its fields are listed here instead of
    // going through read_integer_register_fields.
    read_kept_enum(element, "Endianess", record.Endianess);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
    read_optional_enum(element, "DisplayNotation", record.DisplayNotation);
    read_optional_number(element, "DisplayPrecision", record.DisplayPrecision, parse_int64);
    return record;
}

std::optional<StringReg> read_string_reg(pugi::xml_node element) {
    return register_record<StringReg>(element);
}

std::optional<MaskedIntReg> read_masked_int_reg(pugi::xml_node element) {
    auto record = register_record<MaskedIntReg>(element);
    // Reads the fields that IntReg lacks; everything else is shared with it.
    read_bit_range(element, record);
    read_integer_register_fields(element, record);
    return record;
}

std::optional<Register> read_register(pugi::xml_node element) {
    return register_record<Register>(element);
}

std::optional<Boolean> read_boolean(pugi::xml_node element) {
    auto record = streamable_record<Boolean>(element);
    read_value_or_link(element, "Value", record.Value, lenient_boolean);
    // OnValue and OffValue use the strict parser and stay unset when unreadable, while Value above
    // is converted leniently to true or false.
    read_optional_number(element, "OnValue", record.OnValue, parse_int64);
    read_optional_number(element, "OffValue", record.OffValue, parse_int64);
    read_link_list(element, "pSelected", record.pSelected);
    return record;
}

std::optional<String> read_string(pugi::xml_node element) {
    auto record = streamable_record<String>(element);
    read_value_or_link(element, "Value", record.Value, verbatim_text);
    return record;
}

std::optional<Command> read_command(pugi::xml_node element) {
    auto record = named_record<Command>(element);
    read_link_list(element, "pInvalidator", record.pInvalidator);
    // Each of the two fields looks for its own literal or link, so Value with pCommandValue is a
    // valid mix. An empty CommandValue element reads as 0.
    read_value_or_link(element, "Value", record.Value, lenient_integer);
    read_value_or_link(element, "CommandValue", record.CommandValue, lenient_integer);
    read_optional_number(element, "PollingTime", record.PollingTime, parse_uint64);
    return record;
}

std::optional<Integer> read_integer(pugi::xml_node element) {
    // A value picked through an index has no place in this record, so the whole element is
    // declined rather than read in part. The test comes first, before anything is built, and
    // ignores a pIndex without text.
    if (has_nonempty_child(element, "pIndex")) return std::nullopt;
    auto record = streamable_record<Integer>(element);
    read_integer_value(element, record);
    // The limits are converted leniently, unlike Value, which read_integer_value parses strictly.
    // A limit with neither element nor link stays as the record initialises it.
    read_value_or_link(element, "Min", record.Min, lenient_integer);
    read_value_or_link(element, "Max", record.Max, lenient_integer);
    read_value_or_link(element, "Inc", record.Inc, lenient_integer);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
    // Without the element the record keeps its initial set; the writer leaves out an empty one.
    if (const auto set = element.child("ValidValueSet")) record.ValidValueSet = parse_int64_list(set.child_value());
    read_link_list(element, "pSelected", record.pSelected);
    return record;
}

std::optional<Float> read_float(pugi::xml_node element) {
    // Besides pIndex, a Float also declines pValueCopy, which an Integer keeps in its two copy
    // lists. Dropping the copies silently would change what writing the node does.
    if (has_nonempty_child(element, "pValueCopy") || has_nonempty_child(element, "pIndex")) return std::nullopt;
    auto record = streamable_record<Float>(element);
    read_value_or_link(element, "Value", record.Value, lenient_floating);
    read_value_or_link(element, "Min", record.Min, lenient_floating);
    read_value_or_link(element, "Max", record.Max, lenient_floating);
    read_value_or_link(element, "Inc", record.Inc, lenient_floating);
    read_text(element, "Unit", record.Unit);
    read_optional_enum(element, "Representation", record.Representation);
    read_optional_enum(element, "DisplayNotation", record.DisplayNotation);
    read_optional_number(element, "DisplayPrecision", record.DisplayPrecision, parse_int64);
    return record;
}

std::optional<Enumeration> read_enumeration(pugi::xml_node element) {
    auto record = streamable_record<Enumeration>(element);
    // Only direct EnumEntry children are read, in document order, and the writer keeps that order.
    // The enumeration's own Value is a number or link of its own and is not checked against the
    // entries.
    for (const auto entry : element.children("EnumEntry")) record.entries.push_back(read_enum_entry(entry));
    read_value_or_link(element, "Value", record.Value, lenient_integer);
    read_link_list(element, "pSelected", record.pSelected);
    read_optional_number(element, "PollingTime", record.PollingTime, parse_uint64);
    return record;
}

std::optional<Category> read_category(pugi::xml_node element) {
    auto record = named_record<Category>(element);
    read_link_list(element, "pInvalidator", record.pInvalidator);
    // Features are taken as listed, including names that no node has; prune_dangling_links can
    // remove those once the whole list is known.
    read_link_list(element, "pFeature", record.pFeature);
    return record;
}

std::optional<IntConverter> read_int_converter(pugi::xml_node element) {
    // Constants are parsed as integers here and as doubles in read_converter, matching the type
    // each record stores.
    auto record = formula_record<IntConverter>(element, parse_int64);
    read_converter_formulas(element, record);
    read_optional_enum(element, "Slope", record.Slope);
    return record;
}

std::optional<Converter> read_converter(pugi::xml_node element) {
    auto record = formula_record<Converter>(element, parse_double);
    read_converter_formulas(element, record);
    // The display settings and IsLinear are read too, so that a document read and written again keeps them.
    read_optional_enum(element, "DisplayNotation", record.DisplayNotation);
    // Stays unset when missing or unreadable, so the writer adds no DisplayPrecision.
    read_optional_number(element, "DisplayPrecision", record.DisplayPrecision, parse_int64);
    read_optional_enum(element, "Slope", record.Slope);
    read_optional_enum(element, "IsLinear", record.IsLinear);
    return record;
}

std::optional<IntSwissKnife> read_int_swiss_knife(pugi::xml_node element) {
    // Reads no display fields, since those belong to the floating kind only.
    auto record = formula_record<IntSwissKnife>(element, parse_int64);
    read_swiss_knife_formula(element, record);
    return record;
}

std::optional<SwissKnife> read_swiss_knife(pugi::xml_node element) {
    auto record = formula_record<SwissKnife>(element, parse_double);
    read_swiss_knife_formula(element, record);
    // The writer emits both display fields for kinds that have them, so they are read here to
    // survive a round trip.
    read_optional_enum(element, "DisplayNotation", record.DisplayNotation);
    read_optional_number(element, "DisplayPrecision", record.DisplayPrecision, parse_int64);
    return record;
}

}  // namespace genicam_gen
