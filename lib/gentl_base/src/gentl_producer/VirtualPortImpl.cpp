/*
 * Builds a module's GenApi document on demand and serves register reads and writes from the map
 * that the build fills. Read and Write run ensure_url_list first, so an access made before any URL
 * query still finds the records declared. If the build fails, its error answers the access.
 */
#include "gentl_producer/VirtualPortImpl.h"

#include "gentl_producer/Logging.h"

namespace GenTL::Producer {

VirtualPortImpl::VirtualPortImpl(const std::string& id, PortInfo info, std::string_view reference_xml,
                                 uint64_t start_address)
    : PortImpl(id, std::move(info)), register_map_(start_address), reference_xml_(reference_xml)
{
}

Expected<std::vector<std::string>> VirtualPortImpl::url_list()
{
    // The builder is local, but it fills register_map_, so the records and the document stay after
    // it is gone.
    Util::GenApiInterfaceBuilder builder(register_map_, reference_xml_, port_info().port_name, xml_identity());
    build_register_map(builder);
    // Must follow build_register_map: the text is written from the nodes declared there.
    Util::StoredDocument stored = builder.build_xml(xml_address_);
    if (stored.extra_xml_left_out) {
        if (auto logger = logger_for_level(spdlog::level::err))
            logger->error("Failed to merge the additional GenApi document into port '{}'; serving it unmerged",
                          builder.port_name);
    }
    return std::vector<std::string>{std::move(stored.url)};
}

Error VirtualPortImpl::Read(uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    if (auto urls = ensure_url_list(); !urls)
        return urls.error();
    if (Error refused = check_access_arguments(pBuffer, piSize); refused.failed())
        return refused;
    return register_map_.read(iAddress, pBuffer, *piSize);
}

Error VirtualPortImpl::Write(uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    if (auto urls = ensure_url_list(); !urls)
        return urls.error();
    if (Error refused = check_access_arguments(pBuffer, piSize); refused.failed())
        return refused;
    return register_map_.write(iAddress, pBuffer, *piSize);
}

} // namespace GenTL::Producer
