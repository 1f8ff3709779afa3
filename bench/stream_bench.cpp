// The virtual stream through the loaded producer: the buffer cycle of a consumer at the device's
// maximum rate, the achieved against the requested frame rate, the rate of an image folder, and how long the
// port writes that start or change a stream of the largest frames keep the consumer waiting.
#include "support/AllocationCounter.h"
#include "support/MemcpyLimit.h"
#include "support/ProducerSession.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace GenTL;

namespace {

uint64_t steady_now_ns()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

using Settings = std::vector<std::pair<const char*, std::string>>;

// 640x480 Mono8 at `rate`, exposure and link limit out of the way.
Settings mono8_settings(double rate, bool transform)
{
    return {
        {"Width", "640"},
        {"Height", "480"},
        {"PixelFormat", "Mono8"},
        {"GeneratorTransformEnable", transform ? "true" : "false"},
        {"ExposureAuto", "Off"},
        {"ExposureTime", "1"},
        {"DeviceLinkThroughputLimitMode", "Off"},
        {"AcquisitionFrameRate", std::to_string(rate)},
    };
}

// One benchmark run of the device with the given settings, `buffer_count` buffers queued, acquiring from
// construction to destruction.
class AcquisitionRun {
public:
    AcquisitionRun(benchmark::State& state, const Settings& settings, std::size_t buffer_count)
        : s_(qrv_bench::shared_session())
    {
        for (const auto& [name, value] : settings) {
            if (const auto failure = s_.set(name, value); !failure.empty()) {
                state.SkipWithError((std::string(name) + " = " + value + ": " + failure).c_str());
                return;
            }
        }
        payload_ = static_cast<std::size_t>(s_.integer("PayloadSize"));
        s_.queue_buffers(buffer_count, payload_);
        qrv_bench::check(s_.gentl.DSStartAcquisition(s_.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE),
                         "DSStartAcquisition");
        if (const auto failure = s_.execute("AcquisitionStart"); !failure.empty()) {
            state.SkipWithError(("AcquisitionStart: " + failure).c_str());
            return;
        }
        started_ = true;
    }
    ~AcquisitionRun() { s_.release_buffers(); }

    bool started() const { return started_; }
    std::size_t payload() const { return payload_; }

    struct Frame {
        BUFFER_HANDLE buffer = nullptr;
        uint64_t timestamp_ns = 0;
    };
    // The next delivered buffer, or an empty frame after a second.
    Frame wait_frame()
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        if (s_.gentl.EventGetData(s_.new_buffer, &data, &size, 1000) != GC_ERR_SUCCESS)
            return {};
        uint64_t timestamp = 0;
        size_t timestamp_size = sizeof timestamp;
        INFO_DATATYPE type{};
        s_.gentl.DSGetBufferInfo(s_.stream, data.BufferHandle, BUFFER_INFO_TIMESTAMP_NS, &type, &timestamp,
                                 &timestamp_size);
        return {data.BufferHandle, timestamp};
    }
    void requeue(BUFFER_HANDLE buffer) { s_.gentl.DSQueueBuffer(s_.stream, buffer); }
    uint64_t underruns() { return s_.stream_count(STREAM_INFO_NUM_UNDERRUN); }

private:
    qrv_bench::ProducerSession& s_;
    std::size_t payload_ = 0;
    bool started_ = false;
};

double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// A consumer that waits for each buffer and queues it again at once. Wake-up latency runs from the frame's
// timestamp (taken when its fill begins) to the return of EventGetData.
void BM_BufferCycle_MaxRate(benchmark::State& state)
{
    const bool transform = state.range(0) != 0;
    AcquisitionRun run(state, mono8_settings(1e6, transform), 16);
    if (!run.started())
        return;
    std::vector<double> wake_us;
    wake_us.reserve(static_cast<std::size_t>(state.max_iterations));
    uint64_t allocations = 0;
    const uint64_t underruns_before = run.underruns();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        AcquisitionRun::Frame frame;
        allocations += qrv_bench::count_allocations([&] { frame = run.wait_frame(); });
        const uint64_t woke = steady_now_ns();
        if (frame.buffer == nullptr) {
            state.SkipWithError("no frame within a second");
            break;
        }
        wake_us.push_back(static_cast<double>(woke - frame.timestamp_ns) / 1e3);
        allocations += qrv_bench::count_allocations([&] { run.requeue(frame.buffer); });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    const double fps = frames / seconds;
    const double memcpy_fps = 1e9 / qrv_bench::memcpy_ns(run.payload());
    state.counters["fps"] = fps;
    state.counters["memcpy_fps"] = memcpy_fps;
    state.counters["fps_of_memcpy"] = fps / memcpy_fps;
    state.counters["underruns"] = static_cast<double>(run.underruns() - underruns_before);
    state.counters["wake_p50_us"] = percentile(wake_us, 0.50);
    state.counters["wake_p99_us"] = percentile(wake_us, 0.99);
    state.counters["allocs_per_cycle"] = allocations / std::max(frames, 1.0);
    state.SetBytesProcessed(static_cast<int64_t>(frames) * static_cast<int64_t>(run.payload()));
}
BENCHMARK(BM_BufferCycle_MaxRate)->ArgName("transform")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The consumer keeps every buffer queued; the achieved rate is measured between the first and the last
// frame timestamp of the run, and the process's processor time over the run's wall time is the share of one
// core that pacing the stream and consuming it cost (cpu_pct).
void BM_Pacing(benchmark::State& state)
{
    const auto requested = static_cast<double>(state.range(0));
    AcquisitionRun run(state, mono8_settings(requested, false), 16);
    if (!run.started())
        return;
    const double cpu_start = qrv_bench::process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    uint64_t first = 0;
    uint64_t last = 0;
    for (auto _ : state) {
        const auto frame = run.wait_frame();
        if (frame.buffer == nullptr) {
            state.SkipWithError("no frame within a second");
            break;
        }
        if (first == 0)
            first = frame.timestamp_ns;
        last = frame.timestamp_ns;
        run.requeue(frame.buffer);
    }
    const double cpu_seconds = qrv_bench::process_cpu_seconds() - cpu_start;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double achieved =
        last > first ? static_cast<double>(state.iterations() - 1) * 1e9 / static_cast<double>(last - first) : 0.0;
    state.counters["cpu_pct"] = cpu_seconds / seconds * 100.0;
    state.counters["requested_fps"] = requested;
    state.counters["achieved_fps"] = achieved;
    state.counters["error_pct"] = achieved > 0.0 ? (achieved - requested) / requested * 100.0 : -100.0;
}
BENCHMARK(BM_Pacing)->ArgName("fps")->Arg(30)->Arg(120)->Arg(500)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// A folder of distinct 1920 x 1080 PNG images, written once per process and removed at its end.
class ImageFolder {
public:
    static constexpr int image_count = 8;

    ImageFolder() : path_(std::filesystem::temp_directory_path() / ("qrv_bench_folder_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        for (int i = 0; i < image_count; ++i) {
            cv::Mat image(1080, 1920, CV_8UC3);
            // Smooth runs and busy stretches, another mix in every image, as in a photograph.
            image.forEach<cv::Vec3b>([i](cv::Vec3b& pixel, const int* at) {
                const int y = at[0];
                const int x = at[1];
                pixel = cv::Vec3b(static_cast<uint8_t>(x / 8 + y / 4 + 17 * i), static_cast<uint8_t>((x * y) / 512 + 29 * i),
                                  static_cast<uint8_t>(((x ^ y) & 0x3f) + 53 * i));
            });
            cv::imwrite((path_ / ("frame" + std::to_string(i) + ".png")).string(), image);
        }
    }
    ~ImageFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An image folder streamed as BGR8 at 30 fps, the consumer queueing every buffer again at once. The first
// pass decodes every file (first_pass_fps); later passes use the decoded images the source keeps, and their
// rate, counted by the consumer's clock, is the benchmark's (achieved_fps).
void BM_ImageFolder(benchmark::State& state)
{
    static const ImageFolder folder;
    constexpr double requested = 30.0;
    const Settings settings = {
        {"GeneratorSourcePath", folder.path().string()},
        {"Width", "1920"},
        {"Height", "1080"},
        {"PixelFormat", "BGR8"},
        {"GeneratorTransformEnable", "true"},
        {"ExposureAuto", "Off"},
        {"ExposureTime", "1"},
        {"DeviceLinkThroughputLimitMode", "Off"},
        {"AcquisitionFrameRate", std::to_string(requested)},
    };
    {
        AcquisitionRun run(state, settings, 8);
        if (!run.started())
            return;
        const auto take = [&run] {
            const auto frame = run.wait_frame();
            if (frame.buffer != nullptr)
                run.requeue(frame.buffer);
            return frame.buffer != nullptr;
        };
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ImageFolder::image_count; ++i) {
            if (!take()) {
                state.SkipWithError("no frame within a second");
                return;
            }
        }
        const auto first_pass = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (!take()) {
                state.SkipWithError("no frame within a second");
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first_pass).count();
        state.counters["requested_fps"] = requested;
        state.counters["first_pass_fps"] =
            ImageFolder::image_count / std::chrono::duration<double>(first_pass - start).count();
        state.counters["achieved_fps"] = static_cast<double>(state.iterations()) / seconds;
    }
    qrv_bench::shared_session().set("GeneratorSourcePath", "");
}
BENCHMARK(BM_ImageFolder)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);

// A raw write to a remote device register, past the limits that the features declare.
GC_ERROR write_register(qrv_bench::ProducerSession& s, std::string_view name, const void* bytes, size_t size)
{
    const auto& table = VirtualCamera::remote_device_registers;
    const auto row = std::ranges::find(table, name, &VirtualCamera::remote_register_row::register_name);
    if (row == table.end())
        return GC_ERR_INVALID_ADDRESS;
    const auto address = VirtualCamera::remote_register_address(static_cast<std::size_t>(row - table.begin()));
    return s.gentl.GCWritePort(s.port, address, bytes, &size);
}

GC_ERROR write_size(qrv_bench::ProducerSession& s, uint32_t width, uint32_t height)
{
    const GC_ERROR status = write_register(s, "WidthRegister", &width, sizeof width);
    return status != GC_ERR_SUCCESS ? status : write_register(s, "HeightRegister", &height, sizeof height);
}

// After a raw write of 16384 x 16384 (a BGR8 stream drawn through the transform: a pattern image of 768 MiB),
// the write of AcquisitionStart (source_reset:0), or of an empty GeneratorSourcePath while the acquisition
// runs (source_reset:1), timed from the call to its return. No buffer is queued, so no frame is drawn: what
// is timed is the set-up that the write does in the consumer's thread.
void BM_LargeFramePortWrite(benchmark::State& state)
{
    auto& s = qrv_bench::shared_session();
    const bool source_reset = state.range(0) != 0;
    constexpr std::array<uint8_t, 1> run{1};
    constexpr std::array<char, 1> empty_path{'\0'};
    if (const auto failure = s.set("PixelFormat", "BGR8") + s.set("GeneratorTransformEnable", "true");
        !failure.empty() || write_size(s, 16384, 16384) != GC_ERR_SUCCESS) {
        state.SkipWithError(("16384 x 16384 BGR8 not set: " + failure).c_str());
        return;
    }
    double slowest_ms = 0.0;
    for (auto _ : state) {
        if (source_reset && write_register(s, "AcquisitionStartRegister", run.data(), run.size()) != GC_ERR_SUCCESS) {
            state.SkipWithError("AcquisitionStart refused");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const GC_ERROR status =
            source_reset ? write_register(s, "GeneratorSourcePath_Register", empty_path.data(), empty_path.size())
                         : write_register(s, "AcquisitionStartRegister", run.data(), run.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        write_register(s, "AcquisitionStopRegister", run.data(), run.size());
        if (status != GC_ERR_SUCCESS) {
            state.SkipWithError("the write was refused");
            break;
        }
        state.SetIterationTime(seconds);
        slowest_ms = std::max(slowest_ms, seconds * 1e3);
    }
    state.counters["slowest_ms"] = slowest_ms;
    write_size(s, 640, 480);
}
BENCHMARK(BM_LargeFramePortWrite)
    ->ArgName("source_reset")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
