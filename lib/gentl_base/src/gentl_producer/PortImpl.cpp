/*
 * Answers a port's identity and URL queries from stored data, and builds stacked access and
 * document reading on top of Read and Write. The URL list is given at construction, replaced by
 * set_url_list, or built on the first query through url_list(). The flag urls_ready_ publishes the
 * list to readers that take no lock, while build_mutex_ serialises those that change it. The
 * queries go through ensure_url_list and so may trigger the build; read_url_document does not.
 */
#include "gentl_producer/PortImpl.h"

#include "gentl_producer/InfoWriters.h"

namespace GenTL::Producer {

namespace {

// Answers of the optional parts: -1014 for a file or HTTP URL, -1003 when the entry lacks the part.
constexpr int32_t url_scheme_http = 1;
constexpr int32_t url_scheme_file = 2;

// An entry without a scheme does not count as remote.
bool names_remote_document(const URLInfo& entry)
{
    return entry.scheme && (*entry.scheme == url_scheme_http || *entry.scheme == url_scheme_file);
}

// The scheme is tested before the value: a file entry with a known size of 500 still answers
// GC_ERR_NOT_AVAILABLE, not 500.
Error answer_optional_uint64(const URLInfo& entry, const std::optional<uint64_t>& value, INFO_DATATYPE* piType,
                             void* pBuffer, size_t* piSize)
{
    if (names_remote_document(entry))
        return Error(GC_ERR_NOT_AVAILABLE);
    if (!value)
        return Error(GC_ERR_NOT_IMPLEMENTED);
    return write_info_uint64(piType, pBuffer, piSize, *value);
}

// Keeps the order, so an index into the URL texts is also the index GetURLInfo takes.
std::vector<URLInfo> entries_of(const std::vector<std::string>& urls)
{
    std::vector<URLInfo> entries;
    entries.reserve(urls.size());
    for (const std::string& url : urls)
        entries.push_back(URLInfo::from_url(url));
    return entries;
}

} // namespace

// A null buffer is refused even when *piSize is 0, so register access has no size query by null
// pointer.
Error check_access_arguments(const void* pBuffer, const size_t* piSize)
{
    if (piSize == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piSize == nullptr");
    if (pBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "pBuffer == nullptr");
    return {};
}

// Sets the text alone; nothing is parsed out of the URL, and the other parts keep their defaults.
URLInfo URLInfo::from_url(std::string url)
{
    URLInfo entry;
    entry.url = std::move(url);
    return entry;
}

PortImpl::PortImpl(std::string id, PortInfo info) : id_(std::move(id)), info_(std::move(info)) {}

PortImpl::PortImpl(std::string id, PortInfo info, std::vector<std::string> urls)
    : PortImpl(std::move(id), std::move(info), entries_of(urls))
{
}

// The flag is computed from the member urls_, because the parameter is already moved from; urls_
// must therefore stay declared before urls_ready_. An empty list counts as not ready, which leaves
// it to be built on the first query.
PortImpl::PortImpl(std::string id, PortInfo info, std::vector<URLInfo> urls)
    : id_(std::move(id)), info_(std::move(info)), urls_(std::move(urls)), urls_ready_(!urls_.empty())
{
}

Expected<std::span<const URLInfo>> PortImpl::ensure_url_list()
{
    // Pairs with the release stores: a thread that reads true here also sees the finished urls_.
    if (urls_ready_.load(std::memory_order_acquire))
        return std::span<const URLInfo>(urls_);
    std::lock_guard lock(build_mutex_);
    // Tested again because another thread may have built the list while this one waited for the
    // mutex, which also makes a relaxed load enough.
    if (!urls_ready_.load(std::memory_order_relaxed)) {
        Expected<std::vector<std::string>> made = url_list();
        if (!made)
            return made.error();
        // Neither an error nor an empty answer is remembered, so the next query asks url_list()
        // again.
        if (made->empty())
            return std::span<const URLInfo>();
        urls_ = entries_of(*made);
        // Must follow the assignment of urls_, or a reader without the lock could see a half-built
        // list.
        urls_ready_.store(true, std::memory_order_release);
    }
    return std::span<const URLInfo>(urls_);
}

void PortImpl::set_url_list(const std::vector<std::string>& urls)
{
    std::lock_guard lock(build_mutex_);
    urls_ = entries_of(urls);
    // Setting an empty list clears the flag, so the next query builds the list through url_list().
    urls_ready_.store(!urls_.empty(), std::memory_order_release);
}

Error PortImpl::GetURL(char* sURL, size_t* piSize)
{
    auto urls = ensure_url_list();
    if (!urls)
        return urls.error();
    // Each URL ends with a null and one more null closes the list: "ab" and "c" become a, b, 0, c,
    // 0, 0, six bytes. An empty list gives a single null.
    std::string text;
    for (const URLInfo& entry : *urls) {
        text += entry.url;
        text.push_back('\0');
    }
    text.push_back('\0');
    return write_string_value(sURL, piSize, text);
}

Error PortImpl::GetNumURLs(uint32_t* piNumURLs)
{
    // The list comes before the argument test, so a failed build is reported even when piNumURLs
    // is null.
    auto urls = ensure_url_list();
    if (!urls)
        return urls.error();
    if (piNumURLs == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumURLs == nullptr");
    *piNumURLs = static_cast<uint32_t>(urls->size());
    return {};
}

Error PortImpl::GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case PORT_INFO_ID:
        return write_info_string(piType, pBuffer, piSize, id_);
    case PORT_INFO_VENDOR:
        return write_info_string(piType, pBuffer, piSize, info_.vendor);
    case PORT_INFO_MODEL:
        return write_info_string(piType, pBuffer, piSize, info_.model);
    case PORT_INFO_TLTYPE:
        return write_info_string(piType, pBuffer, piSize, info_.tl_type);
    case PORT_INFO_MODULE:
        return write_info_string(piType, pBuffer, piSize, module_type_name(info_.module));
    // Fixed answers that do not depend on the port's state: little-endian, readable and writable.
    case PORT_INFO_LITTLE_ENDIAN:
    case PORT_INFO_ACCESS_READ:
    case PORT_INFO_ACCESS_WRITE:
        return write_info_bool8(piType, pBuffer, piSize, true);
    case PORT_INFO_BIG_ENDIAN:
    case PORT_INFO_ACCESS_NA:
    case PORT_INFO_ACCESS_NI:
        return write_info_bool8(piType, pBuffer, piSize, false);
    case PORT_INFO_VERSION:
        return write_info_string(piType, pBuffer, piSize, info_.version);
    case PORT_INFO_PORTNAME:
        return write_info_string(piType, pBuffer, piSize, info_.port_name);
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

Error PortImpl::GetURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                           size_t* piSize)
{
    auto urls = ensure_url_list();
    if (!urls)
        return urls.error();
    // Tested before the command, so a bad index wins over an unknown command; with an empty list
    // every index is invalid.
    if (iURLIndex >= urls->size())
        return Error(GC_ERR_INVALID_INDEX, "Invalid index");
    const URLInfo& entry = (*urls)[iURLIndex];
    switch (iInfoCmd) {
    case URL_INFO_URL:
        return write_info_string(piType, pBuffer, piSize, entry.url);
    case URL_INFO_SCHEMA_VER_MAJOR:
        return write_info_int32(piType, pBuffer, piSize, entry.schema_major);
    case URL_INFO_SCHEMA_VER_MINOR:
        return write_info_int32(piType, pBuffer, piSize, entry.schema_minor);
    case URL_INFO_FILE_VER_MAJOR:
        return write_info_int32(piType, pBuffer, piSize, entry.file_major);
    case URL_INFO_FILE_VER_MINOR:
        return write_info_int32(piType, pBuffer, piSize, entry.file_minor);
    case URL_INFO_FILE_VER_SUBMINOR:
        return write_info_int32(piType, pBuffer, piSize, entry.file_subminor);
    // The hash, scheme and file name answer GC_ERR_NOT_IMPLEMENTED when absent, whatever the
    // scheme; only the address and size below treat file and HTTP entries apart.
    case URL_INFO_FILE_SHA1_HASH:
        if (!entry.sha1)
            return Error(GC_ERR_NOT_IMPLEMENTED);
        return write_info_buffer(piType, pBuffer, piSize, entry.sha1->data(), entry.sha1->size());
    case URL_INFO_FILE_REGISTER_ADDRESS:
        return answer_optional_uint64(entry, entry.register_address, piType, pBuffer, piSize);
    case URL_INFO_FILE_SIZE:
        return answer_optional_uint64(entry, entry.file_size, piType, pBuffer, piSize);
    case URL_INFO_SCHEME:
        if (!entry.scheme)
            return Error(GC_ERR_NOT_IMPLEMENTED);
        return write_info_int32(piType, pBuffer, piSize, *entry.scheme);
    case URL_INFO_FILENAME:
        if (!entry.file_name)
            return Error(GC_ERR_NOT_IMPLEMENTED);
        return write_info_string(piType, pBuffer, piSize, *entry.file_name);
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

namespace {

// Runs the entries in order and stops at the first failure, leaving in *piNumEntries how many
// succeeded. If the third of five fails, the count becomes 2, the first two stay carried out and
// the last two are never tried. On full success the count is unchanged.
template <typename Access>
Error run_stacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries, Access&& access)
{
    if (piNumEntries == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumEntries == nullptr");
    // A null array with a count of 0 passes and succeeds without any access.
    if (pEntries == nullptr && *piNumEntries > 0)
        return Error(GC_ERR_INVALID_PARAMETER, "pEntries == nullptr");
    for (size_t i = 0; i < *piNumEntries; ++i) {
        PORT_REGISTER_STACK_ENTRY& entry = pEntries[i];
        Error result = access(entry);
        if (result.failed()) {
            *piNumEntries = i;
            return result;
        }
    }
    return {};
}

} // namespace

Error PortImpl::ReadStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return run_stacked(pEntries, piNumEntries, [this](PORT_REGISTER_STACK_ENTRY& entry) {
        // The size goes by address, so what Read writes back lands in the caller's own entry.
        return Read(entry.Address, entry.pBuffer, &entry.Size);
    });
}

Error PortImpl::WriteStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return run_stacked(pEntries, piNumEntries, [this](PORT_REGISTER_STACK_ENTRY& entry) {
        return Write(entry.Address, entry.pBuffer, &entry.Size);
    });
}

Expected<std::vector<std::byte>> PortImpl::read_url_document(size_t index)
{
    // Deliberately no lazy build: only a list that exists already is consulted.
    const std::span<const URLInfo> urls =
        urls_ready_.load(std::memory_order_acquire) ? std::span<const URLInfo>(urls_) : std::span<const URLInfo>();
    if (index >= urls.size())
        return Error(GC_ERR_INVALID_INDEX, "Invalid index for url list.");
    const URLInfo& entry = urls[index];
    // Both parts are needed: the address says where to read and the size how much to allocate.
    if (!entry.register_address || !entry.file_size)
        return Error(GC_ERR_INVALID_INDEX, "Url list index {} does not contain a GenICam document which can be read.",
                     index);
    std::vector<std::byte> document(*entry.file_size);
    size_t size = document.size();
    if (Error result = Read(*entry.register_address, document.data(), &size); result.failed())
        return result;
    // Keeps only what Read reports, and never grows the document: of 1000 bytes asked for, a
    // report of 800 leaves 800, while 1200 leaves 1000.
    document.resize(std::min(size, document.size()));
    return document;
}

} // namespace GenTL::Producer
