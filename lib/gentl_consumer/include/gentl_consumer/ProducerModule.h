#pragma once
#include <GenTL/GenTL.h>
#include <GenTL/GenTL_producer_ext.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Every export a consumer may look up, standard ones first, then the producer's own.
#define QRV_GENTL_STANDARD_EXPORTS(X)                                                                           \
    X(GCGetInfo) X(GCGetLastError) X(GCInitLib) X(GCCloseLib) X(TLOpen) X(TLClose) X(TLGetInfo)                 \
    X(TLGetNumInterfaces) X(TLGetInterfaceID) X(TLGetInterfaceInfo) X(TLOpenInterface) X(TLUpdateInterfaceList) \
    X(IFClose) X(IFGetInfo) X(IFGetNumDevices) X(IFGetDeviceID) X(IFUpdateDeviceList) X(IFGetDeviceInfo)        \
    X(IFOpenDevice) X(IFGetParentTL) X(DevGetPort) X(DevGetNumDataStreams) X(DevGetDataStreamID)                \
    X(DevOpenDataStream) X(DevGetInfo) X(DevClose) X(DevGetParentIF) X(DSAnnounceBuffer)                        \
    X(DSAllocAndAnnounceBuffer) X(DSFlushQueue) X(DSStartAcquisition) X(DSStopAcquisition) X(DSGetInfo)         \
    X(DSGetBufferID) X(DSClose) X(DSRevokeBuffer) X(DSQueueBuffer) X(DSGetBufferInfo) X(DSGetBufferChunkData)   \
    X(DSGetParentDev) X(DSGetNumBufferParts) X(DSGetBufferPartInfo) X(DSAnnounceCompositeBuffer)                \
    X(DSGetBufferInfoStacked) X(DSGetBufferPartInfoStacked) X(DSGetNumFlows) X(DSGetFlowInfo)                   \
    X(DSGetNumBufferSegments) X(DSGetBufferSegmentInfo) X(GCReadPort) X(GCWritePort) X(GCGetPortURL)            \
    X(GCGetPortInfo) X(GCGetNumPortURLs) X(GCGetPortURLInfo) X(GCReadPortStacked) X(GCWritePortStacked)         \
    X(GCRegisterEvent) X(GCUnregisterEvent) X(EventGetData) X(EventGetDataInfo) X(EventGetInfo) X(EventFlush)   \
    X(EventKill)

#define QRV_GENTL_PRODUCER_EXPORTS(X)                                                                 \
    X(GCInitLibShared) X(HandleMapCount) X(ObjectTrackerCount) X(DoAddDevice) X(DoAddDevices)          \
    X(DoAddInterface) X(DoResetEnumeration) X(DoResetForTests)

namespace platform {
class loaded_module;
}

namespace GenTL::Consumer {

// A producer module (.cti), loaded and resolved name by name, as a GenTL consumer does.
// Exports the module lacks stay null and are listed by `missing()`, the standard ones by `missing_standard()` too.
class ProducerModule {
public:
    // Throws std::runtime_error, with the loader's message, when the file does not load.
    explicit ProducerModule(const std::string& path);
    ~ProducerModule();
    ProducerModule(const ProducerModule&) = delete;
    ProducerModule& operator=(const ProducerModule&) = delete;

    const std::vector<std::string>& missing() const { return missing_; }
    // The standard GenTL functions the module lacks, in the list's order: any call into one would go through
    // a null pointer.
    std::span<const std::string> missing_standard() const { return {missing_.data(), missing_standard_count_}; }

#define QRV_COUNT_EXPORT(name) +1
    static constexpr std::size_t standard_export_count = 0 QRV_GENTL_STANDARD_EXPORTS(QRV_COUNT_EXPORT);
#undef QRV_COUNT_EXPORT

    struct LastError {
        GC_ERROR code = GC_ERR_SUCCESS;
        std::string text;
    };
    // The calling thread's last error, read through GCGetLastError.
    LastError last_error() const;
    // The event IDs of every GenApi feature event record waiting on hEvent, in order; takes them.
    std::vector<uint64_t> drain_event_ids(EVENT_HANDLE hEvent) const;

#define QRV_DECLARE_EXPORT(name) P##name name = nullptr;
    QRV_GENTL_STANDARD_EXPORTS(QRV_DECLARE_EXPORT)
    QRV_GENTL_PRODUCER_EXPORTS(QRV_DECLARE_EXPORT)
#undef QRV_DECLARE_EXPORT

private:
    std::unique_ptr<platform::loaded_module> library_;
    std::vector<std::string> missing_; // the standard exports first
    std::size_t missing_standard_count_ = 0;
};

// A text that a GenTL call answers through the size protocol (an ID): its size asked first, then its
// bytes up to the first zero; empty when either call fails.
template <typename Query>
std::string id_text(Query&& query)
{
    size_t size = 0;
    if (query(nullptr, &size) != GC_ERR_SUCCESS)
        return {};
    std::string text(size, '\0');
    if (query(text.data(), &size) != GC_ERR_SUCCESS)
        return {};
    return text.substr(0, text.find('\0'));
}

} // namespace GenTL::Consumer
