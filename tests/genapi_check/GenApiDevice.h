#pragma once
#include "PortDocumentCheck.h"
#include "aravis_port_device.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace GenTL::Testing {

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

    // Each answers the failure's text, or nothing on success.
    // `value` as text: an integer, a floating-point number, true or false, an enumeration entry's name.
    std::optional<std::string> set(const std::string& name, const std::string& value);
    std::optional<std::string> execute(const std::string& name);

    // The value as text (an enumeration gives its entry's name); nothing when the read fails, with `error` set
    // when it is given.
    std::optional<std::string> get(const std::string& name, std::string* error = nullptr);
    std::optional<int64_t> get_integer(const std::string& name, std::string* error = nullptr);
    std::optional<double> get_float(const std::string& name, std::string* error = nullptr);
    bool is_writable(const std::string& name);
    bool is_command(const std::string& name);

    const std::string& document() const { return document_; }

private:
    GenApiDevice(struct _ArvDevice* device, std::unique_ptr<QrvPortAccess> access, std::string document);

    struct _ArvDevice* device_;
    std::unique_ptr<QrvPortAccess> access_;
    std::string document_;
};

} // namespace GenTL::Testing
