#pragma once
#include <GenTL/GenTL.h>

#include <cstdint>
#include <string>
#include <vector>

// Checks the GenApi document that a port serves, as a consumer would find and load it: one
// "local:" URL, the document read through GCReadPort at the URL's address, its FNV-1a hash and
// length equal to the URL's, valid against the GenApi 1.1 schema (xmllint), and every readable
// feature read by an independent GenApi implementation (Aravis).
namespace GenTL::Testing {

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

struct PortDocumentReport {
    std::string url;
    LocalUrl parsed;
    std::string document;
    int features_read = 0;
    int registers_measured = 0;
    // Nodes fed by event or chunk data only, which a consumer does not poll.
    std::vector<std::string> event_fed;
    // Empty when every check passed.
    std::vector<std::string> failures;
};

// FNV-1a, 64 bits, written here again so the check does not trust the producer's own.
uint64_t fnv1a_64_of(const std::string& bytes);
// Empty port name when the text is not a local URL of the expected form.
LocalUrl parse_local_url(const std::string& url);
// The nodes whose value comes from an event or chunk port (a Port with an EventID or a ChunkID),
// through pPort and pValue links: their registers hold data only once an event or a buffer has
// delivered it.
std::vector<std::string> event_fed_nodes(const std::string& document);
// xmllint's complaints about the text, or nothing when it validates against the schema.
std::vector<std::string> validate_against_schema(const std::string& document);

// The port's single URL through GCGetPortURL; failures are appended to `failures`.
std::string read_port_url(const PortFunctions& functions, PORT_HANDLE hPort, std::vector<std::string>& failures);

PortDocumentReport check_port_document(const PortFunctions& functions, PORT_HANDLE hPort);

} // namespace GenTL::Testing
