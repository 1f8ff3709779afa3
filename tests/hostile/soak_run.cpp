// Soak run (scripts/soak.sh, not part of the suite): four devices acquire at a high rate for the given
// seconds while another thread changes features and frame sources (the pattern, an image file and a
// directory of images that the run writes itself) and, with acquisition stopped between rounds, loads
// user sets. Prints each device's frames and the memory through the run. It judges the producer, not the
// machine it runs on, and fails when:
// - a set-up call fails, a change is answered otherwise than meant or stalls, or handles or objects are left
//   once every module is closed;
// - the memory kept growing with the rounds in the later half of the run (MemoryGrowth), or, in a run of any
//   length, grew many times faster than that allows;
// - a frame ID was skipped (frames lost), delivered again or below the one before (FrameIds); a frame was
//   incomplete or short;
// - a frame's bytes differ from what its source must deliver for that frame ID: every delivered frame is
//   compared with the expected one, computed here (ExpectedFrames), and the first wrong byte is named, with
//   when the wrong frames began and how many are all zero (WrongFrames);
// - a device's delivery collapsed against its own first half, or against the other devices of the run, or it
//   fell silent while they delivered, or from its last paced frame to the end of the run while the rounds went
//   on (DeliveryTimeline), whatever rate the machine allows;
// - frame IDs restarted other than once for every reconfiguration whose source delivered (SourceSequence); a
//   frame 0 whose bytes are wrong is a wrong frame, still a restart;
// - a change of source was followed by more frames of the source it replaced than the stream has buffers, or a
//   source kind delivered far less than the other kinds' rate gives over the time it was selected
//   (SourceWindows).
// A run too short to judge the memory against its limit fails too, unless it was asked for as one (--short).
//   hostile_soak_run [seconds] [--short]
//
// Frame IDs: a source numbers only the frames it fills, from 0 each time it is configured (every start
// and every change of frame source). A frame dropped because no buffer was queued (an underrun, the
// consumer's doing) takes no ID, so delivered IDs count up by one between restarts, and any gap is a
// frame the producer lost.
//
// Every frame is predictable: the devices stream BGR8 at one size with a fixed gain and nothing else that
// changes the image (no overlay, offsets or chunks), so the expected bytes follow from the source and the
// frame ID alone.
#include "DeliveryTimeline.h"
#include "ExpectedFrames.h"
#include "FrameIds.h"
#include "BuiltProducer.h"

#include <gentl_consumer/GenApiDevice.h>
#include "MemoryGrowth.h"
#include "SourceSequence.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr int device_count = 4;
constexpr int buffers_per_stream = 16;
constexpr auto stall_limit = std::chrono::seconds(30);
// How often each device's paced frames are sampled (DeliveryTimeline).
constexpr auto delivery_period = 100ms;
// Memory is sampled once a round, when every stream has stopped (MemoryGrowth). Two measures: the heap's bytes in
// use, which a leak raises by its size at once, and resident memory, which also sees memory taken outside the heap.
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

std::string id_at(GC_ERROR(GC_CALLTYPE* query)(void*, uint32_t, char*, size_t*), void* owner, uint32_t index)
{
    std::array<char, 256> id{};
    size_t size = id.size();
    return query(owner, index, id.data(), &size) == GC_ERR_SUCCESS ? std::string(id.data()) : std::string();
}

struct Camera {
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::unique_ptr<Consumer::GenApiDevice> features;
    uint64_t payload = 0;
    std::unique_ptr<SourceSequence> sources; // which source each frame came from, and whether it shows it
    // Written by the device's consumer thread only, read after it ended.
    uint64_t delivered = 0;
    FrameIds ids;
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

    // A frame, `seconds` into the run; its bytes are judged when its ID places it and it is complete and of the
    // full size. One whose ID does not come next may be the first its configuration delivered, the frames before
    // it lost: its bytes tell.
    void take(uint64_t frame_id, uint64_t filled, bool is_incomplete, const uint8_t* bytes, double seconds)
    {
        ++delivered;
        const bool whole = !is_incomplete && filled == payload && bytes != nullptr;
        const bool restart = whole && !ids.follows(frame_id) && sources->opens_announced(frame_id, bytes);
        const bool placed = ids.take(frame_id, restart);
        if (is_incomplete) {
            ++incomplete;
            fault("frame " + std::to_string(frame_id) + " incomplete, " + std::to_string(filled) + " bytes");
        } else if (filled != payload) {
            ++wrong_size;
            fault("frame " + std::to_string(frame_id) + " filled " + std::to_string(filled) + " of " +
                  std::to_string(payload) + " bytes");
        } else if (bytes == nullptr) {
            ++unreadable;
            fault("frame " + std::to_string(frame_id) + " has no memory");
        } else if (placed) {
            sources->take(frame_id, bytes, seconds, restart);
        }
    }

    uint64_t faults() const
    {
        return ids.skipped() + ids.repeated() + ids.backwards() + incomplete + wrong_size + unreadable +
               sources->wrong();
    }
};

// A set-up or tear-down call that failed: nothing left to soak or judge.
struct SetupFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(const std::string& call, GC_ERROR code)
{
    if (code != GC_ERR_SUCCESS)
        throw SetupFailure(call + " returned " + std::to_string(code));
}

void require(const std::string& call, const std::optional<std::string>& refusal)
{
    if (refusal)
        throw SetupFailure(call + ": " + *refusal);
}

template <typename T>
bool buffer_info(Consumer::ProducerModule& gentl, DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD command,
                 T& value)
{
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    return gentl.DSGetBufferInfo(stream, buffer, command, &type, &value, &size) == GC_ERR_SUCCESS;
}

uint64_t stream_counter(Consumer::ProducerModule& gentl, DS_HANDLE stream, STREAM_INFO_CMD command)
{
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string call = "DSGetInfo "; // appended: GCC 12 takes a literal + string for an overlapping copy on i386
    call += std::to_string(command);
    require(call, gentl.DSGetInfo(stream, command, &type, &value, &size));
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
    std::optional<frame_source> configures; // the source it configures: frame IDs start again at 0
    bool stops_source = false;              // the stream stops: the time of the source it streams ends
};

// Once a change of source while acquiring has reached every device, each device's new source has this long
// before the next step: at 1000 fps many times the frames that the source it replaced may still hand over
// (one for each of the stream's buffers, and one more), so a switch that is ignored shows as that source going
// on.
constexpr auto source_time = 60ms;

// The frame sources the run streams, written by the run: an image file larger than the frame (its top-left part
// shows) and a directory of three images, two of them smaller than the frame (the rest of the frame is zero), in
// two of the accepted formats, both lossless. Noise, from a fixed seed: a pixel out of place shows.
class FrameSources {
public:
    FrameSources()
        : root_(std::filesystem::temp_directory_path() / ("qrv_soak_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(directory());
        cv::RNG noise(65);
        const auto image = [&noise](int width, int height) {
            cv::Mat pixels(height, width, CV_8UC3);
            noise.fill(pixels, cv::RNG::UNIFORM, 0, 256);
            return pixels;
        };
        const std::array<cv::Size, 3> sizes{cv::Size(640, 480), cv::Size(600, 440), cv::Size(640, 400)};
        for (int i = 0; i < 3; ++i) {
            const auto name = directory() / ("frame" + std::to_string(i) + (i % 2 ? ".bmp" : ".png"));
            directory_images_[name] = image(sizes[i].width, sizes[i].height);
            cv::imwrite(name.string(), directory_images_[name]);
        }
        file_image_ = image(1280, 720);
        cv::imwrite(file().string(), file_image_);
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
    const cv::Mat& file_image() const { return file_image_; }
    // In the order the directory lists them, which is the order a folder source serves them in.
    std::vector<cv::Mat> directory_images() const
    {
        std::vector<cv::Mat> listed;
        for (const auto& entry : std::filesystem::directory_iterator(directory()))
            listed.push_back(directory_images_.at(entry.path()));
        return listed;
    }

private:
    std::filesystem::path root_;
    std::map<std::filesystem::path, cv::Mat> directory_images_;
    cv::Mat file_image_;
};

// The exposure would cap the rate at about 100 fps; this short one lets the requested rate through.
constexpr const char* short_exposure_us = "100";
// The one sensor effect the run applies, from the set-up on.
constexpr double gain_db = 3.0;

// One round: source and rate changes while acquiring, then user sets loaded while stopped. User set 1 is
// saved with the directory selected and the run's frame size and gain, so loading it after the default set
// streams the directory again into buffers of the same size, and its frames stay predictable. The gain is set
// to the value it has since the set-up: a write while acquiring that leaves every frame as it was.
std::vector<Change> change_plan(const FrameSources& sources)
{
    return {{"AcquisitionFrameRate", "500"},
            {.feature = "GeneratorSourcePath", .value = sources.file().string(), .configures = frame_source::image_file},
            {"Gain", std::to_string(gain_db)},
            {"AcquisitionFrameRate", "1000"},
            {.feature = "GeneratorSourcePath",
             .value = sources.directory().string(),
             .configures = frame_source::image_directory},
            {"GeneratorSourcePath", "/nonexistent/frames", true},
            {"UserSetSelector", "UserSet1"},
            {"UserSetSave", std::nullopt},
            {.feature = "GeneratorSourcePath", .value = "", .configures = frame_source::pattern},
            {.feature = "AcquisitionStop", .stops_source = true},
            {.feature = "DSStopAcquisition", .kind = step::stop_stream, .stops_source = true},
            {"UserSetSelector", "Default"},
            {"UserSetLoad", std::nullopt},
            {"UserSetSelector", "UserSet1"},
            {"UserSetLoad", std::nullopt},
            {"DSStartAcquisition", std::nullopt, false, step::start_stream},
            // User set 1's source.
            {.feature = "AcquisitionStart", .configures = frame_source::image_directory}};
}

// The frame size: small enough that the link's throughput limit lets the requested rate through.
constexpr int frame_width = 640;
constexpr int frame_height = 480;

// Writes every byte of a buffer once, so that memory counts it from the start: the producer fills the most
// recently queued buffer first, and the rest would only become resident when a consumer falls behind.
void touch_buffer(Consumer::ProducerModule& gentl, DS_HANDLE stream, BUFFER_HANDLE buffer, size_t size)
{
    void* base = nullptr;
    if (buffer_info(gentl, stream, buffer, BUFFER_INFO_BASE, base) && base != nullptr)
        std::memset(base, 0, size);
}

struct Options {
    int seconds = 600;
    bool short_run = false; // asked for: a run too short to judge the memory against its limit passes
};

std::optional<Options> parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--short") {
            options.short_run = true;
            continue;
        }
        const char* const last = argument.data() + argument.size();
        const auto [end, error] = std::from_chars(argument.data(), last, options.seconds);
        if (error != std::errc() || end != last || options.seconds <= 0)
            return std::nullopt;
    }
    return options;
}

double resulting_rate(Camera& camera)
{
    const std::optional<double> rate = camera.features->get_float("ResultingFrameRate");
    if (!rate)
        throw SetupFailure("ResultingFrameRate cannot be read");
    return *rate;
}

// Opens the device, sets the run's frame size and rate, and starts its acquisition into its own buffers.
void start_camera(Consumer::ProducerModule& gentl, IF_HANDLE iface, int index, Camera& camera,
                  const ExpectedFrames& expected)
{
    const std::string device = "device " + std::to_string(index) + ": ";
    require(device + "IFOpenDevice", gentl.IFOpenDevice(iface, id_at(gentl.IFGetDeviceID, iface, index).c_str(),
                                                        DEVICE_ACCESS_CONTROL, &camera.device));
    PORT_HANDLE port = nullptr;
    require(device + "DevGetPort", gentl.DevGetPort(camera.device, &port));
    std::string error;
    camera.features = Consumer::GenApiDevice::open(
        {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, port, error);
    if (!camera.features)
        throw SetupFailure(device + error);
    require(device + "Width", camera.features->set("Width", std::to_string(frame_width)));
    require(device + "Height", camera.features->set("Height", std::to_string(frame_height)));
    require(device + "PixelFormat", camera.features->set("PixelFormat", "BGR8"));
    // The run streams sources of other sizes into frames of its own size, as a consumer with fixed buffers does:
    // it does not ask a path to set the size, which the producer would log each time as kept.
    require(device + "GeneratorSourceUpdateDimensions",
            camera.features->set("GeneratorSourceUpdateDimensions", "false"));
    require(device + "ExposureTime", camera.features->set("ExposureTime", short_exposure_us));
    require(device + "Gain", camera.features->set("Gain", std::to_string(gain_db)));
    require(device + "AcquisitionFrameRate", camera.features->set("AcquisitionFrameRate", "1000"));
    require(device + "DevOpenDataStream",
            gentl.DevOpenDataStream(camera.device, id_at(gentl.DevGetDataStreamID, camera.device, 0).c_str(),
                                    &camera.stream));
    camera.payload = stream_counter(gentl, camera.stream, STREAM_INFO_PAYLOAD_SIZE);
    if (camera.payload != expected.frame_bytes())
        throw SetupFailure(device + "payload " + std::to_string(camera.payload) + " bytes, not the " +
                           std::to_string(expected.frame_bytes()) + " of a BGR8 frame");
    camera.sources = std::make_unique<SourceSequence>(expected, buffers_per_stream + 1);
    for (int b = 0; b < buffers_per_stream; ++b) {
        BUFFER_HANDLE buffer = nullptr;
        require(device + "DSAllocAndAnnounceBuffer",
                gentl.DSAllocAndAnnounceBuffer(camera.stream, camera.payload, nullptr, &buffer));
        touch_buffer(gentl, camera.stream, buffer, camera.payload);
        require(device + "DSQueueBuffer", gentl.DSQueueBuffer(camera.stream, buffer));
    }
    require(device + "GCRegisterEvent", gentl.GCRegisterEvent(camera.stream, EVENT_NEW_BUFFER, &camera.new_buffer));
    require(device + "DSStartAcquisition",
            gentl.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE));
    camera.sources->announce(frame_source::pattern, 0);
    require(device + "AcquisitionStart", camera.features->execute("AcquisitionStart"));
    camera.sources->performed();
}

int soak(const Options& options)
{
    const int seconds = options.seconds;
    const FrameSources sources;
    const ExpectedFrames expected(frame_width, frame_height, gain_db, sources.file_image(),
                                  sources.directory_images());
    const std::vector<Change> changes = change_plan(sources);
    Testing::BuiltProducer gentl;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    require("GCInitLib", gentl.GCInitLib());
    gentl.DoAddDevices(device_count, nullptr);
    require("TLOpen", gentl.TLOpen(&system));
    require("TLUpdateInterfaceList", gentl.TLUpdateInterfaceList(system, nullptr, 0));
    require("TLOpenInterface",
            gentl.TLOpenInterface(system, id_at(gentl.TLGetInterfaceID, system, 0).c_str(), &iface));
    require("IFUpdateDeviceList", gentl.IFUpdateDeviceList(iface, nullptr, 0));

    std::array<Camera, device_count> cameras;
    for (int i = 0; i < device_count; ++i) {
        start_camera(gentl, iface, i, cameras[i], expected);
        std::printf("device %d: resulting frame rate %.0f fps\n", i, resulting_rate(cameras[i]));
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> consumers;
    const auto began = std::chrono::steady_clock::now();
    const auto seconds_in = [began] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    for (Camera& camera : cameras)
        consumers.emplace_back([&gentl, &camera, &stop, &expected, &seconds_in] {
            while (!stop) {
                EVENT_NEW_BUFFER_DATA data{};
                size_t size = sizeof data;
                if (gentl.EventGetData(camera.new_buffer, &data, &size, 200) != GC_ERR_SUCCESS)
                    continue;
                uint64_t frame_id = 0;
                size_t filled = 0;
                void* base = nullptr;
                bool8_t incomplete = 0;
                bool8_t new_data = 0;
                const auto info = [&](BUFFER_INFO_CMD command, auto& value) {
                    return buffer_info(gentl, camera.stream, data.BufferHandle, command, value);
                };
                const bool readable = info(BUFFER_INFO_NEW_DATA, new_data) && info(BUFFER_INFO_BASE, base) &&
                                      (!new_data || (info(BUFFER_INFO_FRAMEID, frame_id) &&
                                                     info(BUFFER_INFO_SIZE_FILLED, filled) &&
                                                     info(BUFFER_INFO_IS_INCOMPLETE, incomplete)));
                if (!readable) {
                    ++camera.unreadable;
                    camera.fault("a delivered buffer's info cannot be read");
                } else if (!new_data) {
                    ++camera.returned_unfilled; // a stopping source hands back the buffers it did not fill
                } else {
                    camera.take(frame_id, filled, incomplete != 0, static_cast<const uint8_t*>(base), seconds_in());
                }
                if (base != nullptr)
                    expected.spoil_for_reuse(static_cast<uint8_t*>(base), camera.delivered);
                if (gentl.DSQueueBuffer(camera.stream, data.BufferHandle) != GC_ERR_SUCCESS)
                    camera.fault("a delivered buffer cannot be queued again");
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
    std::atomic<uint64_t> rounds_done{0}; // read while the changer runs
    reserve_resident(memory_by_round, static_cast<std::size_t>(seconds) * 20 + 1000); // a round sleeps 0.37 s
    // Each round starts its steps at the next device: the device a step reaches first streams each source for
    // the shortest time (until the step that replaces it reaches it first again), the last one the longest.
    auto change_round = [&] {
        const std::size_t first_device = rounds_done % cameras.size();
        for (const Change& change : changes) {
            for (std::size_t k = 0; k < cameras.size(); ++k) {
                Camera& camera = cameras[(first_device + k) % cameras.size()];
                const auto start = std::chrono::steady_clock::now();
                const bool configures = change.configures && !change.refused;
                if (configures)
                    camera.sources->announce(*change.configures, rounds_done);
                if (change.stops_source)
                    camera.sources->interrupt();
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
                    if (configures)
                        camera.sources->performed();
                }
                std::this_thread::sleep_for(2ms);
            }
            if (change.kind == step::stop_stream)
                memory_by_round.push_back(sample_memory());
            if (change.configures && !change.refused)
                std::this_thread::sleep_for(source_time);
        }
        ++rounds_done;
    };
    // The frames each device delivered at its own pace and the rounds done, sampled from here to the end of the
    // changes: once before them, once a period over the run's seconds, and over its last round, which ends within
    // the stall limit.
    DeliveryTimeline timeline(cameras.size(), static_cast<std::size_t>((std::chrono::seconds(seconds) + stall_limit) /
                                                                      delivery_period) + 2);
    const memory_sample at_start = sample_memory();
    const auto sample_delivery = [&] {
        std::vector<uint64_t> frames;
        for (const Camera& camera : cameras)
            frames.push_back(camera.sources->paced_frames());
        timeline.sample(seconds_in(), rounds_done.load(), frames);
    };
    sample_delivery();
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
    while (std::chrono::steady_clock::now() < end && !stalled()) {
        std::this_thread::sleep_for(delivery_period);
        sample_delivery();
    }
    stop_changes = true;
    while (!changes_ended && !stalled()) {
        std::this_thread::sleep_for(delivery_period);
        sample_delivery();
    }
    if (!changes_ended) {
        // The changer is stuck inside the producer: nothing can be closed cleanly any more.
        std::printf("FAIL: setting %s has not returned for %lld s\n", change_feature.load(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(stall_limit).count()));
        std::fflush(stdout);
        std::_Exit(3);
    }
    changer.join();
    sample_delivery();
    for (Camera& camera : cameras)
        camera.sources->interrupt();
    stop = true;
    for (auto& consumer : consumers)
        consumer.join();

    uint64_t faults = 0;
    bool misdelivered = false; // a device's delivery or its restarts judged wrong
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    for (int i = 0; i < device_count; ++i) {
        Camera& camera = cameras[i];
        const SourceSequence& sequence = *camera.sources;
        require("AcquisitionStop", camera.features->execute("AcquisitionStop"));
        require("DSStopAcquisition", gentl.DSStopAcquisition(camera.stream, ACQ_STOP_FLAGS_DEFAULT));
        const uint64_t underruns = stream_counter(gentl, camera.stream, STREAM_INFO_NUM_UNDERRUN);
        faults += camera.faults();
        std::printf("device %d: delivered %llu, lost by underrun %llu, unexplained gaps %llu, IDs delivered again "
                    "%llu, out of order %llu, incomplete %llu, wrong size %llu, unreadable %llu, returned unfilled "
                    "%llu\n",
                    i, count(camera.delivered), count(underruns), count(camera.ids.skipped()),
                    count(camera.ids.repeated()), count(camera.ids.backwards()), count(camera.incomplete),
                    count(camera.wrong_size), count(camera.unreadable), count(camera.returned_unfilled));
        std::printf("  bytes: %llu frames compared (test pattern %llu, image file %llu, image folder %llu), %llu "
                    "differ from what their source must deliver\n",
                    count(sequence.checked()), count(sequence.frames_of(frame_source::pattern)),
                    count(sequence.frames_of(frame_source::image_file)),
                    count(sequence.frames_of(frame_source::image_directory)), count(sequence.wrong()));
        std::printf("  sources: %llu frame-ID restarts for %llu reconfigurations, %llu of whose sources delivered; "
                    "restarts without one %llu, new sources that went on counting %llu\n",
                    count(sequence.restarts()), count(sequence.reconfigurations()),
                    count(sequence.reconfigurations_delivered()), count(sequence.restarts_unannounced()),
                    count(sequence.changes_without_restart()));
        const DeliveryTimeline::Verdict delivery = timeline.judge(static_cast<std::size_t>(i));
        std::printf("  delivery: %s\n", delivery.summary.c_str());
        const SourceWindows::Verdict windows = sequence.judge_windows();
        std::printf("  sources' time: %s\n", windows.summary.c_str());
        if (!camera.first_fault.empty())
            std::printf("  first fault: %s\n", camera.first_fault.c_str());
        for (const std::string& failure : camera.ids.failures())
            std::printf("FAIL: device %d: %s\n", i, failure.c_str());
        if (const std::optional<std::string> wrong = sequence.wrong_failure())
            std::printf("FAIL: device %d %s\n", i, wrong->c_str());
        if (!sequence.restarts_match()) {
            misdelivered = true;
            std::printf("FAIL: device %d restarted its frame IDs %llu times for %llu reconfigurations whose sources "
                        "delivered\n",
                        i, count(sequence.restarts()), count(sequence.reconfigurations_delivered()));
        }
        for (const auto* failures : {&delivery.failures, &windows.failures})
            for (const std::string& failure : *failures) {
                misdelivered = true;
                std::printf("FAIL: device %d %s\n", i, failure.c_str());
            }
        camera.features.reset();
    }

    // Closed module by module, and counted while the library is still open: its close ends every handle. Each
    // DSClose ends two, the stream's and its new-buffer event's; what the device still holds of a closed stream
    // would go only with the device.
    const uint64_t handles_open = gentl.HandleMapCount();
    int streams_closed = 0;
    int modules_closed = 0;
    for (Camera& camera : cameras)
        streams_closed += gentl.DSClose(camera.stream) == GC_ERR_SUCCESS ? 1 : 0;
    const uint64_t handles_ended_by_streams = handles_open - gentl.HandleMapCount();
    for (Camera& camera : cameras)
        modules_closed += gentl.DevClose(camera.device) == GC_ERR_SUCCESS ? 1 : 0;
    modules_closed += gentl.IFClose(iface) == GC_ERR_SUCCESS ? 1 : 0;
    modules_closed += gentl.TLClose(system) == GC_ERR_SUCCESS ? 1 : 0;
    const uint64_t handles_left = gentl.HandleMapCount();
    const uint64_t objects_left = gentl.ObjectTrackerCount();
    require("GCCloseLib", gentl.GCCloseLib());
    const bool closes_fail = streams_closed != device_count || handles_ended_by_streams != 2 * device_count ||
                             modules_closed != device_count + 2 || handles_left != 0 || objects_left != 0;

    const std::size_t rounds = memory_by_round.size();
    std::printf("change rounds %llu, accepted changes %llu, refused as meant %llu, refused wrongly %llu\n",
                count(rounds), count(accepted), count(expected_refusals), count(change_failures));
    for (const auto& [feature, reason] : refusals)
        std::printf("  %s refused: %s\n", feature.c_str(), reason.c_str());
    std::printf("slowest change: %s, %lld ms\n", slowest_change.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
    std::printf("streams closed %d of %d, ending %llu of %llu handles (2 each); other modules closed %d of %d; "
                "then handles left %llu, objects left %llu\n",
                streams_closed, device_count, count(handles_ended_by_streams), count(handles_open), modules_closed,
                device_count + 2, count(handles_left), count(objects_left));
    std::vector<MemorySeries> memory{{heap_in_use, at_start.heap_kib, {}},
                                     {resident_memory, at_start.resident_kib, {}}};
    for (const memory_sample& sample : memory_by_round) {
        memory[0].after_round.push_back(sample.heap_kib);
        memory[1].after_round.push_back(sample.resident_kib);
    }
    const MemoryVerdict memory_verdict = judge_memory(memory, options.short_run);
    for (const std::string& line : memory_verdict.lines)
        std::printf("%s\n", line.c_str());
    for (const std::string& failure : memory_verdict.failures)
        std::printf("FAIL: %s\n", failure.c_str());
    if (faults != 0)
        std::printf("FAIL: %llu frames lost or damaged by the producer\n", count(faults));
    if (change_failures != 0)
        std::printf("FAIL: %llu changes answered otherwise than meant\n", count(change_failures));
    if (closes_fail)
        std::printf("FAIL: a module did not close, or handles or objects outlived every close\n");
    const bool failed =
        !memory_verdict.failures.empty() || faults != 0 || change_failures != 0 || misdelivered || closes_fail;
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocks of 128 KiB and more (buffers, frames, decoded images) are mapped on their own and given back when
    // freed, as they are before glibc first raises its threshold: carved from the allocator's pools, which
    // never shrink, they make the resident memory grow in steps of a frame now and then, with no leak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: hostile_soak_run [seconds] [--short]\n");
        return 2;
    }
    try {
        return soak(*options);
    } catch (const SetupFailure& failure) {
        std::printf("FAIL: %s\n", failure.what());
        return 2;
    }
}
