#pragma once
#include <GenTL/GenTL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A port's GenApi document as a consumer finds it: the port's "local:" URL, which names where the port serves
// the document.
namespace GenTL::Consumer {

// The port exports of a loaded producer, or of one linked in.
struct PortFunctions {
    PGCGetNumPortURLs GetNumPortURLs;
    PGCGetPortURL GetPortURL;
    PGCReadPort ReadPort;
    PGCWritePort WritePort;
};

struct LocalUrl {
    std::string port_name;
    uint64_t hash = 0;
    uint64_t address = 0;
    uint64_t length = 0;
};

// Empty port name when the text is not a local URL of the expected form.
LocalUrl parse_local_url(const std::string& url);

// The port's single URL through GCGetPortURL; failures are appended to `failures`.
std::string read_port_url(const PortFunctions& functions, PORT_HANDLE hPort, std::vector<std::string>& failures);

// The document the port's local URL names, read through GCReadPort; none, with `error` saying why, when the port
// has no such URL or the read fails.
std::optional<std::string> read_port_document(const PortFunctions& functions, PORT_HANDLE hPort, std::string& error);

// The nodes whose value comes from an event or chunk port (a Port with an EventID or a ChunkID),
// through pPort and pValue links: their registers hold data only once an event or a buffer has
// delivered it.
std::vector<std::string> event_fed_nodes(const std::string& document);

// The features the document's categories list (their pFeature links), each once, in the document's order: the
// features a user browses, without the registers and helper nodes behind them.
std::vector<std::string> category_features(const std::string& document);

} // namespace GenTL::Consumer
