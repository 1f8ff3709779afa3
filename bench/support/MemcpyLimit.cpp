/*
 * Times a memcpy of a given size and keeps the result, so that later calls with the same size
 * return the same figure without copying again.
 */
#include "MemcpyLimit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

double qrv_bench::memcpy_ns(std::size_t bytes)
{
    static std::mutex mutex;
    static std::map<std::size_t, double> measured;
    // Held through the measurement too, so a second caller waits instead of running its own copies
    // alongside.
    std::lock_guard lock(mutex);
    if (const auto known = measured.find(bytes); known != measured.end())
        return known->second;

    std::vector<unsigned char> source(bytes, 0x5A);
    std::vector<unsigned char> destination(bytes, 0);
    using clock = std::chrono::steady_clock;
    // The median of many copies, comparable with the mean time of a frame over as many iterations.
    std::vector<double> samples;
    const auto until = clock::now() + std::chrono::milliseconds(100);
    // Takes at least 21 copies and 100 ms, but at most 100000 copies: a copy of 10 ms is sampled
    // 21 times, in about 210 ms.
    while ((samples.size() < 21 || clock::now() < until) && samples.size() < 100000) {
        const auto start = clock::now();
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        samples.push_back(std::chrono::duration<double, std::nano>(clock::now() - start).count());
    }
    benchmark::DoNotOptimize(destination.data());
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    measured.emplace(bytes, *middle);
    return *middle;
}
