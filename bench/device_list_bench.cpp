// Configuration files through the loaded producer, as the grab tool uses them, each run in a process of its own,
// whose heap starts empty as a consumer's does: in one process a run would reuse or first return the memory of the
// one before, by chance. An iteration is a round of one run per file; a file's figure is its fastest run, since a
// busy machine only ever slows a run, and the rounds interleave the files so that a busy spell slows all alike.
// - Files of 1,000, 10,000 and 100,000 minimal devices: the system loads the file, the interface lists the
//   devices, the consumer asks each one's ID and model and opens the last one, then closes everything.
// - A file of unknown keys beside one of the same size of known devices: the system's load of each.
// - The peak memory of the system's load against the file's size: files of devices with a dozen values, and files
//   of the same sizes nested as deep as a load takes, in arrays under a key of their own.
#include "support/ProducerSession.h"

#include <GenTL/GenTL_producer_ext.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace GenTL;

namespace {

namespace fs = std::filesystem;

// A configuration file for the runs; removed with the object.
class ConfigFile {
public:
    ConfigFile(const std::string& name, const std::string& text)
        : path_(fs::temp_directory_path() / ("qrv_bench_" + name + "_" + std::to_string(::getpid()) + ".json")),
          bytes_(text.size())
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ConfigFile() { fs::remove(path_); }
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    const fs::path& path() const { return path_; }
    std::size_t bytes() const { return bytes_; }

private:
    fs::path path_;
    std::size_t bytes_;
};

// `count` device entries, each made by `entry` from its number.
template <typename Entry>
std::string devices_file(uint32_t count, Entry&& entry)
{
    std::string text = R"({"Devices":[)";
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += entry(i);
    }
    return text + "]}";
}

// Devices that give only their Id.
std::string minimal_devices(uint32_t count)
{
    return devices_file(count, [](uint32_t i) { return fmt::format(R"({{"Device":{{"Id":"cam{}"}}}})", i); });
}

// The processor seconds each step of one run took.
struct RunTimes {
    double load = 0;   // TLOpen, which reads the file and makes the devices
    double update = 0; // the interface list, the interface's opening and its device list
    double list = 0;   // every device's ID and model, by index
    double open = 0;   // IFOpenDevice of the last device
    double close = 0;  // from DevClose to GCCloseLib
};

// The process's processor time, not wall time: on a machine with more work than processors a long run is
// preempted more often than a short one, which would make the growth look faster than it is.
class ProcessorStopwatch {
public:
    // The seconds since the last lap.
    double lap()
    {
        const double now = qrv_bench::process_cpu_seconds();
        const double seconds = now - last_;
        last_ = now;
        return seconds;
    }

private:
    double last_ = qrv_bench::process_cpu_seconds();
};

RunTimes load_list_open(GenTL::Consumer::ProducerModule& gentl, uint32_t expected_devices)
{
    RunTimes times;
    qrv_bench::check(gentl.GCInitLib(), "GCInitLib");
    ProcessorStopwatch watch;
    TL_HANDLE system = nullptr;
    qrv_bench::check(gentl.TLOpen(&system), "TLOpen");
    times.load = watch.lap();

    qrv_bench::check(gentl.TLUpdateInterfaceList(system, nullptr, 0), "TLUpdateInterfaceList");
    const std::string interface_id =
        qrv_bench::id_text([&](char* t, size_t* s) { return gentl.TLGetInterfaceID(system, 0, t, s); });
    IF_HANDLE iface = nullptr;
    qrv_bench::check(gentl.TLOpenInterface(system, interface_id.c_str(), &iface), "TLOpenInterface");
    qrv_bench::check(gentl.IFUpdateDeviceList(iface, nullptr, 0), "IFUpdateDeviceList");
    times.update = watch.lap();

    uint32_t count = 0;
    qrv_bench::check(gentl.IFGetNumDevices(iface, &count), "IFGetNumDevices");
    if (count != expected_devices) {
        std::fprintf(stderr, "%u devices listed, %u in the file\n", count, expected_devices);
        std::abort();
    }
    std::string id;
    std::array<char, 256> model{};
    for (uint32_t i = 0; i < count; ++i) {
        id = qrv_bench::id_text([&](char* t, size_t* s) { return gentl.IFGetDeviceID(iface, i, t, s); });
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = model.size();
        qrv_bench::check(gentl.IFGetDeviceInfo(iface, id.c_str(), DEVICE_INFO_MODEL, &type, model.data(), &size),
                         "IFGetDeviceInfo");
    }
    times.list = watch.lap();

    DEV_HANDLE device = nullptr;
    qrv_bench::check(gentl.IFOpenDevice(iface, id.c_str(), DEVICE_ACCESS_CONTROL, &device), "IFOpenDevice");
    times.open = watch.lap();

    gentl.DevClose(device);
    gentl.IFClose(iface);
    gentl.TLClose(system);
    gentl.GCCloseLib();
    times.close = watch.lap();
    return times;
}

// One run in a child process, which reports its times through a pipe.
// `quiet`: the producer's warnings go nowhere.
RunTimes load_list_open_in_child(const ConfigFile& file, uint32_t devices, bool quiet = false)
{
    std::array<int, 2> pipe_ends{};
    qrv_bench::check(::pipe(pipe_ends.data()) == 0 ? GC_ERR_SUCCESS : GC_ERR_ERROR, "pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (quiet)
            ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        ::setenv(HCY_CONFIG_FILE_VARIABLE, file.path().c_str(), 1);
        GenTL::Consumer::ProducerModule gentl(QRV_PRODUCER_PATH);
        const RunTimes times = load_list_open(gentl, devices);
        const bool written = ::write(pipe_ends[1], &times, sizeof times) == static_cast<ssize_t>(sizeof times);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    RunTimes times;
    const bool read = child > 0 && ::read(pipe_ends[0], &times, sizeof times) == static_cast<ssize_t>(sizeof times);
    ::close(pipe_ends[0]);
    int status = 0;
    const bool exited = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
    qrv_bench::check(read && exited ? GC_ERR_SUCCESS : GC_ERR_ERROR, "the run's child process");
    return times;
}

constexpr std::array<uint32_t, 3> device_counts{1'000, 10'000, 100'000};

double total_seconds(const RunTimes& run)
{
    return run.load + run.update + run.list + run.open + run.close;
}

void BM_DeviceListGrowth(benchmark::State& state)
{
    std::vector<std::unique_ptr<ConfigFile>> files;
    for (const uint32_t devices : device_counts)
        files.push_back(std::make_unique<ConfigFile>(fmt::format("devices_{}", devices), minimal_devices(devices)));
    std::array<std::optional<RunTimes>, device_counts.size()> fastest;
    for (auto _ : state) {
        double round = 0;
        for (std::size_t size = 0; size < device_counts.size(); ++size) {
            const RunTimes run = load_list_open_in_child(*files[size], device_counts[size]);
            round += total_seconds(run);
            if (!fastest[size] || total_seconds(run) < total_seconds(*fastest[size]))
                fastest[size] = run;
        }
        state.SetIterationTime(round);
    }
    for (std::size_t size = 0; size < device_counts.size(); ++size) {
        const RunTimes& run = fastest[size].value();
        for (const auto& [name, seconds] : {std::pair{"ms", total_seconds(run)}, {"load_ms", run.load},
                                            {"update_ms", run.update}, {"list_ms", run.list},
                                            {"open_ms", run.open}, {"close_ms", run.close}})
            state.counters[fmt::format("{}_{}", name, device_counts[size])] = seconds * 1e3;
    }
}

BENCHMARK(BM_DeviceListGrowth)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr uint32_t known_device_count = 10'000;
constexpr uint32_t unknown_key_device_count = 10;

// Devices with a dozen values each, as a kept file holds them.
std::string known_devices(uint32_t count)
{
    return devices_file(count, [](uint32_t i) {
        return fmt::format(R"({{"Device":{{"Id":"cam{}"}},"Properties":{{"AcquisitionFrameRate":60.0,)"
                           R"("ExposureAuto":0,"ExposureTime":5000.0,"Gain":6.0,"GainAuto":0,"Height":480,)"
                           R"("OffsetX":8,"OffsetY":4,"PixelFormat":17301505,"ReverseX":true,"TriggerMode":false,)"
                           R"("Width":640}}}})",
                           i);
    });
}

// `count` devices whose property sets hold nothing but unknown keys, the file `bytes` long within one key.
std::string unknown_keys(uint32_t count, std::size_t bytes)
{
    constexpr std::size_t key_bytes = std::string_view(R"("UnknownFeature000000":0,)").size();
    const std::size_t keys_per_device = bytes / key_bytes / count;
    return devices_file(count, [keys_per_device](uint32_t i) {
        std::string entry = fmt::format(R"({{"Device":{{"Id":"cam{}"}},"Properties":{{)", i);
        for (std::size_t key = 0; key < keys_per_device; ++key)
            entry += fmt::format(R"({}"UnknownFeature{:06}":0)", key == 0 ? "" : ",", key);
        return entry + "}}";
    });
}

// The system's load (TLOpen) of a file of unknown keys, whose warnings name five and count the rest, against the
// load of a file of the same size of known devices.
void BM_UnknownKeysLoad(benchmark::State& state)
{
    const ConfigFile known("known_devices", known_devices(known_device_count));
    const ConfigFile unknown("unknown_keys", unknown_keys(unknown_key_device_count, known.bytes()));
    std::optional<double> fastest_known;
    std::optional<double> fastest_unknown;
    for (auto _ : state) {
        const double known_seconds = load_list_open_in_child(known, known_device_count).load;
        const double unknown_seconds = load_list_open_in_child(unknown, unknown_key_device_count, true).load;
        fastest_known = std::min(fastest_known.value_or(known_seconds), known_seconds);
        fastest_unknown = std::min(fastest_unknown.value_or(unknown_seconds), unknown_seconds);
        state.SetIterationTime(known_seconds + unknown_seconds);
    }
    state.counters["known_ms"] = *fastest_known * 1e3;
    state.counters["unknown_ms"] = *fastest_unknown * 1e3;
    state.counters["unknown_of_known"] = *fastest_unknown / *fastest_known;
    state.counters["known_bytes"] = static_cast<double>(known.bytes());
    state.counters["unknown_bytes"] = static_cast<double>(unknown.bytes());
}

BENCHMARK(BM_UnknownKeysLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// The most levels of objects and arrays a load takes: the root, "Deep", and the nested arrays in it.
constexpr std::size_t deepest_nesting = 256;

// `bytes` (or a few more) of arrays nested as deep as a load takes, beside an empty "Devices".
std::string deepest_arrays(std::size_t bytes)
{
    const std::size_t levels = deepest_nesting - 2;
    const std::string nested = std::string(levels, '[') + std::string(levels, ']');
    std::string text = R"({"Devices":[],"Deep":[)";
    while (text.size() + nested.size() + 2 < bytes)
        text.append(nested).append(1, ',');
    text += nested;
    return text + "]}";
}

// The peak resident memory, in bytes, of a process that loads the file as the system opens (TLOpen) and closes.
double peak_of_load_in_child(const ConfigFile& file)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The load warns of the key "Deep".
        ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        ::setenv(HCY_CONFIG_FILE_VARIABLE, file.path().c_str(), 1);
        GenTL::Consumer::ProducerModule gentl(QRV_PRODUCER_PATH);
        TL_HANDLE system = nullptr;
        const bool opened = gentl.GCInitLib() == GC_ERR_SUCCESS && gentl.TLOpen(&system) == GC_ERR_SUCCESS;
        gentl.TLClose(system);
        gentl.GCCloseLib();
        ::_exit(opened ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    const bool exited =
        child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    qrv_bench::check(exited ? GC_ERR_SUCCESS : GC_ERR_ERROR, "the load's child process");
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// Peak memory against file size, for flat files of known devices and files nested as deep as a load takes, each
// of the same size as one of the flat files; beside a file of no device, whose peak is the process's own. A
// figure is the least of its runs.
void BM_LoadPeakMemory(benchmark::State& state)
{
    const uint32_t devices = static_cast<uint32_t>(state.range(0));
    const ConfigFile empty("peak_empty", R"({"Devices":[]})");
    const ConfigFile flat("peak_flat", known_devices(devices));
    const ConfigFile deep("peak_deep", deepest_arrays(flat.bytes()));
    std::optional<double> least_empty;
    std::optional<double> least_flat;
    std::optional<double> least_deep;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto least = [](std::optional<double>& kept, double peak) { kept = std::min(kept.value_or(peak), peak); };
        least(least_empty, peak_of_load_in_child(empty));
        least(least_flat, peak_of_load_in_child(flat));
        least(least_deep, peak_of_load_in_child(deep));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    constexpr double megabyte = 1 << 20;
    state.counters["file_MB"] = static_cast<double>(flat.bytes()) / megabyte;
    state.counters["deep_file_MB"] = static_cast<double>(deep.bytes()) / megabyte;
    state.counters["process_MB"] = *least_empty / megabyte;
    state.counters["flat_peak_MB"] = *least_flat / megabyte;
    state.counters["deep_peak_MB"] = *least_deep / megabyte;
    // What the load takes beyond the process's own, per byte of the file.
    state.counters["flat_per_byte"] = (*least_flat - *least_empty) / static_cast<double>(flat.bytes());
    state.counters["deep_per_byte"] = (*least_deep - *least_empty) / static_cast<double>(deep.bytes());
}

BENCHMARK(BM_LoadPeakMemory)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
