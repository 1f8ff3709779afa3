#pragma once
#include <cstdint>

// Counts every operator new of the process (the loaded producer module included, since the
// executable's replacement is the one the dynamic linker binds) on the calling thread.
namespace qrv_bench {

uint64_t allocations_on_this_thread() noexcept;

// Allocations made by the calling thread while it runs `work`.
template <typename Work>
uint64_t count_allocations(Work&& work)
{
    const uint64_t before = allocations_on_this_thread();
    work();
    return allocations_on_this_thread() - before;
}

} // namespace qrv_bench
