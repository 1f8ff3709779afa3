/*
 * Replaces the global allocation operators so that allocations can be counted per thread. The
 * plain and nothrow forms of new go through counted_allocation, the aligned ones through
 * counted_aligned_allocation, and both raise the counter that allocations_on_this_thread returns.
 * Deletes leave it alone, so it counts allocations made, not blocks still live.
 */
#include "AllocationCounter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that threads of the same benchmark do not count each other.
constinit thread_local uint64_t thread_allocations = 0;

void* counted_allocation(std::size_t size)
{
    ++thread_allocations;
    // malloc(0) may return null, which would be taken for a failure here, so a request for 0 bytes
    // asks for 1.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// From malloc, with room to align, and the block's start kept just before the aligned address: mingw-w64's C
// library has no aligned_alloc.
void* counted_aligned_allocation(std::size_t size, std::align_val_t alignment)
{
    ++thread_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::malloc(size + align + sizeof(void*));
    if (!block)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    // With 8-byte pointers, an alignment of 64 and a block at 0x1010, start is 0x1018 and the
    // result 0x1040; the block's address goes to 0x1038.
    const auto aligned = reinterpret_cast<void**>((start + align - 1) & ~(align - 1));
    aligned[-1] = block;
    return aligned;
}

void free_aligned(void* p) noexcept
{
    // Deleting null must do nothing, and null has no slot before it to read.
    if (p)
        std::free(static_cast<void**>(p)[-1]);
}

} // namespace

uint64_t qrv_bench::allocations_on_this_thread() noexcept
{
    return thread_allocations;
}

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return counted_aligned_allocation(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return counted_aligned_allocation(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The aligned forms need their own path: the pointer handed out is not the one malloc returned, so
// std::free cannot take it.
void operator delete(void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
