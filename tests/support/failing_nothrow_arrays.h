#pragma once

#include "failing_hook.h"

#include <atomic>
#include <cstddef>
#include <new>

// Included by one source of a test executable: every non-throwing array allocation of the executable passes
// through here, so that a test can make them fail and count them.
namespace failing_nothrow_arrays {
inline failing_hook hook;
inline std::atomic<int>& requests = hook.requests;

// Fails every such allocation while it lives.
using failing_scope = failing_scope_of<hook>;
// Fails only the n-th such allocation, counted from the scope's start.
using refusing_scope = refusing_scope_of<hook>;
} // namespace failing_nothrow_arrays

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (failing_nothrow_arrays::hook.refuses())
        return nullptr;
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
