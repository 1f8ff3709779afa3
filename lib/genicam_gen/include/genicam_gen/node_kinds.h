/*
 * Plain value records for the nodes of a document under construction, each built on node_base or
 * register_base. A caller names a record in its constructor, for some kinds handing over a params
 * record as an rvalue, and sets the remaining fields by plain assignment; the structs do not check
 * fields against one another. The finished record is moved into a node_list, which accepts a
 * struct only if the node variant lists it as an alternative, and the list is what the writer
 * takes. Equality is defaulted throughout, so a newly declared field takes part at once and its
 * type needs an operator==.
 */
#pragma once
// The seventeen GenApi node kinds and the enumeration entry. Field names are the GenApi element and
// attribute names; nodes refer to one another by Name only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <genicam_gen/node_base.h>
#include <genicam_gen/register_base.h>

namespace genicam_gen {

// Formula variables: a pVariable, Constant or Expression element with its Name attribute.
struct variable_link {
    // The symbol under which formula text refers to the variable; it is independent of the Name of
    // the node that `link` points at.
    std::string name;
    // Link pruning does not examine this link, so a variable whose node is absent from the list
    // stays in the record.
    link_elem link;
    bool operator==(const variable_link&) const = default;
};
template <class T>
struct named_constant {
    std::string name;
    // The braces make an unset value zero; without them a default-initialised constant would hold
    // an indeterminate number.
    T value{};
    bool operator==(const named_constant&) const = default;
};
struct named_expression {
    std::string name;
    std::string expression;
    bool operator==(const named_expression&) const = default;
};

struct Port : node_base {
    // Extends the shared head with fields of this kind. The Name is a separate constructor
    // argument, and base fields such as MergePriority, Extension and pError are not in the head,
    // so they are set on the finished record.
    struct params : node_base::params {
        std::vector<link_elem> pInvalidator;
        value_or_link<std::uint64_t> ChunkID;
    };

    std::vector<link_elem> pInvalidator;
    value_or_link<std::uint64_t> ChunkID;
    // Not part of params, so it is assigned after construction. Empty means nothing was stated,
    // which compares unequal to either stated answer.
    std::optional<yes_no> CacheChunkData;

    explicit Port(std::string name);
    Port(std::string name, params&& p);
    bool operator==(const Port&) const = default;
};

struct IntReg : register_base {
    struct params : register_base::params {
        // The only field added to the register head; Endianess, Unit, Representation and pSelected
        // are assigned on the record afterwards.
        std::optional<sign> Sign;
    };

    std::optional<sign> Sign;
    // Not optional, unlike Sign: a register whose byte order was never set is indistinguishable
    // from one set to LittleEndian, so big-endian registers must set it explicitly.
    endianess Endianess = endianess::LittleEndian;
    std::string Unit;
    std::optional<int_representation> Representation;
    std::vector<link_elem> pSelected;

    explicit IntReg(std::string name);
    IntReg(std::string name, params&& p);
    // No Address: the caller appends it afterwards.
    IntReg(std::string name, std::uint64_t length, link_elem port, access_mode mode);
    bool operator==(const IntReg&) const = default;
};

// FloatReg, StringReg and Register alias the same params type, so a record filled for one is
// accepted by the others and the constructor called decides the kind. They remain distinct types
// in the variant: a search for a Register skips a StringReg of the same Name.
struct FloatReg : register_base {
    using params = register_base::params;

    endianess Endianess = endianess::LittleEndian;
    std::string Unit;
    std::optional<float_representation> Representation;
    std::optional<display_notation> DisplayNotation;
    std::optional<std::int64_t> DisplayPrecision;

    explicit FloatReg(std::string name);
    FloatReg(std::string name, params&& p);
    bool operator==(const FloatReg&) const = default;
};

struct StringReg : register_base {
    using params = register_base::params;

    explicit StringReg(std::string name);
    StringReg(std::string name, params&& p);
    bool operator==(const StringReg&) const = default;
};

struct MaskedIntReg : register_base {
    // The single bit when MSB is unset.
    std::uint64_t LSB = 0;
    // With LSB 3 and MSB empty the field is bit 3 alone. Setting MSB to 3 as well describes the
    // same bit, yet the two records compare unequal, because an empty optional differs from one
    // holding a number.
    std::optional<std::uint64_t> MSB;
    std::optional<sign> Sign;
    endianess Endianess = endianess::LittleEndian;
    std::string Unit;
    std::optional<int_representation> Representation;
    std::vector<link_elem> pSelected;

    // No constructor here takes a params record, so the register fields, the bit range and the
    // byte order are all assigned after the name is given.
    explicit MaskedIntReg(std::string name);
    bool operator==(const MaskedIntReg&) const = default;
};

struct Register : register_base {
    using params = register_base::params;

    explicit Register(std::string name);
    Register(std::string name, params&& p);
    bool operator==(const Register&) const = default;
};

struct Boolean : node_base {
    struct params : node_base::params {
        value_or_link<bool> Value;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
        std::vector<link_elem> pSelected;
    };

    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    value_or_link<bool> Value;
    // OnValue and OffValue are missing from params and must be set on the record. Empty is not the
    // same as 0: an OffValue explicitly set to 0 compares unequal to an unset one.
    std::optional<std::int64_t> OnValue;
    std::optional<std::int64_t> OffValue;
    std::vector<link_elem> pSelected;

    explicit Boolean(std::string name);
    Boolean(std::string name, params&& p);
    // The second argument should be a real bool: a pointer, string literals included, converts to
    // bool and would select this overload with true.
    Boolean(std::string name, bool value);
    bool operator==(const Boolean&) const = default;
};

struct String : node_base {
    struct params : node_base::params {
        value_or_link<std::string> Value;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
    };

    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    value_or_link<std::string> Value;

    explicit String(std::string name);
    String(std::string name, params&& p);
    String(std::string name, std::string value);
    bool operator==(const String&) const = default;
};

struct Command : node_base {
    std::vector<link_elem> pInvalidator;
    value_or_link<std::int64_t> Value;
    value_or_link<std::int64_t> CommandValue;
    std::optional<std::uint64_t> PollingTime;

    // Value 0 and CommandValue 1, both literal, so that a bare Command carries both elements.
    explicit Command(std::string name);
    bool operator==(const Command&) const = default;
};

struct Integer : node_base {
    struct params : node_base::params {
        value_or_link<std::int64_t> Value;
        value_or_link<std::int64_t> Min;
        value_or_link<std::int64_t> Max;
        value_or_link<std::int64_t> Inc;
        std::string Unit;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
        std::optional<int_representation> Representation;
        std::vector<link_elem> pSelected;
    };

    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    // The pValueCopy links that stand before pValue, and those after it, each kept on its side.
    std::vector<link_elem> pValueCopyBefore;
    value_or_link<std::int64_t> Value;
    // For the children pValueCopy A, pValue B, pValueCopy C, A belongs in pValueCopyBefore, B in
    // Value and C here. One combined list would lose where pValue stood. Neither copy list is in
    // params.
    std::vector<link_elem> pValueCopyAfter;
    value_or_link<std::int64_t> Min;
    value_or_link<std::int64_t> Max;
    value_or_link<std::int64_t> Inc;
    std::string Unit;
    std::optional<int_representation> Representation;
    std::vector<std::int64_t> ValidValueSet;
    // One of the lists that prune_dangling_links filters by Name; pInvalidator and the copy lists
    // are left alone, so a missing node stays named there.
    std::vector<link_elem> pSelected;

    explicit Integer(std::string name);
    Integer(std::string name, params&& p);
    Integer(std::string name, value_or_link<std::int64_t> value);
    // The last four arguments share one type, so a swapped minimum and maximum still compiles; the
    // order is value, min, max, inc.
    Integer(std::string name, value_or_link<std::int64_t> value, value_or_link<std::int64_t> min,
            value_or_link<std::int64_t> max, value_or_link<std::int64_t> inc);
    bool operator==(const Integer&) const = default;
};

struct Float : node_base {
    // Covers every field that Float itself declares, so only base fields outside the shared head
    // remain to be assigned afterwards.
    struct params : node_base::params {
        value_or_link<double> Value;
        value_or_link<double> Min;
        value_or_link<double> Max;
        value_or_link<double> Inc;
        std::string Unit;
        std::optional<float_representation> Representation;
        std::optional<display_notation> DisplayNotation;
        std::optional<std::int64_t> DisplayPrecision;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
    };

    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    value_or_link<double> Value;
    value_or_link<double> Min;
    value_or_link<double> Max;
    value_or_link<double> Inc;
    std::string Unit;
    std::optional<float_representation> Representation;
    std::optional<display_notation> DisplayNotation;
    std::optional<std::int64_t> DisplayPrecision;

    explicit Float(std::string name);
    Float(std::string name, params&& p);
    Float(std::string name, value_or_link<double> value);
    Float(std::string name, value_or_link<double> value, value_or_link<double> min, value_or_link<double> max);
    Float(std::string name, value_or_link<double> value, value_or_link<double> min, value_or_link<double> max,
          value_or_link<double> inc);
    bool operator==(const Float&) const = default;
};

// Not an alternative of the node variant: an entry lives inside its Enumeration, cannot be
// appended to a node_list, and is not found by a search over the list's nodes.
struct EnumEntry : node_base {
    std::vector<link_elem> pInvalidator;
    std::int64_t Value = 0;
    std::optional<double> NumericValue;
    std::string Symbolic;
    std::optional<yes_no> IsSelfClearing;

    explicit EnumEntry(std::string name);
    // The two strings are adjacent and of the same type, so only their order tells the Name from
    // the DisplayName.
    EnumEntry(std::string name, std::string display_name, std::int64_t value);
    bool operator==(const EnumEntry&) const = default;
};

struct Enumeration : node_base {
    struct params : node_base::params {
        std::vector<EnumEntry> entries;
        value_or_link<std::int64_t> Value;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
        std::vector<link_elem> pSelected;
    };

    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    // When add_enum_entry is called without a value, the Value is the entry count, not the highest
    // Value plus one: after entries valued 0 and 1 the next gets 2, but after a single entry
    // valued 1 the next gets 1 again.
    std::vector<EnumEntry> entries;
    value_or_link<std::int64_t> Value;
    std::vector<link_elem> pSelected;
    // Absent from params, so it is set on the finished record.
    std::optional<std::uint64_t> PollingTime;

    explicit Enumeration(std::string name);
    Enumeration(std::string name, params&& p);
    // No entries: the caller appends them afterwards.
    Enumeration(std::string name, value_or_link<std::int64_t> value);
    bool operator==(const Enumeration&) const = default;
};

// Appends an entry at the end and returns it; the reference lasts until the entries change.
EnumEntry& add_enum_entry(Enumeration& enumeration, std::string name, std::string display_name, std::int64_t value);
// The same, with the number of entries before the append as the Value.
EnumEntry& add_enum_entry(Enumeration& enumeration, std::string name, std::string display_name);

// When documents are merged, Categories of the same Name unite their feature lists instead of
// competing by MergePriority. Pruning drops a pFeature whose Name no node in the list carries, so
// prune only once the featured nodes have been appended.
struct Category : node_base {
    struct params : node_base::params {
        std::vector<link_elem> pFeature;
        std::vector<link_elem> pInvalidator;
    };

    std::vector<link_elem> pInvalidator;
    // In display order.
    std::vector<link_elem> pFeature;

    explicit Category(std::string name);
    Category(std::string name, params&& p);
    bool operator==(const Category&) const = default;
};

struct IntConverter : node_base {
    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    std::vector<variable_link> pVariable;
    std::vector<named_constant<std::int64_t>> Constant;
    std::vector<named_expression> Expression;
    std::string FormulaTo;
    std::string FormulaFrom;
    // A plain link rather than a value_or_link: a converter works on another node and has no place
    // for a literal.
    link_elem pValue;
    std::string Unit;
    std::optional<int_representation> Representation;
    std::optional<slope> Slope;

    explicit IntConverter(std::string name);
    bool operator==(const IntConverter&) const = default;
};

struct Converter : node_base {
    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    std::vector<variable_link> pVariable;
    std::vector<named_constant<double>> Constant;
    std::vector<named_expression> Expression;
    std::string FormulaTo;
    std::string FormulaFrom;
    link_elem pValue;
    std::string Unit;
    std::optional<float_representation> Representation;
    std::optional<display_notation> DisplayNotation;
    std::optional<std::int64_t> DisplayPrecision;
    std::optional<slope> Slope;
    // Found on Converter only; IntConverter has no counterpart, so code shared by both kinds
    // cannot rely on it.
    std::optional<yes_no> IsLinear;

    explicit Converter(std::string name);
    bool operator==(const Converter&) const = default;
};

// Has a single Formula and no pValue, unlike the converters: its inputs come in through the three
// named lists, and there is no target node to write back to.
struct IntSwissKnife : node_base {
    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    std::vector<variable_link> pVariable;
    std::vector<named_constant<std::int64_t>> Constant;
    std::vector<named_expression> Expression;
    std::string Formula;
    std::string Unit;
    std::optional<int_representation> Representation;

    explicit IntSwissKnife(std::string name);
    bool operator==(const IntSwissKnife&) const = default;
};

struct SwissKnife : node_base {
    std::vector<link_elem> pInvalidator;
    std::optional<yes_no> Streamable;
    std::vector<variable_link> pVariable;
    // Compared exactly as doubles, so two records whose constants differ by rounding are unequal,
    // and one holding a NaN is unequal even to its own copy.
    std::vector<named_constant<double>> Constant;
    std::vector<named_expression> Expression;
    std::string Formula;
    std::string Unit;
    std::optional<float_representation> Representation;
    std::optional<display_notation> DisplayNotation;
    std::optional<std::int64_t> DisplayPrecision;

    explicit SwissKnife(std::string name);
    bool operator==(const SwissKnife&) const = default;
};

}  // namespace genicam_gen
