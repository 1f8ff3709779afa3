#pragma once
#include <chrono>
#include <cstddef>
#include <string_view>
#include <thread>

namespace platform {

enum class thread_priority { normal, above_normal, highest };

// The longest thread name the system keeps: Linux keeps 15 bytes; Windows keeps longer names, of which the
// producer hands it 63 characters.
#if defined(_WIN32)
inline constexpr std::size_t longest_thread_name = 63;
#else
inline constexpr std::size_t longest_thread_name = 15;
#endif

// Names the calling thread for debuggers and `top -H`, cut to longest_thread_name.
void set_current_thread_name(std::string_view name) noexcept;

// Best effort: raising a priority usually needs privileges that a consumer's process lacks,
// so failure is ignored as it would be for an unprivileged Windows process.
void set_current_thread_priority(thread_priority priority) noexcept;

// Number of logical processors this process may use (its affinity), at least 1.
unsigned processor_count() noexcept;

// Best effort: how much later than asked the kernel may end the calling thread's timed waits (Linux's timer
// slack, 50 us unless set), for a thread that sleeps to deadlines.
void set_current_thread_timer_slack(std::chrono::nanoseconds slack) noexcept;

// One step of a spin-wait loop: tells the processor, which then spends less on it.
inline void cpu_relax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace platform
