/*
 * Runs a port's GenApi document through a chain of checks and gathers what goes wrong as text in
 * one report. The URL gives the address, length and hash; the document read with them is hashed,
 * handed to xmllint through a temporary file, and then loaded by Aravis, which reads features over
 * the same port. Later steps use what earlier ones stored in the report, so the order matters. An
 * unusable URL or a failed read ends the chain, while other failures are noted and the checks go
 * on.
 */
#include "PortDocumentCheck.h"

#include <gentl_consumer/aravis_port_device.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace GenTL::Testing {

uint64_t fnv1a_64_of(const std::string& bytes)
{
    // The hash of empty input is this starting value. The multiplication below wraps modulo 2^64,
    // which the algorithm relies on.
    uint64_t hash = 0xcbf29ce484222325ULL;
    // Bytes must be unsigned: a signed 0xFF would widen to all ones and flip the upper 56 bits of
    // the hash too.
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::vector<std::string> validate_against_schema(const std::string& document)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qrv_genapi_XXXXXX.xml").string();
    char* const path = pattern.data();
    // The 4 is the length of ".xml", which mkstemps leaves alone while it replaces the six X
    // before it in place. The descriptor only reserves the name; the text is written through a
    // stream opened on the same path.
    const int fd = mkstemps(path, 4);
    if (fd < 0)
        return {"cannot create a temporary file"};
    std::ofstream(path, std::ios::binary) << document;
    close(fd);
    const std::string log = std::string(path) + ".log";
    const std::string command = std::string(QRV_XMLLINT) + " --noout --schema " + QRV_GENAPI_SCHEMA + " " + path +
                                " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::vector<std::string> failures;
    // Any nonzero status counts as a failure, so a silent one still has to yield an entry: an
    // empty result means the document is valid.
    if (status != 0) {
        std::ifstream output(log);
        for (std::string line; std::getline(output, line);)
            failures.push_back("xmllint: " + line);
        if (failures.empty())
            failures.push_back("xmllint failed without output");
    }
    std::remove(log.c_str());
    std::remove(path);
    return failures;
}

namespace {

void read_features(const Consumer::PortFunctions& functions, PORT_HANDLE hPort, PortDocumentReport& report)
{
    const QrvPortAccess access{functions.ReadPort, functions.WritePort, hPort};
    report.event_fed = Consumer::event_fed_nodes(report.document);
    std::vector<const char*> skip;
    // These pointers refer to the strings in report.event_fed, which must stay unchanged until the
    // Aravis call returns.
    for (const std::string& name : report.event_fed)
        skip.push_back(name.c_str());
    QrvFeatureReadReport features{};
    if (qrv_read_all_features(&access, report.document.data(), report.document.size(), skip.data(), skip.size(),
                              &features) != 0) {
        report.failures.push_back("Aravis could not load the document");
        return;
    }
    report.features_read = features.features_read;
    report.registers_measured = features.registers_measured;
    // The failures arrive as one text with a line for each, possibly null. They are copied into
    // the report before qrv_free_report releases the original.
    std::istringstream lines(features.failures != nullptr ? features.failures : "");
    for (std::string line; std::getline(lines, line);)
        report.failures.push_back("Aravis: " + line);
    qrv_free_report(&features);
}

} // namespace

PortDocumentReport check_port_document(const Consumer::PortFunctions& functions, PORT_HANDLE hPort)
{
    PortDocumentReport report;
    uint32_t count = 0;
    // A wrong count is recorded but does not stop the check, since the URL may still be readable.
    if (GC_ERROR status = functions.GetNumPortURLs(hPort, &count); status != GC_ERR_SUCCESS || count != 1)
        report.failures.push_back("expected one URL, status " + std::to_string(status) + ", count " +
                                  std::to_string(count));
    report.url = Consumer::read_port_url(functions, hPort, report.failures);
    report.parsed = Consumer::parse_local_url(report.url);
    if (report.parsed.port_name.empty()) {
        report.failures.push_back("not a local URL: " + report.url);
        return report;
    }
    report.document.assign(report.parsed.length, '\0');
    size_t size = report.parsed.length;
    // `size` goes in as the buffer's capacity and comes back as the bytes read, so a short read
    // fails even when the status is success.
    if (GC_ERROR status = functions.ReadPort(hPort, report.parsed.address, report.document.data(), &size);
        status != GC_ERR_SUCCESS || size != report.parsed.length) {
        report.failures.push_back("GCReadPort of the document failed: " + std::to_string(status));
        return report;
    }
    if (fnv1a_64_of(report.document) != report.parsed.hash)
        report.failures.push_back("the document's hash differs from the URL's");
    for (std::string& failure : validate_against_schema(report.document))
        report.failures.push_back(std::move(failure));
    read_features(functions, hPort, report);
    return report;
}

} // namespace GenTL::Testing
