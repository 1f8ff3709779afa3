/*
 * Loads a producer library and fills one function pointer per export name, through which the
 * methods then call the module. A failed load throws from the constructor, while an absent export
 * leaves its pointer null and its name in missing_.
 */
#include <gentl_consumer/ProducerModule.h>

#include <platform/loaded_module.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace GenTL::Consumer {

ProducerModule::ProducerModule(const std::string& path)
{
    std::string error;
    library_ = std::make_unique<platform::loaded_module>(path, error);
    if (!library_->loaded())
        throw std::runtime_error("cannot load the producer: " + error);
#define QRV_RESOLVE_EXPORT(name)                                              \
    name = reinterpret_cast<P##name>(library_->symbol(#name));                 \
    if (name == nullptr)                                                       \
        missing_.push_back(#name);
    // The standard names have to go first: the count taken right after them marks where they end
    // in missing_.
    QRV_GENTL_STANDARD_EXPORTS(QRV_RESOLVE_EXPORT)
    missing_standard_count_ = missing_.size();
    QRV_GENTL_PRODUCER_EXPORTS(QRV_RESOLVE_EXPORT)
#undef QRV_RESOLVE_EXPORT
}

// Defined here because the header only forward-declares loaded_module, whose full type the
// unique_ptr needs for deletion.
ProducerModule::~ProducerModule() = default;

ProducerModule::LastError ProducerModule::last_error() const
{
    LastError error;
    size_t size = 0;
    if (GCGetLastError(&error.code, nullptr, &size) != GC_ERR_SUCCESS)
        return error;
    std::string text(size, '\0');
    if (GCGetLastError(&error.code, text.data(), &size) != GC_ERR_SUCCESS)
        return error;
    // The size counts the closing zero, which is dropped: 6 bytes give 5 characters.
    text.resize(size == 0 ? 0 : size - 1);
    error.text = std::move(text);
    return error;
}

std::vector<uint64_t> ProducerModule::drain_event_ids(EVENT_HANDLE hEvent) const
{
    std::vector<uint64_t> ids;
    std::array<unsigned char, 648> record{};
    size_t size = record.size();
    while (EventGetData(hEvent, record.data(), &size, 0) == GC_ERR_SUCCESS) {
        uint64_t id = 0;
        std::memcpy(&id, record.data(), sizeof id);
        ids.push_back(id);
        // The call overwrites size with the length it delivered, so the full capacity is restored
        // for the next record.
        size = record.size();
    }
    return ids;
}

} // namespace GenTL::Consumer
