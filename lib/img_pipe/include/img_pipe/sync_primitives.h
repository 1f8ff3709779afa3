#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace img_pipe::parallel_vexil {

// A counting semaphore on a mutex and a condition variable; libstdc++ 12's std::counting_semaphore can lose a
// wake-up.
class counting_semaphore {
public:
    void release(int64_t units);
    void acquire();

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int64_t count_ = 0;
};

// A count-down latch whose waiter may destroy it as soon as wait() returns: the last count-down notifies under the
// lock, so no counting thread touches the latch after the waiter can see zero.
class countdown_latch {
public:
    explicit countdown_latch(int64_t count) noexcept : count_{count} {}
    countdown_latch(const countdown_latch&) = delete;
    countdown_latch& operator=(const countdown_latch&) = delete;

    void count_down();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable reached_zero_;
    int64_t count_;
};

} // namespace img_pipe::parallel_vexil
