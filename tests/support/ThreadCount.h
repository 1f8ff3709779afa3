#pragma once
// The threads of the test's own process, for tests that check which threads an action starts or ends.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <thread>

namespace GenTL::Testing {

// The threads of this process, as /proc/self/task lists them.
inline std::size_t thread_count()
{
    const std::filesystem::directory_iterator tasks{"/proc/self/task"};
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The thread count once it is `expected`, else the last one read by `deadline`. A thread whose join has returned can
// stay listed for a moment, under qemu-user most of all, whose thread still runs the emulator's exit after it has
// woken the join. A count read past the deadline is not taken: it might show a thread that ended on its own after it.
inline std::size_t wait_for_thread_count(std::size_t expected, std::chrono::steady_clock::time_point deadline)
{
    std::size_t count = thread_count();
    while (count != expected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::size_t next = thread_count();
        if (std::chrono::steady_clock::now() > deadline)
            break;
        count = next;
    }
    return count;
}

} // namespace GenTL::Testing
