#pragma once
#include <gentl_consumer/GenApiDevice.h>
#include <gentl_consumer/ProducerModule.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qrv_bench {

// The built producer loaded as a consumer loads it, with the first device of its first interface open,
// its remote port, its first stream and the remote device's features (evaluated by a GenApi reader).
class ProducerSession {
public:
    ProducerSession();
    ~ProducerSession();
    ProducerSession(const ProducerSession&) = delete;
    ProducerSession& operator=(const ProducerSession&) = delete;

    // Sets a remote device feature by name; the failure's text when it is refused.
    std::string set(const std::string& name, const std::string& value);
    std::string execute(const std::string& name);
    int64_t integer(const std::string& name);

    // Announces and queues `count` buffers of `size` bytes and registers the new-buffer event.
    void queue_buffers(std::size_t count, std::size_t size);
    // Stops the stream and the device's acquisition, and revokes every buffer.
    void release_buffers();
    uint64_t stream_count(GenTL::STREAM_INFO_CMD command);

    GenTL::Consumer::ProducerModule gentl{QRV_PRODUCER_PATH};
    GenTL::TL_HANDLE system = nullptr;
    GenTL::IF_HANDLE interface = nullptr;
    GenTL::DEV_HANDLE device = nullptr;
    GenTL::PORT_HANDLE port = nullptr;
    GenTL::DS_HANDLE stream = nullptr;
    GenTL::EVENT_HANDLE new_buffer = nullptr;
    std::vector<GenTL::BUFFER_HANDLE> buffers;

private:
    GenTL::Consumer::GenApiDevice& features();
    std::unique_ptr<GenTL::Consumer::GenApiDevice> features_;
};

// One session for every benchmark of the process, opened on first use.
ProducerSession& shared_session();

// Fails the run with the call's name when a GenTL call does not succeed.
void check(GenTL::GC_ERROR status, const char* call);

// Processor time of the whole process (the producer's threads and the consumer's), in seconds.
double process_cpu_seconds();

// An identifier text of the size protocol: asked for its size first, then read.
template <typename Query>
std::string id_text(Query&& query)
{
    size_t size = 0;
    if (query(nullptr, &size) != GenTL::GC_ERR_SUCCESS)
        return {};
    std::string text(size, '\0');
    if (query(text.data(), &size) != GenTL::GC_ERR_SUCCESS)
        return {};
    return text.substr(0, text.find('\0'));
}

} // namespace qrv_bench
