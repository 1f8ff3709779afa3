/*
 * Constructs the record of each node kind, passing the shared fields down to node_base or
 * register_base and setting the kind's own fields itself. A name-only constructor gives a record
 * to be filled in field by field, a params constructor takes over a prepared parameter record, and
 * the short forms cover common literal or linked values. Enumeration entries can also be added
 * afterwards through the two helper functions, the shorter of which derives the number and calls
 * the longer.
 */
#include <genicam_gen/node_kinds.h>

#include "take.h"

namespace genicam_gen {

using detail::take;

Port::Port(std::string name) : node_base(std::move(name)) {}
// Moving p into the base constructor only binds a reference. The base takes just the fields it
// knows, so the kind's own fields are still there to be taken afterwards; the other params
// constructors rely on the same order.
Port::Port(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)), pInvalidator(take(p.pInvalidator)), ChunkID(take(p.ChunkID)) {}

IntReg::IntReg(std::string name) : register_base(std::move(name)) {}
IntReg::IntReg(std::string name, params&& p) : register_base(std::move(name), std::move(p)), Sign(take(p.Sign)) {}
// No address is set here. Unless the caller adds Address, pAddress or pIndex later, the register
// is written at address 0.
IntReg::IntReg(std::string name, std::uint64_t length, link_elem port, access_mode mode)
    : register_base(std::move(name)) {
    // These members belong to register_base, so they cannot appear in this constructor's
    // initializer list and are assigned in the body.
    Length.set_value(length);
    AccessMode = mode;
    pPort = std::move(port);
}

FloatReg::FloatReg(std::string name) : register_base(std::move(name)) {}
FloatReg::FloatReg(std::string name, params&& p) : register_base(std::move(name), std::move(p)) {}

StringReg::StringReg(std::string name) : register_base(std::move(name)) {}
StringReg::StringReg(std::string name, params&& p) : register_base(std::move(name), std::move(p)) {}

// Takes no parameter record here; the register fields are set on the finished object.
MaskedIntReg::MaskedIntReg(std::string name) : register_base(std::move(name)) {}

Register::Register(std::string name) : register_base(std::move(name)) {}
Register::Register(std::string name, params&& p) : register_base(std::move(name), std::move(p)) {}

Boolean::Boolean(std::string name) : node_base(std::move(name)) {}
Boolean::Boolean(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      pInvalidator(take(p.pInvalidator)),
      Streamable(take(p.Streamable)),
      Value(take(p.Value)),
      pSelected(take(p.pSelected)) {}
Boolean::Boolean(std::string name, bool value) : node_base(std::move(name)), Value(value) {}

String::String(std::string name) : node_base(std::move(name)) {}
String::String(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      pInvalidator(take(p.pInvalidator)),
      Streamable(take(p.Streamable)),
      Value(take(p.Value)) {}
// Text has no implicit conversion to value_or_link, because a literal and a link would look the
// same. Going through of_value marks the string as a literal; a link to another node has to be set
// with set_link.
String::String(std::string name, std::string value)
    : node_base(std::move(name)), Value(value_or_link<std::string>::of_value(std::move(value))) {}

// Unlike the other name-only constructors, this one also passes starting values: 0 for Value and 1
// for CommandValue.
Command::Command(std::string name) : node_base(std::move(name)), Value(0), CommandValue(1) {}

Integer::Integer(std::string name) : node_base(std::move(name)) {}
Integer::Integer(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      pInvalidator(take(p.pInvalidator)),
      Streamable(take(p.Streamable)),
      Value(take(p.Value)),
      Min(take(p.Min)),
      Max(take(p.Max)),
      Inc(take(p.Inc)),
      Unit(take(p.Unit)),
      Representation(take(p.Representation)),
      pSelected(take(p.pSelected)) {}
// A plain number converts to a literal, so a value of 640 is stored with kind value, whereas a
// link must be built with of_link.
Integer::Integer(std::string name, value_or_link<std::int64_t> value)
    : node_base(std::move(name)), Value(std::move(value)) {}
// Each of the four arguments is independent, so a literal Min can stand beside a linked Max. A
// default-constructed argument leaves its field unset. Nothing here compares the bounds with the
// value or with each other.
Integer::Integer(std::string name, value_or_link<std::int64_t> value, value_or_link<std::int64_t> min,
                 value_or_link<std::int64_t> max, value_or_link<std::int64_t> inc)
    : node_base(std::move(name)), Value(std::move(value)), Min(std::move(min)), Max(std::move(max)), Inc(std::move(inc)) {}

Float::Float(std::string name) : node_base(std::move(name)) {}
Float::Float(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      pInvalidator(take(p.pInvalidator)),
      Streamable(take(p.Streamable)),
      Value(take(p.Value)),
      Min(take(p.Min)),
      Max(take(p.Max)),
      Inc(take(p.Inc)),
      Unit(take(p.Unit)),
      Representation(take(p.Representation)),
      DisplayNotation(take(p.DisplayNotation)),
      DisplayPrecision(take(p.DisplayPrecision)) {}
Float::Float(std::string name, value_or_link<double> value) : node_base(std::move(name)), Value(std::move(value)) {}
Float::Float(std::string name, value_or_link<double> value, value_or_link<double> min, value_or_link<double> max)
    : node_base(std::move(name)), Value(std::move(value)), Min(std::move(min)), Max(std::move(max)) {}
// Differs from the overload above only in also setting Inc, which otherwise keeps its default.
Float::Float(std::string name, value_or_link<double> value, value_or_link<double> min, value_or_link<double> max,
             value_or_link<double> inc)
    : node_base(std::move(name)), Value(std::move(value)), Min(std::move(min)), Max(std::move(max)), Inc(std::move(inc)) {}

EnumEntry::EnumEntry(std::string name) : node_base(std::move(name)) {}
EnumEntry::EnumEntry(std::string name, std::string display_name, std::int64_t value)
    : node_base(std::move(name)), Value(value) {
    // DisplayName is a node_base member, so it is assigned once the base has been built from the
    // name.
    DisplayName = std::move(display_name);
}

Enumeration::Enumeration(std::string name) : node_base(std::move(name)) {}
Enumeration::Enumeration(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      pInvalidator(take(p.pInvalidator)),
      Streamable(take(p.Streamable)),
      entries(take(p.entries)),
      Value(take(p.Value)),
      pSelected(take(p.pSelected)) {}
Enumeration::Enumeration(std::string name, value_or_link<std::int64_t> value)
    : node_base(std::move(name)), Value(std::move(value)) {}

// The result refers to the element inside the enumeration, so further fields can be set on it
// directly. It is not a copy and must not outlive the enumeration.
EnumEntry& add_enum_entry(Enumeration& enumeration, std::string name, std::string display_name, std::int64_t value) {
    return enumeration.entries.emplace_back(std::move(name), std::move(display_name), value);
}

EnumEntry& add_enum_entry(Enumeration& enumeration, std::string name, std::string display_name) {
    // The number is the count of entries before the addition: the first entry gets 0, the third
    // gets 2. Explicit numbers are not considered, so after a single entry with value 1 the next
    // one also gets 1.
    const auto value = static_cast<std::int64_t>(enumeration.entries.size());
    return add_enum_entry(enumeration, std::move(name), std::move(display_name), value);
}

Category::Category(std::string name) : node_base(std::move(name)) {}
Category::Category(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)), pInvalidator(take(p.pInvalidator)), pFeature(take(p.pFeature)) {}

// The converter and formula kinds are built from the name alone; everything else is filled in on
// the record afterwards.
IntConverter::IntConverter(std::string name) : node_base(std::move(name)) {}
Converter::Converter(std::string name) : node_base(std::move(name)) {}
IntSwissKnife::IntSwissKnife(std::string name) : node_base(std::move(name)) {}
SwissKnife::SwissKnife(std::string name) : node_base(std::move(name)) {}

}  // namespace genicam_gen
