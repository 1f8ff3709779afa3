// Random writes to every module's port, the remote device's included: records of (port, address, length,
// bytes). The producer must answer a code within a bound of time (see PortWriteTiming.h), and closing it must
// leave no handle or object behind.
#include "FirstDevice.h"
#include "PortWriteTiming.h"

#include <GenTL/GenTL_producer_ext.h>
#include <fmt/format.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace GenTL;

// The sanitizer's shadow of frame-sized heap blocks in huge pages, and kept when a block is freed instead of
// given back: faulting it in afresh for every block of a large frame took most of the campaign's time and most
// of a port write's (see PortWriteTiming.h). Options given in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options()
{
    return "no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1099511627776";
}

namespace {

// The inputs of the open session, as files that libFuzzer runs again when named on its command line.
class SessionInputs {
public:
    void restart()
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
    }

    void add(int number, const uint8_t* data, size_t size)
    {
        std::ofstream(folder_ / fmt::format("{:06}", number), std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    const std::filesystem::path folder_ = "session_inputs";
};

// One producer stays open across inputs: the first access of each port builds that module's GenApi document
// and register map, which took nearly all the time of an input when every input opened a fresh producer.
// It is closed, checked for leftovers and opened afresh every `inputs_per_session` inputs, and as soon as a
// port stops answering (a written reset closes the device). An input may fail only because of what the
// inputs before it set, so each input that ran since the last opening is kept in `session_inputs/`, one
// file each, numbered in the order they ran; scripts/fuzz.sh copies them beside a finding. Running them and
// then the finding in one process, in that order, opens the producer as the campaign did and repeats the state.
// The device starts with small frames, so that an AcquisitionStart allocates little until written sizes grow.
// Leaks are looked for after a close, when no thread of the producer runs, every `closes_per_leak_check`
// closes (a check scans the whole heap) and at exit; scripts/fuzz.sh turns off libFuzzer's own check after
// every input for this target. That one runs beside the producer's threads, and clang 14's LeakSanitizer does
// not scan a live thread whose thread id an earlier, joined thread of the process had (ids wrap at pid_max):
// it reported what an acquisition or image-folder thread held on its stack as leaked.
class PortSession {
public:
    static constexpr int inputs_per_session = 500;
    static constexpr int closes_per_leak_check = 20;

    static PortSession& session()
    {
        static PortSession one;
        return one;
    }

    PortSession()
    {
        std::ofstream("port_writes_devices.json") << R"({"Devices": [{"Device": {"Id": "fuzzed"},
            "Properties": {"Width": 64, "Height": 48}}]})";
        setenv(HCY_CONFIG_FILE_VARIABLE, "port_writes_devices.json", 1);
    }

    Testing::LinkedProducer gentl;

    const std::array<PORT_HANDLE, 5>& ports()
    {
        if (!open_ || ++inputs_ > inputs_per_session || !all_ports_answer())
            reopen();
        return ports_;
    }

    // An input that ran to its end in the open session.
    void completed(const uint8_t* data, size_t size) { session_inputs_.add(inputs_, data, size); }

private:
    bool all_ports_answer()
    {
        for (PORT_HANDLE port : ports_) {
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            std::array<char, 64> name{};
            size_t size = name.size();
            if (gentl.GCGetPortInfo(port, PORT_INFO_PORTNAME, &type, name.data(), &size) != GC_ERR_SUCCESS)
                return false;
        }
        return true;
    }

    void close()
    {
        // Counted while the library is still open: its last close empties both by definition.
        const GC_ERROR closed = gentl.TLClose(ports_[0]);
        const uint64_t handles = gentl.HandleMapCount();
        const uint64_t objects = gentl.ObjectTrackerCount();
        gentl.GCCloseLib();
        open_ = false;
        if (closed != GC_ERR_SUCCESS || handles != 0 || objects != 0) {
            std::fprintf(stderr, "port_writes: TLClose answered %d and left %llu handles and %llu objects\n",
                         static_cast<int>(closed), static_cast<unsigned long long>(handles),
                         static_cast<unsigned long long>(objects));
            std::abort();
        }
        if (++closes_ % closes_per_leak_check == 0 && __lsan_do_recoverable_leak_check() != 0)
            std::abort();
    }

    void reopen()
    {
        if (open_)
            close();
        // Cleared after the close, whose checks may still fail on what the last session's inputs did.
        session_inputs_.restart();
        const Testing::FirstDevice opened = Testing::open_first_device(gentl);
        ports_ = {opened.system, opened.iface, opened.device, opened.stream, opened.remote};
        open_ = true;
        inputs_ = 1;
        // Registered after the producer's first open, so that it closes before the producer's statics go and
        // before the sanitizer's leak check at exit.
        static const bool closed_at_exit = std::atexit([] {
            if (session().open_)
                session().close();
        }) == 0;
        (void)closed_at_exit;
    }

    std::array<PORT_HANDLE, 5> ports_{};
    SessionInputs session_inputs_;
    bool open_ = false;
    int inputs_ = 0;
    int closes_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t input_size)
{
    static Testing::PortWriteTimer timer;
    PortSession& session = PortSession::session();
    const std::array<PORT_HANDLE, 5>& ports = session.ports();
    const uint8_t* data = input;
    size_t size = input_size;

    // Record: port (1), address (8), length (1), then that many bytes.
    std::vector<uint8_t> bytes;
    while (size >= 10) {
        const std::size_t port = data[0] % ports.size();
        uint64_t address = 0;
        std::memcpy(&address, data + 1, sizeof address);
        size_t count = std::min<size_t>(data[9], size - 10);
        bytes.assign(data + 10, data + 10 + count);
        size_t written = count;
        const GC_ERROR code = timer.write(session.gentl, port, ports[port], address, bytes, written);
        if (code > 0 || (code < GC_ERR_AMBIGUOUS && code > GC_ERR_CUSTOM_ID) || written > count)
            std::abort();
        data += 10 + count;
        size -= 10 + count;
    }
    session.completed(input, input_size);
    return 0;
}
