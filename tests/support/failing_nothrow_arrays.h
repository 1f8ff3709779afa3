#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// Included by one source of a test executable: every non-throwing array allocation of the executable passes
// through here, so that a test can make them fail and count them.
namespace failing_nothrow_arrays {
inline std::atomic<bool> fail{false};
inline std::atomic<int> requests{0};
inline std::atomic<int> refused_request{0}; // the request (counted in `requests` from 1) to refuse; 0 for none

// Fails every such allocation while it lives.
struct failing_scope
{
    failing_scope() { fail = true; }
    ~failing_scope() { fail = false; }
    failing_scope(const failing_scope&) = delete;
    failing_scope& operator=(const failing_scope&) = delete;
};

// Counts the requests from zero and fails only the n-th (none for 0) while it lives.
struct refusing_scope
{
    explicit refusing_scope(int n)
    {
        requests = 0;
        refused_request = n;
    }
    ~refusing_scope() { refused_request = 0; }
    refusing_scope(const refusing_scope&) = delete;
    refusing_scope& operator=(const refusing_scope&) = delete;
};
} // namespace failing_nothrow_arrays

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    const int request = ++failing_nothrow_arrays::requests;
    if (failing_nothrow_arrays::fail || request == failing_nothrow_arrays::refused_request)
        return nullptr;
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
