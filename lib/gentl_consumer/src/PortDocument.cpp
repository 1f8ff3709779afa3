/*
 * Fetches a port's GenApi document and picks node names out of such a text. Fetching goes from the
 * port's URL to its parsed address and length, then to one ReadPort call. The two XML functions
 * work on the text alone, parse it anew on each call and answer an empty list when it does not
 * parse.
 */
#include <gentl_consumer/PortDocument.h>

#include <pugixml.hpp>

#include <algorithm>
#include <regex>

namespace GenTL::Consumer {

LocalUrl parse_local_url(const std::string& url)
{
    // The hash has no underscore, so the name runs to the last one:
    // local:Dev_Port_0A.xml;1000;2F0?SchemaVersion=1.1.0 gives Dev_Port, hash 10, address 4096 and
    // length 752. Lower-case hex digits do not match.
    static const std::regex form(R"(^local:([A-Za-z_][A-Za-z0-9_]*)_([0-9A-F]+)\.xml;([0-9A-F]+);([0-9A-F]+)\?SchemaVersion=1\.1\.0$)");
    std::smatch match;
    if (!std::regex_match(url, match, form))
        return {};
    const auto hex = [](const std::string& text) { return std::stoull(text, nullptr, 16); };
    return {match[1], hex(match[2]), hex(match[3]), hex(match[4])};
}

std::string read_port_url(const PortFunctions& functions, PORT_HANDLE hPort, std::vector<std::string>& failures)
{
    size_t size = 0;
    if (GC_ERROR status = functions.GetPortURL(hPort, nullptr, &size); status != GC_ERR_SUCCESS) {
        failures.push_back("GCGetPortURL size query failed: " + std::to_string(status));
        return {};
    }
    // The filler is not zero, so a zero byte found by the cut below was written by the call.
    std::string text(size, '\x7f');
    if (GC_ERROR status = functions.GetPortURL(hPort, text.data(), &size); status != GC_ERR_SUCCESS) {
        failures.push_back("GCGetPortURL failed: " + std::to_string(status));
        return {};
    }
    return text.substr(0, text.find('\0'));
}

std::vector<std::string> event_fed_nodes(const std::string& document)
{
    pugi::xml_document tree;
    if (!tree.load_buffer(document.data(), document.size()))
        return {};
    const pugi::xml_node root = tree.child("RegisterDescription");
    std::vector<std::string> fed;
    for (const pugi::xml_node port : root.children("Port"))
        if (port.child("EventID") || port.child("ChunkID"))
            fed.push_back(port.attribute("Name").value());
    const auto links_to_fed = [&](const pugi::xml_node node) {
        for (const char* link : {"pPort", "pValue"})
            if (const pugi::xml_node target = node.child(link);
                target && std::find(fed.begin(), fed.end(), target.text().get()) != fed.end())
                return true;
        return false;
    };
    // A node may link to one declared later, so passes repeat until one adds nothing. With A
    // linking to B and B to an event port, declared in that order, the first pass adds B, the
    // second adds A and the third ends the loop.
    for (bool grown = true; grown;) {
        grown = false;
        for (const pugi::xml_node node : root.children()) {
            const std::string name = node.attribute("Name").value();
            if (std::find(fed.begin(), fed.end(), name) == fed.end() && links_to_fed(node)) {
                fed.push_back(name);
                grown = true;
            }
        }
    }
    return fed;
}

std::optional<std::string> read_port_document(const PortFunctions& functions, PORT_HANDLE hPort, std::string& error)
{
    std::vector<std::string> failures;
    const LocalUrl url = parse_local_url(read_port_url(functions, hPort, failures));
    // With no failure recorded, the URL was read but did not parse, hence the separate message.
    if (url.port_name.empty()) {
        error = failures.empty() ? "the port has no local URL" : failures.front();
        return std::nullopt;
    }
    std::string document(url.length, '\0');
    size_t size = url.length;
    if (GC_ERROR status = functions.ReadPort(hPort, url.address, document.data(), &size); status != GC_ERR_SUCCESS) {
        error = "GCReadPort of the document failed: " + std::to_string(status);
        return std::nullopt;
    }
    return document;
}

std::vector<std::string> category_features(const std::string& document)
{
    pugi::xml_document tree;
    if (!tree.load_buffer(document.data(), document.size()))
        return {};
    std::vector<std::string> features;
    for (const pugi::xpath_node link : tree.select_nodes("//Category/pFeature")) {
        const std::string name = link.node().text().get();
        // A feature listed in two categories keeps its first place.
        if (std::find(features.begin(), features.end(), name) == features.end())
            features.push_back(name);
    }
    return features;
}

} // namespace GenTL::Consumer
