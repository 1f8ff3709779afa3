#pragma once
#include "virtual_camera/FramePacing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pacing_test {

// A clock on which a test walks the acquisition thread through its periods one at a time: each sleep holds the
// thread until the test lets it go, and the time then moves to the sleep's wake time; a reading returns the time
// and moves it on by a spin step, so that the spin to a deadline ends. Between two sleeps the thread is the only
// one to move the time, so what it did in a period can be read while it is held in the next.
// Once run free, sleeps return at once, so that a thread can be stopped (a stop does not end a held sleep).
// The test's thread and the acquisition thread use it together: every member is behind the mutex.
class held_pacing_clock final : public VirtualCamera::pacing_clock {
public:
    static constexpr int64_t spin_step_ns = 1'000;

    struct held_sleep {
        int64_t wake_ns;
        int64_t began_ns; // the time when the thread went to sleep
    };

    int64_t now_ns() override
    {
        std::lock_guard lock{mutex_};
        const int64_t reading = time_ns_;
        time_ns_ += spin_step_ns;
        return reading;
    }
    void sleep_until(int64_t wake_ns) override
    {
        std::unique_lock lock{mutex_};
        if (!free_) {
            held_ = held_sleep{wake_ns, time_ns_};
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_ || free_; });
            held_.reset();
        }
        time_ns_ = std::max(time_ns_, wake_ns);
    }
    bool interrupted() override { return false; }

    // The sleep that holds the thread, once one does; none if none comes within `guard` (a hang).
    std::optional<held_sleep> wait_for_sleep(std::chrono::milliseconds guard = std::chrono::seconds{10})
    {
        std::unique_lock lock{mutex_};
        changed_.wait_for(lock, guard, [this] { return held_.has_value(); });
        seen_ = held_.has_value();
        return held_;
    }
    // Ends the held sleep at its wake time, once the test has seen it: a thread that reached its first sleep
    // before the test looked stays held there, so no period goes by unjudged however the threads are scheduled.
    void let_go()
    {
        std::lock_guard lock{mutex_};
        if (!seen_)
            return;
        held_.reset();
        seen_ = false;
        changed_.notify_all();
    }
    void run_free()
    {
        std::lock_guard lock{mutex_};
        free_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t time_ns_ = 0;
    std::optional<held_sleep> held_;
    bool seen_ = false; // wait_for_sleep returned the held sleep
    bool free_ = false;
};

} // namespace pacing_test
