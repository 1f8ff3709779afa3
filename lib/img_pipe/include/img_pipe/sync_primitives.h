#pragma once

#include <atomic>
#include <cstdint>

namespace img_pipe::parallel_vexil {

// A counting semaphore on the system's address wait. libstdc++ 12's std::counting_semaphore can lose a wake-up,
// and its mutexes and condition variables cost a kernel object's round trip on Windows.
class counting_semaphore {
public:
    void release(int64_t units);
    void acquire();

private:
    std::atomic<int64_t> count_{0};
    // Raised by every release: a thread that found no unit sleeps until it changes.
    std::atomic<uint32_t> releases_{0};
};

// A count-down latch whose waiter may destroy it as soon as wait() returns: the last count-down wakes the waiter
// by the address of the latch's word, which touches none of its memory.
class countdown_latch {
public:
    explicit countdown_latch(int64_t count) noexcept : count_{count}, reached_zero_{count <= 0 ? 1u : 0u} {}
    countdown_latch(const countdown_latch&) = delete;
    countdown_latch& operator=(const countdown_latch&) = delete;

    void count_down();
    void wait();

private:
    std::atomic<int64_t> count_;
    std::atomic<uint32_t> reached_zero_;
};

} // namespace img_pipe::parallel_vexil
