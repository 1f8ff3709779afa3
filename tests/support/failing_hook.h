#pragma once

#include <atomic>

// The switch of an allocation hook that a test executable puts in the place of the system's: whether it refuses, and
// how many requests it saw.
struct failing_hook
{
    std::atomic<bool> fail{false};
    std::atomic<int> requests{0};
    std::atomic<int> refused_request{0}; // the request (counted in `requests` from 1) to refuse; 0 for none

    // Counts a request; true when the hook must refuse it.
    bool refuses() noexcept
    {
        const int request = ++requests;
        return fail || request == refused_request;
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

// Counts the requests from zero and refuses only the n-th (none for 0) while it lives.
template <failing_hook& Hook>
struct refusing_scope_of
{
    explicit refusing_scope_of(int n)
    {
        Hook.requests = 0;
        Hook.refused_request = n;
    }
    ~refusing_scope_of() { Hook.refused_request = 0; }
    refusing_scope_of(const refusing_scope_of&) = delete;
    refusing_scope_of& operator=(const refusing_scope_of&) = delete;
};
