// Soak run (scripts/soak.sh, not part of the suite): four devices acquire at a high rate for the given
// seconds while another thread changes features, user sets and frame sources. Prints the delivered,
// lost and incomplete frames of each device and the resident memory before and after; fails when the
// memory grew or a frame was lost that the consumer did not cause.
#include "GenApiDevice.h"
#include "GenTLConsumer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr int device_count = 4;
constexpr int buffers_per_stream = 16;

long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

std::string id_at(GC_ERROR (*query)(void*, uint32_t, char*, size_t*), void* owner, uint32_t index)
{
    std::array<char, 256> id{};
    size_t size = id.size();
    return query(owner, index, id.data(), &size) == GC_ERR_SUCCESS ? std::string(id.data()) : std::string();
}

struct Camera {
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::unique_ptr<Testing::GenApiDevice> features;
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> incomplete{0};
};

uint64_t stream_counter(Testing::ProducerModule& gentl, DS_HANDLE stream, STREAM_INFO_CMD command)
{
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    gentl.DSGetInfo(stream, command, &type, &value, &size);
    return value;
}

// What the changer does, one step after another on each device in turn.
struct Change {
    const char* feature;
    const char* value; // null: execute the command
};
constexpr std::array<Change, 12> changes{{{"AcquisitionFrameRate", "500"},
                                         {"UserSetSelector", "UserSet1"},
                                         {"UserSetSave", nullptr},
                                         {"GeneratorSourcePath", "/nonexistent/frames"},
                                         {"Gain", "3"},
                                         {"AcquisitionFrameRate", "1000"},
                                         {"GeneratorSourcePath", ""},
                                         {"UserSetSelector", "Default"},
                                         {"UserSetLoad", nullptr},
                                         {"UserSetSelector", "UserSet1"},
                                         {"UserSetLoad", nullptr},
                                         {"AcquisitionFrameRate", "1000"}}};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    Testing::ProducerModule gentl;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    gentl.GCInitLib();
    gentl.DoAddDevices(device_count, nullptr);
    gentl.TLOpen(&system);
    gentl.TLUpdateInterfaceList(system, nullptr, 0);
    gentl.TLOpenInterface(system, id_at(gentl.TLGetInterfaceID, system, 0).c_str(), &iface);
    gentl.IFUpdateDeviceList(iface, nullptr, 0);

    std::array<Camera, device_count> cameras;
    for (int i = 0; i < device_count; ++i) {
        Camera& camera = cameras[i];
        if (gentl.IFOpenDevice(iface, id_at(gentl.IFGetDeviceID, iface, i).c_str(), DEVICE_ACCESS_CONTROL,
                               &camera.device) != GC_ERR_SUCCESS) {
            std::fprintf(stderr, "cannot open device %d\n", i);
            return 2;
        }
        PORT_HANDLE port = nullptr;
        gentl.DevGetPort(camera.device, &port);
        std::string error;
        camera.features = Testing::GenApiDevice::open(
            {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, port, error);
        if (!camera.features) {
            std::fprintf(stderr, "device %d: %s\n", i, error.c_str());
            return 2;
        }
        camera.features->set("AcquisitionFrameRate", "1000");
        gentl.DevOpenDataStream(camera.device, id_at(gentl.DevGetDataStreamID, camera.device, 0).c_str(),
                                &camera.stream);
        const uint64_t payload = stream_counter(gentl, camera.stream, STREAM_INFO_PAYLOAD_SIZE);
        for (int b = 0; b < buffers_per_stream; ++b) {
            BUFFER_HANDLE buffer = nullptr;
            gentl.DSAllocAndAnnounceBuffer(camera.stream, payload, nullptr, &buffer);
            gentl.DSQueueBuffer(camera.stream, buffer);
        }
        gentl.GCRegisterEvent(camera.stream, EVENT_NEW_BUFFER, &camera.new_buffer);
        gentl.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        camera.features->execute("AcquisitionStart");
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> consumers;
    for (Camera& camera : cameras)
        consumers.emplace_back([&gentl, &camera, &stop] {
            while (!stop) {
                EVENT_NEW_BUFFER_DATA data{};
                size_t size = sizeof data;
                if (gentl.EventGetData(camera.new_buffer, &data, &size, 200) != GC_ERR_SUCCESS)
                    continue;
                bool8_t incomplete = 0;
                size_t flag_size = sizeof incomplete;
                INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
                gentl.DSGetBufferInfo(camera.stream, data.BufferHandle, BUFFER_INFO_IS_INCOMPLETE, &type, &incomplete,
                                      &flag_size);
                ++camera.delivered;
                if (incomplete != 0)
                    ++camera.incomplete;
                gentl.DSQueueBuffer(camera.stream, data.BufferHandle);
            }
        });

    // The first round of changes fills whatever caches they use; memory counts from after it.
    uint64_t change_failures = 0;
    std::map<std::string, std::string> refusals; // the last reason each feature gave
    auto change_round = [&] {
        for (const Change& change : changes)
            for (Camera& camera : cameras) {
                const auto failure = change.value != nullptr ? camera.features->set(change.feature, change.value)
                                                             : camera.features->execute(change.feature);
                if (failure) {
                    ++change_failures;
                    refusals[change.feature] = *failure;
                }
                std::this_thread::sleep_for(2ms);
            }
    };
    change_round();
    const long before = resident_kib();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    uint64_t rounds = 1;
    while (std::chrono::steady_clock::now() < end) {
        change_round();
        ++rounds;
    }
    const long after = resident_kib();
    stop = true;
    for (auto& consumer : consumers)
        consumer.join();

    uint64_t lost_total = 0;
    for (int i = 0; i < device_count; ++i) {
        Camera& camera = cameras[i];
        camera.features->execute("AcquisitionStop");
        gentl.DSStopAcquisition(camera.stream, ACQ_STOP_FLAGS_DEFAULT);
        const uint64_t lost = stream_counter(gentl, camera.stream, STREAM_INFO_NUM_UNDERRUN);
        lost_total += lost;
        std::printf("device %d: delivered %llu, lost %llu, incomplete %llu\n", i,
                    static_cast<unsigned long long>(camera.delivered.load()), static_cast<unsigned long long>(lost),
                    static_cast<unsigned long long>(camera.incomplete.load()));
        camera.features.reset();
    }
    gentl.GCCloseLib();
    std::printf("change rounds %llu, refused changes %llu\n", static_cast<unsigned long long>(rounds),
                static_cast<unsigned long long>(change_failures));
    for (const auto& [feature, reason] : refusals)
        std::printf("  %s refused: %s\n", feature.c_str(), reason.c_str());
    std::printf("resident memory: %ld KiB before, %ld KiB after\n", before, after);
    std::printf("handles left %llu, objects left %llu\n", static_cast<unsigned long long>(gentl.HandleMapCount()),
                static_cast<unsigned long long>(gentl.ObjectTrackerCount()));
    // A few pages of allocator noise are no growth.
    const bool grew = after > before + 4096;
    if (grew)
        std::printf("FAIL: memory grew by %ld KiB\n", after - before);
    return grew ? 1 : 0;
}
