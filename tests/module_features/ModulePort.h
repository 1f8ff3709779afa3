#pragma once
#include "PortDocumentCheck.h"

#include <GenTL/GenTL.h>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>

// One module's port, read as a consumer reads it: the document through the
// port's URL, each feature's register found by name in that document.
namespace ModuleFeaturesTest {

using namespace GenTL;

// The port exports, of the loaded producer or linked in, and the calling thread's last error text.
struct PortApi {
    GenTL::Consumer::PortFunctions functions;
    std::function<std::string()> last_error_text;
};

struct ReadResult {
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string message; // the last error when the read failed
};

class ModulePort {
public:
    ModulePort(PortApi api, PORT_HANDLE hPort);

    bool loaded() const { return loaded_; }
    const std::string& text() const { return text_; }
    // The first element of the document with this Name, any kind.
    pugi::xml_node node(const std::string& name) const;
    bool has(const std::string& name) const { return !node(name).empty(); }
    // The register a feature's pValue names.
    std::string register_of(const std::string& feature) const;
    uint64_t address_of(const std::string& register_name) const;
    uint64_t length_of(const std::string& register_name) const;

    // Reads of a register by name: the whole register.
    ReadResult read_text(const std::string& register_name, std::string& text) const;
    ReadResult read_integer(const std::string& register_name, int64_t& value) const;
    ReadResult write_integer(const std::string& register_name, int64_t value) const;
    // Writes the command's value to the register of a Command feature.
    ReadResult execute(const std::string& command) const;

    // Reads of a feature by name, through its pValue.
    ReadResult feature_text(const std::string& feature, std::string& text) const
    {
        return read_text(register_of(feature), text);
    }
    ReadResult feature_integer(const std::string& feature, int64_t& value) const
    {
        return read_integer(register_of(feature), value);
    }

private:
    ReadResult result_of(GC_ERROR code) const;

    PortApi api_;
    PORT_HANDLE hPort_;
    std::string text_;
    pugi::xml_document document_;
    bool loaded_ = false;
};

// The schema and Aravis check of the port's document, less the failures of nodes that by design
// have no register outside an event: those whose value comes through an event port.
std::vector<std::string> document_failures(const PortApi& api, PORT_HANDLE hPort);

} // namespace ModuleFeaturesTest
