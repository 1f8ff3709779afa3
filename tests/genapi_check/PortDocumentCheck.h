#pragma once
#include <gentl_consumer/PortDocument.h>

#include <cstdint>
#include <string>
#include <vector>

// Checks the GenApi document that a port serves, as a consumer would find and load it: one
// "local:" URL, the document read through GCReadPort at the URL's address, its FNV-1a hash and
// length equal to the URL's, valid against the GenApi 1.1 schema (xmllint), and every readable
// feature read by an independent GenApi implementation (Aravis).
namespace GenTL::Testing {

struct PortDocumentReport {
    std::string url;
    Consumer::LocalUrl parsed;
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
// xmllint's complaints about the text, or nothing when it validates against the schema.
std::vector<std::string> validate_against_schema(const std::string& document);

PortDocumentReport check_port_document(const Consumer::PortFunctions& functions, PORT_HANDLE hPort);

} // namespace GenTL::Testing
