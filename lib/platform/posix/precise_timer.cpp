/*
 * Sleeps until a deadline or an earlier wake, which travels through a flag guarded by the mutex.
 */
#include <platform/precise_timer.h>

#include <condition_variable>
#include <mutex>

namespace platform {

struct precise_timer::state {
    std::mutex mutex;
    std::condition_variable condition;
    bool woken = false;
};

precise_timer::precise_timer() : state_(std::make_unique<state>()) {}

precise_timer::~precise_timer() = default;

void precise_timer::sleep_until(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock{state_->mutex};
    state_->condition.wait_until(lock, deadline, [this] { return state_->woken; });
    // Cleared so that the next sleep waits again; a wake that came before the sleep ends it at
    // once, and several such count as one.
    state_->woken = false;
}

void precise_timer::wake() noexcept
{
    {
        std::lock_guard lock{state_->mutex};
        state_->woken = true;
    }
    state_->condition.notify_all();
}

} // namespace platform
