#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// Included by one source of a test executable: every non-throwing array allocation of the executable passes
// through here, so that a test can make them fail and count them.
namespace failing_nothrow_arrays {
inline std::atomic<bool> fail{false};
inline std::atomic<int> requests{0};

// Fails every such allocation while it lives.
struct failing_scope
{
    failing_scope() { fail = true; }
    ~failing_scope() { fail = false; }
    failing_scope(const failing_scope&) = delete;
    failing_scope& operator=(const failing_scope&) = delete;
};
} // namespace failing_nothrow_arrays

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++failing_nothrow_arrays::requests;
    if (failing_nothrow_arrays::fail)
        return nullptr;
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
