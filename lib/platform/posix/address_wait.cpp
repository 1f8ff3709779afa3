#include <platform/address_wait.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace platform {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "a futex is the word itself");

long futex(const std::atomic<uint32_t>& word, int operation, uint32_t value) noexcept
{
    // The wait and wake of one process: the kernel keys them by address alone.
    return syscall(SYS_futex, &word, operation | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

} // namespace

void wait_while_equal(const std::atomic<uint32_t>& word, uint32_t expected) noexcept
{
    futex(word, FUTEX_WAIT, expected);
}

void wake_one(const std::atomic<uint32_t>& word) noexcept
{
    futex(word, FUTEX_WAKE, 1);
}

void wake_all(const std::atomic<uint32_t>& word) noexcept
{
    futex(word, FUTEX_WAKE, INT_MAX);
}

} // namespace platform
