// The virtual stream through the loaded producer: the buffer cycle of a consumer at the device's
// maximum rate, and the achieved against the requested frame rate.
#include "support/AllocationCounter.h"
#include "support/MemcpyLimit.h"
#include "support/ProducerSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace GenTL;

namespace {

uint64_t steady_now_ns()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// One benchmark run of the device: 640x480 Mono8, exposure and link limit out of the way, `rate`
// requested, `buffer_count` buffers queued, acquiring from construction to destruction.
class AcquisitionRun {
public:
    AcquisitionRun(benchmark::State& state, double rate, bool transform, std::size_t buffer_count) : s_(qrv_bench::shared_session())
    {
        const std::pair<const char*, std::string> settings[] = {
            {"Width", "640"},
            {"Height", "480"},
            {"PixelFormat", "Mono8"},
            {"GeneratorTransformEnable", transform ? "true" : "false"},
            {"ExposureAuto", "Off"},
            {"ExposureTime", "1"},
            {"DeviceLinkThroughputLimitMode", "Off"},
            {"AcquisitionFrameRate", std::to_string(rate)},
        };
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
    AcquisitionRun run(state, 1e6, transform, 16);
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
// frame timestamp of the run.
void BM_Pacing(benchmark::State& state)
{
    const auto requested = static_cast<double>(state.range(0));
    AcquisitionRun run(state, requested, false, 16);
    if (!run.started())
        return;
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
    const double achieved =
        last > first ? static_cast<double>(state.iterations() - 1) * 1e9 / static_cast<double>(last - first) : 0.0;
    state.counters["requested_fps"] = requested;
    state.counters["achieved_fps"] = achieved;
    state.counters["error_pct"] = achieved > 0.0 ? (achieved - requested) / requested * 100.0 : -100.0;
}
BENCHMARK(BM_Pacing)->ArgName("fps")->Arg(30)->Arg(120)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
