/*
 * Downloads a port's XML document on construction and uses it as the map for register access: a
 * feature's pValue leads to a register node, whose Address and Length shape the port call. Results
 * are a code with the error text. The handle is only stored, so the module has to stay open while
 * reads and writes go through the object.
 */
#include "ModulePort.h"

#include <algorithm>
#include <cstring>

namespace ModuleFeaturesTest {

namespace {

// Asks for the URL's size with a null buffer, fetches the URL, then reads the document at the
// address and length it states. An empty string stands for failure at any step, and the
// constructor turns it into loaded_ == false.
std::string read_document(const GenTL::Consumer::PortFunctions& port, PORT_HANDLE hPort)
{
    size_t size = 0;
    if (port.GetPortURL(hPort, nullptr, &size) != GC_ERR_SUCCESS)
        return {};
    std::string url(size, '\0');
    if (port.GetPortURL(hPort, url.data(), &size) != GC_ERR_SUCCESS)
        return {};
    const GenTL::Consumer::LocalUrl parsed = GenTL::Consumer::parse_local_url(url.substr(0, url.find('\0')));
    if (parsed.port_name.empty())
        return {};
    std::string text(parsed.length, '\0');
    size = text.size();
    if (port.ReadPort(hPort, parsed.address, text.data(), &size) != GC_ERR_SUCCESS)
        return {};
    return text;
}

// The search is depth first, so of several nodes with one Name the first in document order wins.
// No match gives a null node, whose children and attributes read as empty.
pugi::xml_node find_named(pugi::xml_node parent, const std::string& name)
{
    return parent.find_node([&](pugi::xml_node candidate) { return name == candidate.attribute("Name").value(); });
}

} // namespace

ModulePort::ModulePort(PortApi api, PORT_HANDLE hPort) : api_(std::move(api)), hPort_(hPort)
{
    text_ = read_document(api_.functions, hPort);
    loaded_ = !text_.empty() && document_.load_string(text_.c_str());
}

pugi::xml_node ModulePort::node(const std::string& name) const
{
    return find_named(document_.document_element(), name);
}

std::string ModulePort::register_of(const std::string& feature) const
{
    return node(feature).child_value("pValue");
}

uint64_t ModulePort::address_of(const std::string& register_name) const
{
    // Base 0 accepts 0x-prefixed hexadecimal as well as decimal. An unknown register gives an
    // empty text, on which stoull throws, so the read and write methods test has() first.
    return std::stoull(node(register_name).child_value("Address"), nullptr, 0);
}

uint64_t ModulePort::length_of(const std::string& register_name) const
{
    return node(register_name).child("Length").text().as_ullong();
}

ReadResult ModulePort::result_of(GC_ERROR code) const
{
    if (code == GC_ERR_SUCCESS)
        return {};
    // Fetched right after the failing call, before another call on this thread can replace the
    // text.
    return {code, api_.last_error_text()};
}

ReadResult ModulePort::read_text(const std::string& register_name, std::string& text) const
{
    if (!has(register_name))
        return {GC_ERR_INVALID_ADDRESS, "no register " + register_name};
    std::string buffer(length_of(register_name), '\0');
    size_t size = buffer.size();
    const uint64_t address = address_of(register_name);
    const ReadResult result = result_of(api_.functions.ReadPort(hPort_, address, buffer.data(), &size));
    // A register filled to its last byte has no NUL; find then gives npos and the whole buffer is
    // kept.
    text = buffer.substr(0, buffer.find('\0'));
    return result;
}

ReadResult ModulePort::read_integer(const std::string& register_name, int64_t& value) const
{
    if (!has(register_name))
        return {GC_ERR_INVALID_ADDRESS, "no register " + register_name};
    size_t size = length_of(register_name);
    uint64_t raw = 0; // registers are little-endian, of at most 8 bytes
    const ReadResult result = result_of(api_.functions.ReadPort(hPort_, address_of(register_name), &raw, &size));
    // Bytes beyond a short register stay zero, so nothing is sign-extended: a 4-byte 0xFFFFFFFF
    // reads as 4294967295.
    value = static_cast<int64_t>(raw);
    return result;
}

ReadResult ModulePort::write_integer(const std::string& register_name, int64_t value) const
{
    if (!has(register_name))
        return {GC_ERR_INVALID_ADDRESS, "no register " + register_name};
    size_t size = length_of(register_name);
    return result_of(api_.functions.WritePort(hPort_, address_of(register_name), &value, &size));
}

ReadResult ModulePort::execute(const std::string& command) const
{
    const pugi::xml_node feature = node(command);
    const int64_t value = feature.child("CommandValue").text().as_llong();
    return write_integer(register_of(command), value);
}

std::vector<std::string> document_failures(const PortApi& api, PORT_HANDLE hPort)
{
    GenTL::Testing::PortDocumentReport report = GenTL::Testing::check_port_document(api.functions, hPort);
    std::vector<std::string> failures = std::move(report.failures);
    // Without this, a document in which nothing was read could pass with an empty list.
    if (report.features_read == 0)
        failures.push_back("Aravis read no feature");
    std::erase_if(failures, [](const std::string& failure) { return failure.starts_with("Aravis: Event"); });
    return failures;
}

} // namespace ModuleFeaturesTest
