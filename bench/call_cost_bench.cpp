// The cost of one export call with tracing off, through the loaded producer: nanoseconds and heap
// allocations per call, from one thread and from several threads on the same handles.
#include "support/AllocationCounter.h"
#include "support/ProducerSession.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace GenTL;

namespace {

uint64_t width_register_address()
{
    const auto& table = VirtualCamera::remote_device_registers;
    const auto row = std::ranges::find(table, std::string_view{"WidthRegister"}, &VirtualCamera::remote_register_row::register_name);
    return VirtualCamera::remote_register_address(static_cast<std::size_t>(row - table.begin()));
}

// Runs `call` for every iteration and reports the allocations per call of this thread.
template <typename Call>
void measure_call(benchmark::State& state, Call&& call)
{
    const uint64_t allocations = qrv_bench::count_allocations([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(call());
    });
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1)),
                           benchmark::Counter::kAvgThreads);
}

void BM_GCReadPort_4bytes(benchmark::State& state)
{
    auto& s = qrv_bench::shared_session();
    const uint64_t address = width_register_address();
    measure_call(state, [&] {
        uint32_t value = 0;
        size_t size = sizeof value;
        s.gentl.GCReadPort(s.port, address, &value, &size);
        return value;
    });
}

void BM_GCWritePort_4bytes(benchmark::State& state)
{
    auto& s = qrv_bench::shared_session();
    const uint64_t address = width_register_address();
    uint32_t width = 0;
    size_t size = sizeof width;
    qrv_bench::check(s.gentl.GCReadPort(s.port, address, &width, &size), "GCReadPort");
    measure_call(state, [&] {
        size_t written = sizeof width;
        return s.gentl.GCWritePort(s.port, address, &width, &written);
    });
}

void BM_DSGetInfo_NumDelivered(benchmark::State& state)
{
    auto& s = qrv_bench::shared_session();
    measure_call(state, [&] {
        uint64_t value = 0;
        size_t size = sizeof value;
        INFO_DATATYPE type{};
        s.gentl.DSGetInfo(s.stream, STREAM_INFO_NUM_DELIVERED, &type, &value, &size);
        return value;
    });
}

void BM_TLGetNumInterfaces(benchmark::State& state)
{
    auto& s = qrv_bench::shared_session();
    measure_call(state, [&] {
        uint32_t count = 0;
        s.gentl.TLGetNumInterfaces(s.system, &count);
        return count;
    });
}

// The same calls on shared handles; the time is wall time per call of one thread.
#define QRV_CALL_BENCHMARK(name) BENCHMARK(name)->ThreadRange(1, 8)->UseRealTime()
QRV_CALL_BENCHMARK(BM_GCReadPort_4bytes);
QRV_CALL_BENCHMARK(BM_GCWritePort_4bytes);
QRV_CALL_BENCHMARK(BM_DSGetInfo_NumDelivered);
QRV_CALL_BENCHMARK(BM_TLGetNumInterfaces);

} // namespace
