#pragma once
#include <gentl_consumer/PortDocument.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GenTL::Testing {

struct PortRegisterMap;

// A port's features set and read through their registers, found by name in the port's GenApi document, for tests
// where no GenApi library is at hand (a Windows build has no Aravis). A feature's pValue leads to its little-endian
// register (IntReg, FloatReg or StringReg); an enumeration entry is written as its Value, a command as its
// CommandValue. Limits, locks and access modes are not checked. What it does not follow is refused, naming the
// feature: a value computed by a formula (SwissKnife, Converter), a pValue naming another feature, a MaskedIntReg,
// a big-endian register, a register whose address or length another node gives (pAddress, pIndex, pLength), a
// register fed by event or chunk data.
class PortRegisters {
public:
    // Reads the port's document through its local URL; throws std::runtime_error saying why when it cannot.
    PortRegisters(const Consumer::PortFunctions& functions, PORT_HANDLE port);
    ~PortRegisters();
    PortRegisters(const PortRegisters&) = delete;
    PortRegisters& operator=(const PortRegisters&) = delete;

    // Each answers the failure's text, which names the feature, or nothing on success.
    // `value` as text: an integer (decimal, or hexadecimal after 0x), a floating-point number, true or false, an
    // enumeration entry's name, or the string itself.
    std::optional<std::string> set(std::string_view feature, std::string_view value);
    std::optional<std::string> execute(std::string_view command);
    // The value as text, as `set` takes it; nothing when the read fails, with `error` set when it is given.
    std::optional<std::string> get(std::string_view feature, std::string* error = nullptr);
    // An enumeration's entries by name, in the document's order; empty for another kind or name.
    std::vector<std::string> entries(std::string_view enumeration) const;

private:
    std::unique_ptr<PortRegisterMap> document_;
};

} // namespace GenTL::Testing
