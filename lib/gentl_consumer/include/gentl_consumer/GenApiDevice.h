#pragma once
#include <gentl_consumer/PortDocument.h>
#include <gentl_consumer/aravis_port_device.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GenTL::Consumer {

// What a walk over every node of a node map found.
struct NodeMapWalk {
    int features_read = 0;
    int registers_measured = 0;
    std::map<std::string, std::string> values; // feature name -> value as text
    std::vector<std::string> failures;
};

// A port's GenApi document evaluated by Aravis over GCReadPort and GCWritePort: features are reached by name,
// with the limits, access modes and invalidators that the document declares, as any GenApi consumer reaches them.
class GenApiDevice {
public:
    // Reads the port's local URL and the document it names; null with `error` set when either fails or
    // Aravis cannot load the document.
    static std::unique_ptr<GenApiDevice> open(const PortFunctions& functions, PORT_HANDLE hPort, std::string& error);
    ~GenApiDevice();
    GenApiDevice(const GenApiDevice&) = delete;
    GenApiDevice& operator=(const GenApiDevice&) = delete;

    // Each answers the failure's text, or nothing on success. A name that is no feature, or no feature of the
    // kind, is refused in GenApi's words: "no feature named X", "X is a Category, not a value", "X is an Integer,
    // not a command".
    // `value` as text: an integer, a floating-point number, true or false, an enumeration entry's name.
    std::optional<std::string> set(const std::string& name, const std::string& value);
    std::optional<std::string> execute(const std::string& name);

    // The feature's kind in GenApi's words: "Integer", "Float", "Boolean", "Enumeration", "String", "Command",
    // "Register", "Category" or "Port"; nothing when the document has no feature of that name.
    std::optional<std::string> kind(const std::string& name);
    // An enumeration's available entries, by name in the document's order; empty for another kind.
    std::vector<std::string> entries(const std::string& name);
    template <typename T>
    struct limits {
        T minimum;
        T maximum;
    };
    // An Integer's or a Float's limits as they stand; nothing for another kind or when a limit cannot be read.
    std::optional<limits<int64_t>> integer_limits(const std::string& name);
    std::optional<limits<double>> float_limits(const std::string& name);

    // The value as text (an enumeration gives its entry's name); nothing when the read fails, with `error` set
    // when it is given.
    std::optional<std::string> get(const std::string& name, std::string* error = nullptr);
    std::optional<int64_t> get_integer(const std::string& name, std::string* error = nullptr);
    std::optional<double> get_float(const std::string& name, std::string* error = nullptr);
    bool is_writable(const std::string& name);

    // Every node as a browser walks it, through this device's cache: every Register's length, every
    // readable feature's value; nodes fed by event or chunk data are only measured.
    NodeMapWalk walk();
    // Moves every writable selector to its last value; the failures, one per line, or nothing.
    std::optional<std::string> move_selectors();

    const std::string& document() const { return document_; }
    // The evaluator itself, for what the calls above do not ask (limits, units, access modes).
    struct _ArvDevice* aravis_device() const { return device_; }

private:
    GenApiDevice(struct _ArvDevice* device, std::unique_ptr<QrvPortAccess> access, std::string document);

    struct _ArvDevice* device_;
    std::unique_ptr<QrvPortAccess> access_;
    std::string document_;
};

} // namespace GenTL::Consumer
