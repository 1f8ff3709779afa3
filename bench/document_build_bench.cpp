// The first port access of each module through the loaded producer: the module's GenApi document and
// register map are built then. Every iteration opens the modules afresh and times only that access.
#include "support/ProducerSession.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

using namespace GenTL;

namespace {

enum class module { system, interface, device, remote_device, data_stream };

PORT_HANDLE port_of(qrv_bench::ProducerSession& s, module which)
{
    switch (which) {
    case module::system: return s.system;
    case module::interface: return s.interface;
    case module::device: return s.device;
    case module::remote_device: return s.port;
    case module::data_stream: return s.stream;
    }
    return nullptr;
}

// The size field of a "local:" URL ("local:<file>;<address>;<size>", both hexadecimal).
uint64_t document_size(const std::string& url)
{
    const auto last = url.rfind(';');
    return last == std::string::npos ? 0 : std::strtoull(url.c_str() + last + 1, nullptr, 16);
}

void BM_FirstPortAccess(benchmark::State& state, module which)
{
    std::string url;
    for (auto _ : state) {
        qrv_bench::ProducerSession session;
        const PORT_HANDLE port = port_of(session, which);
        const auto start = std::chrono::steady_clock::now();
        uint32_t urls = 0;
        qrv_bench::check(session.gentl.GCGetNumPortURLs(port, &urls), "GCGetNumPortURLs");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        url = qrv_bench::id_text([&](char* t, size_t* s) { return session.gentl.GCGetPortURL(port, t, s); });
    }
    state.counters["document_bytes"] = static_cast<double>(document_size(url));
}

constexpr std::array<std::pair<module, const char*>, 5> modules{{
    {module::system, "system"},
    {module::interface, "interface"},
    {module::device, "device"},
    {module::remote_device, "remote_device"},
    {module::data_stream, "data_stream"},
}};

const bool registered = [] {
    for (const auto& [which, name] : modules)
        benchmark::RegisterBenchmark((std::string("BM_FirstPortAccess/") + name).c_str(), BM_FirstPortAccess, which)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
