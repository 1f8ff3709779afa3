/*
 * Lets threads sleep on a 32-bit word while it holds an expected value, until a thread that
 * changed the word wakes one or all of them.
 */
#include <platform/address_wait.h>

#include <windows.h>

namespace platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "WaitOnAddress compares the word itself");

void wait_while_equal(const std::atomic<uint32_t>& word, uint32_t expected) noexcept
{
    // The wait can also end while the word still equals `expected`, so a return alone proves no
    // change.
    WaitOnAddress(const_cast<std::atomic<uint32_t>*>(&word), &expected, sizeof expected, INFINITE);
}

void wake_one(const std::atomic<uint32_t>& word) noexcept
{
    WakeByAddressSingle(const_cast<std::atomic<uint32_t>*>(&word));
}

void wake_all(const std::atomic<uint32_t>& word) noexcept
{
    WakeByAddressAll(const_cast<std::atomic<uint32_t>*>(&word));
}

} // namespace platform
