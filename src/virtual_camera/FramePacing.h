#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <cstdint>

namespace VirtualCamera {

// The longest frame period; also the period of a rate that is 0, negative, infinite or NaN.
inline constexpr int64_t max_frame_period_ns = 3'600'000'000'000; // one hour

// 1e9 / rate computed in single precision and truncated, bounded to [0, max_frame_period_ns].
int64_t frame_period_ns(float frames_per_second) noexcept;

// AcquisitionFrameRate, limited by the exposure time and by the link throughput over the payload size. Read by
// the acquisition thread once a frame period: it neither allocates nor takes a lock.
float effective_frame_rate(const device_properties& properties) noexcept;

// How long before a frame's deadline the pacer stops sleeping and spins: a timed wait ends late, by tens of
// microseconds on an idle machine and by more under load. The margin follows the 95th percentile of the
// wake-ups' lateness, one wake at a time: a later wake raises it by 19 steps, any other lowers it by one, so it
// settles where one wake in twenty is later. The ceiling bounds the spinning when wakes come late by
// milliseconds, where a longer spin would only take the processor from the threads that make them late.
class wake_margin {
public:
    static constexpr int64_t floor_ns = 20'000;
    static constexpr int64_t ceiling_ns = 200'000;
    static constexpr int64_t lower_step_ns = 1'000;
    static constexpr int64_t raise_step_ns = 19 * lower_step_ns;

    int64_t ns() const noexcept { return margin_ns_; }
    // `lateness_ns`: how long after its wake time a sleep ended.
    void observe(int64_t lateness_ns) noexcept;

private:
    int64_t margin_ns_ = ceiling_ns; // from the safe side
};

// What a pacer waits with: the acquisition thread's clock and sleep, or a test's. An interruption (a stop
// request, or work for the thread between frames) ends the wait early.
class pacing_clock {
public:
    virtual ~pacing_clock() = default;
    virtual int64_t now_ns() = 0;
    // Returns at `wake_ns` or later, or at once when interrupted.
    virtual void sleep_until(int64_t wake_ns) = 0;
    virtual bool interrupted() = 0;
};

// Waits to a frame's absolute deadline without spinning through the period: sleeps until the wake margin
// before it and spins only the rest, so a frame starts within a spin step of its deadline whenever the wake is
// in time, and the rate, set by the deadlines alone, holds whatever the wakes do.
class frame_pacer {
public:
    explicit frame_pacer(pacing_clock& clock) noexcept : clock_(clock) {}

    // True once `deadline_ns` has come; false at once when the clock is interrupted.
    bool wait_until(int64_t deadline_ns);
    int64_t margin_ns() const noexcept { return margin_.ns(); }

private:
    pacing_clock& clock_;
    wake_margin margin_;
};

} // namespace VirtualCamera
