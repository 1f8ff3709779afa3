/*
 * Sets, reads and executes a device's features by name, going straight to the registers that its
 * XML document describes. The constructor reads that document through the port and indexes its
 * nodes; each later call finds the feature's node, picks the handler for its element name, follows
 * pValue to one register and moves the bytes through the port. Whatever cannot be followed throws
 * a refusal deep inside, which the public calls turn into text. Features whose register depends on
 * other nodes are refused instead of approximated.
 */
#include "PortRegisters.h"

#include <genicam_gen/reference_text_parsers.h>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace GenTL::Testing {
namespace {

// What cannot be followed or reached; the public calls put the feature's name before it.
struct refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked noreturn so that callers may go on as if the checked condition held, and so that a lambda
// may end with it without returning a value.
[[noreturn]] void refuse(const std::string& why)
{
    throw refusal(why);
}

// The shortest text that reads back as the same number.
template <typename T>
std::string text_of(T value, int base = 10)
{
    // Enough for 64-bit integers in base 10 or 16, at most 20 characters with the sign, and for
    // the shortest form of a double, at most 24. Base 2 would need up to 64.
    std::array<char, 32> text{};
    const auto end = [&] {
        // The floating-point overload takes no base, so the two calls cannot share one expression.
        if constexpr (std::is_integral_v<T>)
            return std::to_chars(text.data(), text.data() + text.size(), value, base).ptr;
        else
            return std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    }();
    // to_chars writes no terminating zero, so the string is built from the two ends.
    return {text.data(), end};
}

// Built up in place: g++ 12 warns falsely of an overlapping copy in "'" + std::string(...).
std::string quoted(std::string_view text)
{
    std::string result = "'";
    result.append(text).append("'");
    return result;
}

int64_t integer_in(std::string_view text)
{
    const auto value = genicam_gen::parse_int64(text);
    if (!value)
        refuse(quoted(text) + " is not an integer");
    return *value;
}

// Where a feature's value lives, as its register node says.
struct Register {
    std::string name;
    // Views one of the literals in the arrays below, not the document's text, so it stays valid
    // however long the Register is kept.
    std::string_view kind; // IntReg, FloatReg or StringReg
    uint64_t address = 0;
    size_t length = 0;
    bool is_signed = false;
};

// The register kinds behind each kind of feature.
constexpr std::array<std::string_view, 1> integer_registers{"IntReg"};
// A Float may sit on an integer register; read_float and write_float then convert between the two.
constexpr std::array<std::string_view, 2> float_registers{"FloatReg", "IntReg"};
constexpr std::array<std::string_view, 1> string_registers{"StringReg"};

} // namespace

// The document's nodes by name, and the port their registers are read and written through.
struct PortRegisterMap {
    // Owns the storage that every node in the map points into, so it has to live as long as they
    // do.
    pugi::xml_document tree;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, pugi::xml_node, std::less<>> nodes;
    Consumer::PortFunctions functions{};
    PORT_HANDLE port = nullptr;

    // An unknown name gives an empty node, which tests false and has empty children and text, so
    // callers can chain lookups without a check between them.
    pugi::xml_node node(std::string_view name) const
    {
        const auto found = nodes.find(name);
        return found != nodes.end() ? found->second : pugi::xml_node{};
    }

    // An empty kind accepts any element; otherwise the element name must match exactly.
    pugi::xml_node feature(std::string_view name, std::string_view kind) const
    {
        const pugi::xml_node found = node(name);
        if (!found)
            refuse("the document has no node of that name");
        if (!kind.empty() && kind != found.name())
            refuse("a " + std::string(found.name()) + ", not a " + std::string(kind));
        return found;
    }

    // Follows the feature's pValue to its register and checks everything the transfers rely on, so
    // the code after it need not check again. Nothing is read from or written to the port here.
    template <std::size_t N>
    Register register_of(const pugi::xml_node& feature, const std::array<std::string_view, N>& kinds) const
    {
        const std::string target = feature.child_value("pValue");
        const pugi::xml_node reg = node(target);
        if (!reg)
            refuse("it has no pValue naming a node");
        const auto kind = std::ranges::find(kinds, std::string_view(reg.name()));
        if (kind == kinds.end())
            refuse("its pValue " + target + " is a " + reg.name() + ", which is not followed here");
        // These elements make the address or the length depend on something besides the plain
        // Address and Length values. Ignoring them would reach the wrong bytes, so the register is
        // refused.
        for (const char* computed : {"pAddress", "pIndex", "IntSwissKnife", "pLength"})
            if (reg.child(computed))
                refuse("its register " + target + " has a " + computed + ", which is not followed here");
        // Such a register's content comes from chunk or event data, so its address means nothing
        // on the device's own port.
        if (const pugi::xml_node port = node(reg.child_value("pPort")); port.child("ChunkID") || port.child("EventID"))
            refuse("its register " + target + " is fed by chunk or event data");
        // A register without this element is taken as little-endian.
        if (std::string_view(reg.child_value("Endianess")) == "BigEndian")
            refuse("its register " + target + " is big-endian, which is not followed here");

        Register r{target, *kind};
        // Several Address elements add up: 4096 and 32 give 4128. The sum is unsigned, so a
        // negative element wraps round and subtracts.
        for (const pugi::xml_node address : reg.children("Address"))
            r.address += static_cast<uint64_t>(integer_in(address.text().get()));
        // A missing or unreadable Length becomes 0, which the next check refuses.
        r.length = static_cast<size_t>(genicam_gen::parse_uint64(reg.child_value("Length")).value_or(0));
        r.is_signed = std::string_view(reg.child_value("Sign")) == "Signed";
        // Numbers must fit the eight-byte arrays of read_whole and write_whole, and a length of at
        // least 1 keeps the sign bit's shift in range. For a FloatReg the two limits together
        // leave 4 and 8 bytes. Strings may be longer than 8.
        if (r.length == 0 || (r.kind != "StringReg" && r.length > 8) || (r.kind == "FloatReg" && r.length % 4 != 0))
            refuse("its register " + target + " is " + std::to_string(r.length) + " bytes long");
        return r;
    }

    // The memory at bytes must hold r.length bytes, in either direction.
    void transfer(const Register& r, void* bytes, bool writing) const
    {
        // Passed in as the wanted size and changed by the call to the moved size, so a short
        // transfer is refused even when the status is success.
        size_t size = r.length;
        const GC_ERROR status = writing ? functions.WritePort(port, r.address, bytes, &size)
                                        : functions.ReadPort(port, r.address, bytes, &size);
        if (status != GC_ERR_SUCCESS || size != r.length)
            refuse(std::string(writing ? "GCWritePort" : "GCReadPort") + " of " + r.name + " (" +
                   std::to_string(r.length) + " bytes at 0x" + text_of(r.address, 16) + ") gave " +
                   std::to_string(status) + " after " + std::to_string(size) + " bytes");
    }

    // The register's content as a little-endian number.
    uint64_t read_whole(const Register& r) const
    {
        std::array<uint8_t, 8> bytes{};
        transfer(r, bytes.data(), false);
        uint64_t value = 0;
        // Bytes 34 12 (hex) give 0x1234. Shifting instead of copying makes the result independent
        // of the host's byte order.
        for (size_t i = 0; i < r.length; ++i)
            value |= uint64_t{bytes[i]} << (8 * i);
        return value;
    }

    void write_whole(const Register& r, uint64_t value) const
    {
        std::array<uint8_t, 8> bytes{};
        // Sends the low r.length bytes, lowest first: -2 in a two-byte register goes out as FE FF.
        for (size_t i = 0; i < r.length; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        transfer(r, bytes.data(), true);
    }

    // Sign-extended when the register is signed and shorter than the value.
    int64_t read_integer(const Register& r) const
    {
        const uint64_t value = read_whole(r);
        const unsigned bits = static_cast<unsigned>(r.length * 8);
        // A 64-bit value already carries its sign, and shifting by 64 would be undefined, so
        // full-width registers are left out.
        const bool negative = r.is_signed && bits < 64 && (value >> (bits - 1) & 1) != 0;
        // A signed one-byte register holding 0xFE has bit 7 set, so all bits from 8 upwards are
        // filled in and the result is -2. Unsigned, the same byte reads as 254.
        return static_cast<int64_t>(negative ? value | ~uint64_t{0} << bits : value);
    }

    void write_integer(const Register& r, int64_t value) const { write_whole(r, static_cast<uint64_t>(value)); }

    double read_float(const Register& r) const
    {
        if (r.kind != "FloatReg")
            return static_cast<double>(read_integer(r));
        const uint64_t bits = read_whole(r);
        // A four-byte value is widened to double, so its text shows the float's exact neighbour:
        // 0.1 stored as a float reads back as 0.10000000149011612.
        return r.length == 4 ? std::bit_cast<float>(static_cast<uint32_t>(bits)) : std::bit_cast<double>(bits);
    }

    // A Float over an integer register takes whole numbers alone.
    void write_float(const Register& r, double value) const
    {
        if (r.kind != "FloatReg") {
            // 2.0 is written as 2, while 2.5 is refused instead of being cut to 2.
            if (value != std::trunc(value))
                refuse("its register " + r.name + " holds whole numbers, not " + text_of(value));
            return write_integer(r, static_cast<int64_t>(value));
        }
        // A four-byte register gets the value rounded to float; 1.0 becomes 0x3F800000 and goes
        // out as 00 00 80 3F.
        write_whole(r, r.length == 4 ? std::bit_cast<uint32_t>(static_cast<float>(value)) : std::bit_cast<uint64_t>(value));
    }
};

namespace {

// A Boolean's register values for true and false.
std::pair<int64_t, int64_t> on_and_off(const pugi::xml_node& boolean)
{
    // The element's own number counts when it is present; otherwise true is 1 and false is 0.
    const auto value = [&](const char* element, int64_t otherwise) {
        return boolean.child(element) ? integer_in(boolean.child_value(element)) : otherwise;
    };
    return {value("OnValue", 1), value("OffValue", 0)};
}

// How each kind of feature is written and read, its value as text.
struct FeatureKind {
    std::string_view name;
    // Plain function pointers, so the lambdas below cannot capture and get everything they need as
    // arguments. Both functions report failure by throwing a refusal.
    void (*set)(const PortRegisterMap& d, const pugi::xml_node& feature, std::string_view value);
    std::string (*get)(const PortRegisterMap& d, const pugi::xml_node& feature);
};

// One entry per supported element name. Adding an entry is enough for set and get to handle
// another kind, since both choose through kind_of.
constexpr std::array feature_kinds{
    FeatureKind{
        "Integer",
        [](const PortRegisterMap& d, const pugi::xml_node& f, std::string_view value) {
            // The register and the number are both worked out before the write starts, so a
            // refusal of either leaves the device untouched.
            d.write_integer(d.register_of(f, integer_registers), integer_in(value));
        },
        [](const PortRegisterMap& d, const pugi::xml_node& f) {
            return std::to_string(d.read_integer(d.register_of(f, integer_registers)));
        }},
    FeatureKind{
        "Float",
        [](const PortRegisterMap& d, const pugi::xml_node& f, std::string_view value) {
            const auto number = genicam_gen::parse_double(value);
            if (!number)
                refuse(quoted(value) + " is not a number");
            d.write_float(d.register_of(f, float_registers), *number);
        },
        [](const PortRegisterMap& d, const pugi::xml_node& f) {
            return text_of(d.read_float(d.register_of(f, float_registers)));
        }},
    FeatureKind{
        "Boolean",
        [](const PortRegisterMap& d, const pugi::xml_node& f, std::string_view value) {
            // The two words are matched exactly, so "1" and "True" are refused.
            if (value != "true" && value != "false")
                refuse(quoted(value) + " is neither true nor false");
            const auto [on, off] = on_and_off(f);
            d.write_integer(d.register_of(f, integer_registers), value == "true" ? on : off);
        },
        [](const PortRegisterMap& d, const pugi::xml_node& f) -> std::string {
            const int64_t value = d.read_integer(d.register_of(f, integer_registers));
            const auto [on, off] = on_and_off(f);
            // With the default values 1 and 0, a register holding 2 is refused; it does not count
            // as true.
            if (value != on && value != off)
                refuse("its register holds " + std::to_string(value) + ", neither its on nor its off value");
            return value == on ? "true" : "false";
        }},
    FeatureKind{
        "Enumeration",
        [](const PortRegisterMap& d, const pugi::xml_node& f, std::string_view value) {
            // The attribute search needs a zero-terminated string, which a string_view does not
            // promise.
            const pugi::xml_node entry = f.find_child_by_attribute("EnumEntry", "Name", std::string(value).c_str());
            if (!entry)
                refuse("no entry named " + quoted(value));
            d.write_integer(d.register_of(f, integer_registers), integer_in(entry.child_value("Value")));
        },
        [](const PortRegisterMap& d, const pugi::xml_node& f) -> std::string {
            const int64_t value = d.read_integer(d.register_of(f, integer_registers));
            // When two entries share a value, the name of the earlier one in the document is
            // returned.
            for (const pugi::xml_node entry : f.children("EnumEntry"))
                if (integer_in(entry.child_value("Value")) == value)
                    return entry.attribute("Name").value();
            refuse("its register holds " + std::to_string(value) + ", the value of no entry");
        }},
    FeatureKind{
        "String",
        [](const PortRegisterMap& d, const pugi::xml_node& f, std::string_view value) {
            const Register r = d.register_of(f, string_registers);
            // A text exactly as long as the register is accepted and then goes out without a
            // terminating zero.
            if (value.size() > r.length)
                refuse(std::to_string(value.size()) + " bytes do not fit its " + std::to_string(r.length));
            // The whole register is written, padded with zeros, so no tail of a longer earlier
            // text remains: "ab" in four bytes goes out as 61 62 00 00.
            std::string bytes(r.length, '\0');
            std::memcpy(bytes.data(), value.data(), value.size());
            d.transfer(r, bytes.data(), true);
        },
        [](const PortRegisterMap& d, const pugi::xml_node& f) {
            const Register r = d.register_of(f, string_registers);
            std::string bytes(r.length, '\0');
            d.transfer(r, bytes.data(), false);
            // Without a zero, find gives npos and substr returns the full register.
            return bytes.substr(0, bytes.find('\0'));
        }},
};

// Refuses elements that have no entry in the table, a Command among them, which goes through
// execute instead. The reference points into the constant table and stays valid.
const FeatureKind& kind_of(const pugi::xml_node& feature)
{
    const auto kind = std::ranges::find(feature_kinds, std::string_view(feature.name()), &FeatureKind::name);
    if (kind == feature_kinds.end())
        refuse("a " + std::string(feature.name()) + ", which is not set or read here");
    return *kind;
}

std::string named(std::string_view feature, const refusal& refused)
{
    return std::string(feature) + ": " + refused.what();
}

} // namespace

// Failures here throw std::runtime_error to the caller instead of returning text, since without a
// document no feature could be found.
PortRegisters::PortRegisters(const Consumer::PortFunctions& functions, PORT_HANDLE port)
    : document_(std::make_unique<PortRegisterMap>())
{
    std::string error;
    const auto text = Consumer::read_port_document(functions, port, error);
    if (!text)
        throw std::runtime_error("the port's document: " + error);
    // load_buffer parses its own copy, so the text may go when the constructor ends.
    if (const auto parsed = document_->tree.load_buffer(text->data(), text->size()); !parsed)
        throw std::runtime_error(std::string("the port's document does not parse: ") + parsed.description());
    // Every node by its name; the entries of enumerations are reached through their enumeration.
    for (const pugi::xpath_node found : document_->tree.select_nodes("//*[@Name][not(self::EnumEntry)]"))
        document_->nodes.emplace(found.node().attribute("Name").value(), found.node());
    document_->functions = functions;
    // The handle is only borrowed: it must stay open while this object is used, and nothing here
    // closes it.
    document_->port = port;
}

// Defined here because the unique_ptr needs the complete PortRegisterMap to destroy it.
PortRegisters::~PortRegisters() = default;

// Returns nothing on success and the reason on a refusal. Only refusals are caught; other
// exceptions, such as a failed allocation, pass through.
std::optional<std::string> PortRegisters::set(std::string_view feature, std::string_view value)
{
    try {
        const pugi::xml_node node = document_->feature(feature, {});
        kind_of(node).set(*document_, node, value);
        return std::nullopt;
    } catch (const refusal& refused) {
        return named(feature, refused);
    }
}

std::optional<std::string> PortRegisters::execute(std::string_view command)
{
    try {
        const pugi::xml_node node = document_->feature(command, "Command");
        if (!node.child("CommandValue"))
            refuse("it gives no CommandValue");
        // Returns once the value has been written; it does not wait for the command to finish.
        document_->write_integer(document_->register_of(node, integer_registers),
                                 integer_in(node.child_value("CommandValue")));
        return std::nullopt;
    } catch (const refusal& refused) {
        return named(command, refused);
    }
}

std::optional<std::string> PortRegisters::get(std::string_view feature, std::string* error)
{
    try {
        const pugi::xml_node node = document_->feature(feature, {});
        return kind_of(node).get(*document_, node);
    } catch (const refusal& refused) {
        // The error text is optional, and it is left as it was when the read succeeds.
        if (error != nullptr)
            *error = named(feature, refused);
        return std::nullopt;
    }
}

std::vector<std::string> PortRegisters::entries(std::string_view enumeration) const
{
    std::vector<std::string> names;
    // Uses node() and not feature(), so an unknown name or another kind of node gives an empty
    // list instead of a refusal.
    const pugi::xml_node node = document_->node(enumeration);
    if (std::string_view(node.name()) == "Enumeration")
        for (const pugi::xml_node entry : node.children("EnumEntry"))
            names.emplace_back(entry.attribute("Name").value());
    return names;
}

} // namespace GenTL::Testing
