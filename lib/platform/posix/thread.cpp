/*
 * Sets the calling thread's name, nice value and timer slack, and counts the processors it can
 * use; the setters report no failure.
 */
#include <platform/thread.h>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

void set_current_thread_name(std::string_view name) noexcept
{
    // Zero-filled and one byte longer than the longest name, so a name cut to fit still ends in a
    // NUL.
    std::array<char, longest_thread_name + 1> buffer{};
    const size_t length = std::min(name.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), name.data(), length);
    pthread_setname_np(pthread_self(), buffer.data());
}

void set_current_thread_priority(thread_priority priority) noexcept
{
    static constexpr int nice_of[] = {0, -1, -2};
    // On Linux a nice value belongs to one thread, and 0 means the calling one. Lowering it needs
    // a privilege; without it the old value stays.
    setpriority(PRIO_PROCESS, 0, nice_of[static_cast<int>(priority)]);
}

void set_current_thread_timer_slack(std::chrono::nanoseconds slack) noexcept
{
    // 0 would restore the default slack.
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(std::max<std::chrono::nanoseconds::rep>(slack.count(), 1)));
}

unsigned processor_count() noexcept
{
    // The processors this process may run on (taskset, a container's share), not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    // Reached when the mask cannot be read, for example when the kernel's is larger than
    // cpu_set_t; a 0 here means unknown and becomes 1.
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1u : count;
}

} // namespace platform
