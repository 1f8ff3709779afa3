#include "TestAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Compiled apart from the tests: GCC, seeing these inlined beside the standard library's allocations, takes
// their free() for a mismatch.
void* operator new(std::size_t size)
{
    using namespace test_allocator;
    ++allocations;
    std::size_t limit = fail_from_size.load();
    if (limit != 0 && size >= limit && fail_from_size.compare_exchange_strong(limit, 0))
        throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    if (size == filled_size.load()) {
        std::memset(memory, fill_byte.load(), size);
        last_filled = memory;
    }
    return memory;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// Replaced too, or a sanitizer's own would pair with the free() below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
