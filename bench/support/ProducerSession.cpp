/*
 * Opens a GenTL producer down to one device and its first stream, and drives it for the
 * benchmarks. A run sets its features, reads the payload size, calls queue_buffers, starts the
 * acquisition and ends with release_buffers, which leaves the session open for the next run. Calls
 * wrapped in check end the process on failure, while set and execute return the failure's text.
 */
#include "ProducerSession.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <time.h>

using namespace GenTL;

namespace qrv_bench {

void check(GC_ERROR status, const char* call)
{
    if (status != GC_ERR_SUCCESS) {
        std::fprintf(stderr, "%s failed with %d\n", call, static_cast<int>(status));
        // abort runs no destructors, so the session's GCCloseLib is not called on this path.
        std::abort();
    }
}

ProducerSession& shared_session()
{
    static ProducerSession opened;
    return opened;
}

ProducerSession::ProducerSession()
{
    check(gentl.GCInitLib(), "GCInitLib");
    check(gentl.TLOpen(&system), "TLOpen");
    // Each list is updated before its entry 0 is asked for, and each handle opened here is needed
    // to open the next.
    check(gentl.TLUpdateInterfaceList(system, nullptr, 0), "TLUpdateInterfaceList");
    const auto interface_id = id_text([&](char* t, size_t* s) { return gentl.TLGetInterfaceID(system, 0, t, s); });
    check(gentl.TLOpenInterface(system, interface_id.c_str(), &interface), "TLOpenInterface");
    check(gentl.IFUpdateDeviceList(interface, nullptr, 0), "IFUpdateDeviceList");
    const auto device_id = id_text([&](char* t, size_t* s) { return gentl.IFGetDeviceID(interface, 0, t, s); });
    check(gentl.IFOpenDevice(interface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device), "IFOpenDevice");
    check(gentl.DevGetPort(device, &port), "DevGetPort");
    const auto stream_id = id_text([&](char* t, size_t* s) { return gentl.DevGetDataStreamID(device, 0, t, s); });
    check(gentl.DevOpenDataStream(device, stream_id.c_str(), &stream), "DevOpenDataStream");
}

ProducerSession::~ProducerSession()
{
    // The reader holds the producer's port functions, so it goes before the library is closed;
    // left to member destruction, it would go after.
    features_.reset();
    gentl.GCCloseLib();
}

GenTL::Consumer::GenApiDevice& ProducerSession::features()
{
    if (!features_) {
        std::string error;
        features_ = GenTL::Consumer::GenApiDevice::open(
            {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, port, error);
        // A failed open leaves features_ empty, so the next call tries again.
        if (!features_)
            throw std::runtime_error("the remote device's features: " + error);
    }
    return *features_;
}

std::string ProducerSession::set(const std::string& name, const std::string& value)
{
    // No value means success and becomes an empty string, which callers test with empty().
    return features().set(name, value).value_or(std::string{});
}

std::string ProducerSession::execute(const std::string& name)
{
    return features().execute(name).value_or(std::string{});
}

int64_t ProducerSession::integer(const std::string& name)
{
    // A feature that cannot be read gives 0, the same as one whose value is 0.
    return features().get_integer(name).value_or(0);
}

void ProducerSession::queue_buffers(std::size_t count, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        check(gentl.DSAllocAndAnnounceBuffer(stream, size, nullptr, &buffer), "DSAllocAndAnnounceBuffer");
        check(gentl.DSQueueBuffer(stream, buffer), "DSQueueBuffer");
        buffers.push_back(buffer);
    }
    // The event stays registered after release_buffers, so later runs reuse the handle.
    if (new_buffer == nullptr)
        check(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer), "GCRegisterEvent");
}

void ProducerSession::release_buffers()
{
    // Results are ignored here, so the clean-up goes on to the end even when the run never
    // started. The buffers leave the stream's queues before they are revoked.
    execute("AcquisitionStop");
    gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
    gentl.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD);
    for (auto* buffer : buffers)
        gentl.DSRevokeBuffer(stream, buffer, nullptr, nullptr);
    buffers.clear();
}

uint64_t ProducerSession::stream_count(STREAM_INFO_CMD command)
{
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type{};
    check(gentl.DSGetInfo(stream, command, &type, &value, &size), "DSGetInfo");
    return value;
}

double process_cpu_seconds()
{
    timespec cpu{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

} // namespace qrv_bench
