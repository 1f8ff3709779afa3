#pragma once

#include <atomic>

// The switch of an allocation hook that a test executable puts in the place of the system's: whether it refuses, and
// how many requests it saw.
struct failing_hook
{
    std::atomic<bool> fail{false};
    std::atomic<int> requests{0};

    // Counts a request; true when the hook must refuse it.
    bool refuses() noexcept
    {
        ++requests;
        return fail;
    }
};

// Makes the hook refuse every request while it lives.
template <failing_hook& Hook>
struct failing_scope_of
{
    failing_scope_of() { Hook.fail = true; }
    ~failing_scope_of() { Hook.fail = false; }
    failing_scope_of(const failing_scope_of&) = delete;
    failing_scope_of& operator=(const failing_scope_of&) = delete;
};
