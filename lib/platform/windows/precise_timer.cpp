#include <platform/precise_timer.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {
namespace {

HANDLE create_timer() noexcept
{
    if (HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS))
        return timer;
    // Older systems refuse the flag.
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

} // namespace

struct precise_timer::state {
    HANDLE timer = create_timer();
    // Auto-reset: a wake ends one sleep, the one under way or the next.
    HANDLE woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    ~state()
    {
        if (timer != nullptr)
            CloseHandle(timer);
        if (woken != nullptr)
            CloseHandle(woken);
    }
};

precise_timer::precise_timer() : state_(std::make_unique<state>()) {}

precise_timer::~precise_timer() = default;

void precise_timer::sleep_until(std::chrono::steady_clock::time_point deadline)
{
    using hundred_ns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto left = std::chrono::ceil<hundred_ns>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return;
    if (state_->timer == nullptr || state_->woken == nullptr) {
        // No timer to be had: a wait of the system's own resolution.
        const auto milliseconds =
            static_cast<DWORD>(std::min<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(),
                                                      INFINITE - 1));
        if (state_->woken != nullptr)
            WaitForSingleObject(state_->woken, milliseconds);
        else
            Sleep(milliseconds);
        return;
    }
    // A negative due time is relative, in 100 ns units.
    LARGE_INTEGER due{};
    due.QuadPart = -left.count();
    if (!SetWaitableTimerEx(state_->timer, &due, 0, nullptr, nullptr, nullptr, 0))
        return;
    const HANDLE ends[] = {state_->woken, state_->timer};
    if (WaitForMultipleObjects(2, ends, FALSE, INFINITE) == WAIT_OBJECT_0)
        CancelWaitableTimer(state_->timer);
}

void precise_timer::wake() noexcept
{
    if (state_->woken != nullptr)
        SetEvent(state_->woken);
}

} // namespace platform
