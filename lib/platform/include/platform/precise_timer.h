#pragma once
#include <chrono>
#include <memory>

namespace platform {

// A sleep to a point of the steady clock that ends on time, and at once when another thread wakes it: what a
// thread that paces frames sleeps with. On Linux a condition variable's timed wait does (its lateness is the
// timer slack); on Windows, whose timed waits end on a 15.6 ms tick, a high-resolution waitable timer where the
// system has one (Windows 10 1803 and later), else a waitable timer of the system's resolution.
class precise_timer {
public:
    precise_timer();
    ~precise_timer();
    precise_timer(const precise_timer&) = delete;
    precise_timer& operator=(const precise_timer&) = delete;

    // Returns at `deadline` or later, or earlier when woken; a wake that came while no sleep was under way ends
    // the next sleep at once.
    void sleep_until(std::chrono::steady_clock::time_point deadline);
    void wake() noexcept;

private:
    struct state;
    std::unique_ptr<state> state_;
};

} // namespace platform
