#pragma once
#include "virtual_camera/FramePacing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pacing_test {

inline constexpr int64_t us = 1'000;
inline constexpr int64_t ms = 1'000'000;

// A clock that moves only when looked at or slept on: a reading returns the time and then moves it on by a
// spin step, and a sleep ends `lateness_ns` after its wake time. An interruption comes in the sleep, or at a
// reading, when asked for. One thread uses it at a time: a test reads what a thread did after joining it.
class fake_pacing_clock final : public VirtualCamera::pacing_clock {
public:
    int64_t time_ns = 0;
    int64_t spin_step_ns = 1 * us;
    int64_t lateness_ns = 0;
    bool interrupt_in_sleep = false;
    int64_t interrupt_at_ns = -1;
    bool interruption = false;
    std::vector<int64_t> wakes; // the wake time of every sleep
    int64_t last_reading_ns = -1;

    int64_t now_ns() override
    {
        last_reading_ns = time_ns;
        time_ns += spin_step_ns;
        if (interrupt_at_ns >= 0 && last_reading_ns >= interrupt_at_ns)
            interruption = true;
        return last_reading_ns;
    }
    void sleep_until(int64_t wake_ns) override
    {
        wakes.push_back(wake_ns);
        if (interrupt_in_sleep)
            interruption = true;
        else
            time_ns = std::max(time_ns, wake_ns + lateness_ns);
    }
    bool interrupted() override { return interruption; }
};

} // namespace pacing_test
