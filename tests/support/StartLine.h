#pragma once
// Threads of a test that wait for each other to act together. std::latch and std::barrier wait through libstdc++ 12's
// atomic waits, which can lose a wake-up where the system has no futex (Windows) and leave a test hung for good.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace GenTL::Testing {

// A barrier for `count` threads, used for as many rounds as the test needs: each arrive_and_wait returns once all
// of them have arrived in that round.
class StartLine {
public:
    explicit StartLine(std::ptrdiff_t count) : count_(count) {}
    StartLine(const StartLine&) = delete;
    StartLine& operator=(const StartLine&) = delete;

    void arrive_and_wait()
    {
        std::unique_lock lock(mutex_);
        const std::uint64_t round = round_;
        if (++arrived_ == count_) {
            arrived_ = 0;
            ++round_;
            // Under the lock: a woken thread may end the test, and the line with it, as soon as it is let go.
            all_arrived_.notify_all();
            return;
        }
        all_arrived_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_arrived_;
    const std::ptrdiff_t count_;
    std::ptrdiff_t arrived_ = 0;
    std::uint64_t round_ = 0;
};

} // namespace GenTL::Testing
