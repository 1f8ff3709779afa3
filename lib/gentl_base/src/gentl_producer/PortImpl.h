#pragma once
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/PortInfo.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace GenTL::Producer {

// One entry of a port's URL list.
struct URLInfo {
    std::string url;
    int32_t schema_major = 1;
    int32_t schema_minor = 1;
    int32_t file_major = 1;
    int32_t file_minor = 0;
    int32_t file_subminor = 0;
    std::optional<int32_t> scheme; // URL_SCHEME_ID: 0 local, 1 HTTP, 2 file
    std::optional<std::array<std::byte, 20>> sha1;
    std::optional<uint64_t> register_address;
    std::optional<uint64_t> file_size;
    std::optional<std::string> file_name;

    // Schema 1.1, file 1.0.0, no optional part.
    static URLInfo from_url(std::string url);
};

// -1009 naming piSize, then pBuffer, when null: the exports test them before the handle, the
// port again for stacked entries.
Error check_access_arguments(const void* pBuffer, const size_t* piSize);

// Answers a port's identity and URL queries and runs stacked accesses as single ones. The URL
// list is made on first need by the derived port, exactly once even under concurrent first calls;
// afterwards it is only read.
class PortImpl : public IPort {
public:
    PortImpl(std::string id, PortInfo info);
    PortImpl(std::string id, PortInfo info, std::vector<std::string> urls);
    PortImpl(std::string id, PortInfo info, std::vector<URLInfo> urls);

    Error GetURL(char* sURL, size_t* piSize) override;
    Error GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error GetNumURLs(uint32_t* piNumURLs) override;
    Error GetURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                     size_t* piSize) override;
    Error ReadStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries) override;
    Error WriteStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries) override;

    // Reads the document of a URL entry that names its register address and size.
    Expected<std::vector<std::byte>> read_url_document(size_t index);

    const PortInfo& port_info() const { return info_; }
    const std::string& port_id() const { return id_; }

protected:
    // The URL texts; called until it yields a non-empty list.
    virtual Expected<std::vector<std::string>> url_list() = 0;
    // The URL list, made on the first call that needs it; empty while it cannot be made.
    Expected<std::span<const URLInfo>> ensure_url_list();
    // Replaces the list; only for a port that is not being queried concurrently.
    void set_url_list(const std::vector<std::string>& urls);

private:
    std::string id_;
    PortInfo info_;
    std::vector<URLInfo> urls_;
    // Set once `urls_` is complete; readers that see it read the list without a lock.
    std::atomic<bool> urls_ready_{false};
    std::mutex build_mutex_;
};

} // namespace GenTL::Producer
