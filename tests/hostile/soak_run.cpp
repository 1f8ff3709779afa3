// Soak run (scripts/soak.sh, not part of the suite): four devices acquire at a high rate for the given
// seconds while another thread changes features and frame sources (the pattern, an image file and a
// directory of images that the run writes itself) and, with acquisition stopped between rounds, loads
// user sets. Prints the delivered, lost and incomplete frames of each device and the memory through the run;
// fails when the memory kept growing with the rounds in the later half of the run, a frame was lost or
// damaged that the consumer did not cause, a change was refused that should have been accepted, or a change
// stalled.
//
// Frame IDs: a source numbers only the frames it fills, from 0 each time it is configured (every start
// and every change of frame source). A frame dropped because no buffer was queued (an underrun, the
// consumer's doing) takes no ID, so delivered IDs count up by one between restarts, and any gap is a
// frame the producer lost.
#include "GenApiDevice.h"
#include "GenTLConsumer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr int device_count = 4;
constexpr int buffers_per_stream = 16;
constexpr auto stall_limit = std::chrono::seconds(30);
// Memory is sampled once a round, when every stream has stopped, and judged by its trend over the later half
// of the rounds: the first ones fill the allocator's pools and whatever the changes cache, growth that ends.
// Two measures: the heap's bytes in use, which a leak raises by its size at once, and resident memory, which
// also sees memory taken outside the heap. A leak of a few kilobytes per round shows as thousands of KiB per
// thousand rounds; healthy runs stay within tens.
struct memory_measure {
    const char* name;
    double limit_kib_per_thousand_rounds;
};
constexpr memory_measure heap_in_use{"heap in use", 512};
constexpr memory_measure resident{"resident memory", 1024};
// Fewer rounds than this in the later half leave the trend to noise: the memory is then not judged.
constexpr std::size_t rounds_to_judge = 200;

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

struct memory_sample {
    long resident_kib = 0;
    long heap_kib = 0; // allocated and not yet freed, in the heap's pools and mapped on their own
};

memory_sample sample_memory()
{
    const auto heap = mallinfo2();
    return {resident_kib(), static_cast<long>((heap.uordblks + heap.hblkhd) / 1024)};
}

// The trend of a memory measure over rounds, in KiB per round: the median of the slopes between every pair of
// samples (Theil-Sen), which a few jumps of the allocator do not move the way they move a least-squares line.
double growth_per_round(const std::vector<long>& kib)
{
    std::vector<double> slopes;
    slopes.reserve(kib.size() * (kib.size() - 1) / 2);
    for (std::size_t i = 0; i < kib.size(); ++i)
        for (std::size_t j = i + 1; j < kib.size(); ++j)
            slopes.push_back(static_cast<double>(kib[j] - kib[i]) / static_cast<double>(j - i));
    if (slopes.empty())
        return 0.0;
    const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
    std::nth_element(slopes.begin(), middle, slopes.end());
    return *middle;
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
    uint64_t payload = 0;
    // Written by the device's consumer thread only, read after it ended.
    uint64_t delivered = 0;
    int64_t last_frame_id = -1;
    uint64_t restarts = 0;      // the ID went back to 0: a new source or run
    uint64_t missing_ids = 0;   // IDs skipped: frames the producer lost
    uint64_t out_of_order = 0;  // an ID at or below the last one, other than a restart
    uint64_t incomplete = 0;
    uint64_t wrong_size = 0;    // complete, yet filled with other than the payload size
    uint64_t unreadable = 0;    // the buffer's info could not be read
    uint64_t returned_unfilled = 0; // delivered without new data: no frame
    std::string first_fault;

    void fault(const std::string& what)
    {
        if (first_fault.empty())
            first_fault = what;
    }

    void take(uint64_t frame_id, uint64_t filled, bool is_incomplete)
    {
        ++delivered;
        const auto id = static_cast<int64_t>(frame_id);
        const bool next = last_frame_id < 0 || id == last_frame_id + 1;
        if (!next && id == 0) {
            ++restarts;
        } else if (!next) {
            if (id > last_frame_id)
                missing_ids += static_cast<uint64_t>(id - last_frame_id - 1);
            else
                ++out_of_order;
            fault("frame " + std::to_string(id) + " after " + std::to_string(last_frame_id));
        }
        last_frame_id = id;
        if (is_incomplete) {
            ++incomplete;
            fault("frame " + std::to_string(id) + " incomplete, " + std::to_string(filled) + " bytes");
        } else if (filled != payload) {
            ++wrong_size;
            fault("frame " + std::to_string(id) + " filled " + std::to_string(filled) + " of " +
                  std::to_string(payload) + " bytes");
        }
    }

    uint64_t faults() const { return missing_ids + out_of_order + incomplete + wrong_size + unreadable; }
};

template <typename T>
bool buffer_info(Testing::ProducerModule& gentl, DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD command,
                 T& value)
{
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    return gentl.DSGetBufferInfo(stream, buffer, command, &type, &value, &size) == GC_ERR_SUCCESS;
}

uint64_t stream_counter(Testing::ProducerModule& gentl, DS_HANDLE stream, STREAM_INFO_CMD command)
{
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    gentl.DSGetInfo(stream, command, &type, &value, &size);
    return value;
}

// What the changer does, one step after another on each device in turn: a feature set or executed, or the
// stream's acquisition stopped or started (user sets load only while it is stopped).
enum class step { feature, stop_stream, start_stream };
struct Change {
    std::string feature;
    std::optional<std::string> value; // none: execute the command
    bool refused = false;             // the producer is meant to refuse it
    step kind = step::feature;
};

// The frame sources the run streams, written by the run: an image file and a directory of three images,
// smaller than the frame (the rest of each frame is padded), in two of the accepted formats.
class FrameSources {
public:
    FrameSources()
        : root_(std::filesystem::temp_directory_path() / ("qrv_soak_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root_ / "frames");
        const cv::Scalar colours[] = {{40, 80, 160}, {200, 30, 90}, {10, 220, 60}};
        for (int i = 0; i < 3; ++i)
            cv::imwrite((root_ / "frames" / ("frame" + std::to_string(i) + (i % 2 ? ".bmp" : ".png"))).string(),
                        cv::Mat(480, 640, CV_8UC3, colours[i]));
        cv::imwrite(file().string(), cv::Mat(720, 1280, CV_8UC3, cv::Scalar(128, 128, 128)));
    }
    ~FrameSources()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FrameSources(const FrameSources&) = delete;
    FrameSources& operator=(const FrameSources&) = delete;

    std::filesystem::path file() const { return root_ / "still.png"; }
    std::filesystem::path directory() const { return root_ / "frames"; }

private:
    std::filesystem::path root_;
};

// The exposure would cap the rate at about 100 fps; this short one lets the requested rate through.
constexpr const char* short_exposure_us = "100";

// One round: source and rate changes while acquiring, then user sets loaded while stopped. User set 1 is
// saved with the directory selected and the run's frame size, so loading it after the default set streams
// the directory again into buffers of the same size.
std::vector<Change> change_plan(const FrameSources& sources)
{
    return {{"AcquisitionFrameRate", "500"},
            {"GeneratorSourcePath", sources.file().string()},
            {"Gain", "3"},
            {"AcquisitionFrameRate", "1000"},
            {"GeneratorSourcePath", sources.directory().string()},
            {"GeneratorSourcePath", "/nonexistent/frames", true},
            {"UserSetSelector", "UserSet1"},
            {"UserSetSave", std::nullopt},
            {"GeneratorSourcePath", ""},
            {"AcquisitionStop", std::nullopt},
            {"DSStopAcquisition", std::nullopt, false, step::stop_stream},
            {"UserSetSelector", "Default"},
            {"UserSetLoad", std::nullopt},
            {"UserSetSelector", "UserSet1"},
            {"UserSetLoad", std::nullopt},
            {"DSStartAcquisition", std::nullopt, false, step::start_stream},
            {"AcquisitionStart", std::nullopt}};
}

// The frame size: small enough that the link's throughput limit lets the requested rate through.
constexpr const char* frame_width = "640";
constexpr const char* frame_height = "480";

// Writes every byte of a buffer once, so that memory counts it from the start: the producer fills the most
// recently queued buffer first, and the rest would only become resident when a consumer falls behind.
void touch_buffer(Testing::ProducerModule& gentl, DS_HANDLE stream, BUFFER_HANDLE buffer, size_t size)
{
    void* base = nullptr;
    if (buffer_info(gentl, stream, buffer, BUFFER_INFO_BASE, base) && base != nullptr)
        std::memset(base, 0, size);
}

} // namespace

int main(int argc, char** argv)
{
    // Blocks of 128 KiB and more (buffers, frames, decoded images) are mapped on their own and given back when
    // freed, as they are before glibc first raises its threshold: carved from the allocator's pools, which
    // never shrink, they make the resident memory grow in steps of a frame now and then, with no leak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const FrameSources sources;
    const std::vector<Change> changes = change_plan(sources);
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
        camera.features->set("Width", frame_width);
        camera.features->set("Height", frame_height);
        camera.features->set("ExposureTime", short_exposure_us);
        camera.features->set("AcquisitionFrameRate", "1000");
        gentl.DevOpenDataStream(camera.device, id_at(gentl.DevGetDataStreamID, camera.device, 0).c_str(),
                                &camera.stream);
        camera.payload = stream_counter(gentl, camera.stream, STREAM_INFO_PAYLOAD_SIZE);
        for (int b = 0; b < buffers_per_stream; ++b) {
            BUFFER_HANDLE buffer = nullptr;
            gentl.DSAllocAndAnnounceBuffer(camera.stream, camera.payload, nullptr, &buffer);
            touch_buffer(gentl, camera.stream, buffer, camera.payload);
            gentl.DSQueueBuffer(camera.stream, buffer);
        }
        gentl.GCRegisterEvent(camera.stream, EVENT_NEW_BUFFER, &camera.new_buffer);
        gentl.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        camera.features->execute("AcquisitionStart");
        std::printf("device %d: resulting frame rate %.0f fps\n", i,
                    camera.features->get_float("ResultingFrameRate").value_or(-1.0));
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
                uint64_t frame_id = 0;
                size_t filled = 0;
                bool8_t incomplete = 0;
                bool8_t new_data = 0;
                const auto info = [&](BUFFER_INFO_CMD command, auto& value) {
                    return buffer_info(gentl, camera.stream, data.BufferHandle, command, value);
                };
                const bool readable = info(BUFFER_INFO_NEW_DATA, new_data) &&
                                      (!new_data || (info(BUFFER_INFO_FRAMEID, frame_id) &&
                                                     info(BUFFER_INFO_SIZE_FILLED, filled) &&
                                                     info(BUFFER_INFO_IS_INCOMPLETE, incomplete)));
                if (!readable) {
                    ++camera.unreadable;
                    camera.fault("a delivered buffer's info cannot be read");
                } else if (!new_data) {
                    ++camera.returned_unfilled; // a stopping source hands back the buffers it did not fill
                } else {
                    camera.take(frame_id, filled, incomplete != 0);
                }
                gentl.DSQueueBuffer(camera.stream, data.BufferHandle);
            }
        });

    uint64_t change_failures = 0;   // refusals that were meant to be accepted
    uint64_t expected_refusals = 0; // the path that does not exist
    uint64_t accepted = 0;
    std::map<std::string, std::string> refusals; // the last reason each feature gave
    // The slowest change: a round takes a few hundred milliseconds, one that stalls shows here.
    std::chrono::steady_clock::duration slowest{};
    std::string slowest_change;
    // A change that does not return is a stall: the watchdog below reports which one and ends the run.
    std::atomic<int64_t> change_since{0}; // steady clock, ns; 0 between changes
    std::atomic<const char*> change_feature{nullptr};
    // Memory after every round, sampled when every stream has stopped; written by the changer and read once it
    // ended.
    std::vector<memory_sample> memory_by_round;
    memory_by_round.reserve(static_cast<std::size_t>(seconds) * 20 + 1000); // no growth of its own to measure
    auto change_round = [&] {
        for (const Change& change : changes) {
            for (Camera& camera : cameras) {
                const auto start = std::chrono::steady_clock::now();
                change_feature = change.feature.c_str();
                change_since = start.time_since_epoch().count();
                std::optional<std::string> failure;
                if (change.kind == step::stop_stream) {
                    if (const GC_ERROR code = gentl.DSStopAcquisition(camera.stream, ACQ_STOP_FLAGS_DEFAULT))
                        failure = std::to_string(code);
                } else if (change.kind == step::start_stream) {
                    if (const GC_ERROR code =
                            gentl.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE))
                        failure = std::to_string(code);
                } else {
                    failure = change.value ? camera.features->set(change.feature, *change.value)
                                           : camera.features->execute(change.feature);
                }
                change_since = 0;
                if (const auto took = std::chrono::steady_clock::now() - start; took > slowest) {
                    slowest = took;
                    slowest_change = change.feature;
                    if (change.value)
                        slowest_change += " = " + *change.value;
                }
                if (failure && change.refused) {
                    ++expected_refusals;
                } else if (failure) {
                    ++change_failures;
                    refusals[change.feature] = *failure;
                } else if (change.refused) {
                    ++change_failures;
                    refusals[change.feature] = "accepted, though meant to be refused";
                } else {
                    ++accepted;
                }
                std::this_thread::sleep_for(2ms);
            }
            if (change.kind == step::stop_stream)
                memory_by_round.push_back(sample_memory());
        }
    };
    const memory_sample at_start = sample_memory();
    std::atomic<bool> stop_changes{false};
    std::atomic<bool> changes_ended{false};
    std::thread changer([&] {
        while (!stop_changes)
            change_round();
        changes_ended = true;
    });
    const auto stalled = [&] {
        const int64_t since = change_since;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return since != 0 && std::chrono::nanoseconds(now - since) > stall_limit;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && !stalled())
        std::this_thread::sleep_for(100ms);
    stop_changes = true;
    while (!changes_ended && !stalled())
        std::this_thread::sleep_for(100ms);
    if (!changes_ended) {
        // The changer is stuck inside the producer: nothing can be closed cleanly any more.
        std::printf("FAIL: setting %s has not returned for %lld s\n", change_feature.load(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(stall_limit).count()));
        std::fflush(stdout);
        std::_Exit(3);
    }
    changer.join();
    stop = true;
    for (auto& consumer : consumers)
        consumer.join();

    uint64_t faults = 0;
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    for (int i = 0; i < device_count; ++i) {
        Camera& camera = cameras[i];
        camera.features->execute("AcquisitionStop");
        gentl.DSStopAcquisition(camera.stream, ACQ_STOP_FLAGS_DEFAULT);
        const uint64_t underruns = stream_counter(gentl, camera.stream, STREAM_INFO_NUM_UNDERRUN);
        faults += camera.faults();
        std::printf("device %d: delivered %llu, lost by underrun %llu, unexplained gaps %llu, out of order %llu, "
                    "incomplete %llu, wrong size %llu, unreadable %llu, source restarts %llu, returned unfilled %llu\n",
                    i, count(camera.delivered), count(underruns), count(camera.missing_ids),
                    count(camera.out_of_order), count(camera.incomplete), count(camera.wrong_size),
                    count(camera.unreadable), count(camera.restarts), count(camera.returned_unfilled));
        if (!camera.first_fault.empty())
            std::printf("  first fault: %s\n", camera.first_fault.c_str());
        camera.features.reset();
    }
    gentl.GCCloseLib();
    const std::size_t rounds = memory_by_round.size();
    std::printf("change rounds %llu, accepted changes %llu, refused as meant %llu, refused wrongly %llu\n",
                count(rounds), count(accepted), count(expected_refusals), count(change_failures));
    for (const auto& [feature, reason] : refusals)
        std::printf("  %s refused: %s\n", feature.c_str(), reason.c_str());
    std::printf("slowest change: %s, %lld ms\n", slowest_change.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
    std::printf("handles left %llu, objects left %llu\n", static_cast<unsigned long long>(gentl.HandleMapCount()),
                static_cast<unsigned long long>(gentl.ObjectTrackerCount()));
    bool grew = false;
    for (const auto& [measure, kib] : {std::pair{heap_in_use, &memory_sample::heap_kib},
                                       std::pair{resident, &memory_sample::resident_kib}}) {
        std::printf("%s (KiB): %ld at the start; after rounds", measure.name, at_start.*kib);
        for (std::size_t tenth = 1; tenth <= 10; ++tenth)
            if (const std::size_t round = rounds * tenth / 10; round > 0)
                std::printf(" %zu: %ld", round, memory_by_round[round - 1].*kib);
        std::printf("\n");
        if (rounds - rounds / 2 < rounds_to_judge)
            continue;
        std::vector<long> later_half;
        for (std::size_t round = rounds / 2; round < rounds; ++round)
            later_half.push_back(memory_by_round[round].*kib);
        const double growth = growth_per_round(later_half) * 1000.0;
        std::printf("  trend over the later %zu rounds: %+.0f KiB per thousand rounds (limit %.0f)\n",
                    later_half.size(), growth, measure.limit_kib_per_thousand_rounds);
        if (growth > measure.limit_kib_per_thousand_rounds) {
            grew = true;
            std::printf("FAIL: %s grows with the rounds\n", measure.name);
        }
    }
    if (rounds - rounds / 2 < rounds_to_judge)
        std::printf("memory not judged: %zu rounds in the later half, %zu needed (run longer)\n", rounds - rounds / 2,
                    rounds_to_judge);
    if (faults != 0)
        std::printf("FAIL: %llu frames lost or damaged by the producer\n", count(faults));
    if (change_failures != 0)
        std::printf("FAIL: %llu changes answered otherwise than meant\n", count(change_failures));
    return grew || faults != 0 || change_failures != 0 ? 1 : 0;
}
