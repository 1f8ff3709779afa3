#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// The system's own wait on a word of memory, with no lock: a futex on Linux, WaitOnAddress on Windows, where the
// C++ runtime's mutexes and condition variables go through slower kernel objects.

// Sleeps while `word` holds `expected`. It may also return without a wake, so the caller checks its condition in
// a loop.
void wait_while_equal(const std::atomic<uint32_t>& word, uint32_t expected) noexcept;

// Wake the threads asleep on `word`: one of them, or all. Only the word's address is used, never its memory, so a
// waiter may already have freed it.
void wake_one(const std::atomic<uint32_t>& word) noexcept;
void wake_all(const std::atomic<uint32_t>& word) noexcept;

} // namespace platform
