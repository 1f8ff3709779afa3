/*
 * Derives the frame rate and period from the device's settings and waits for frame deadlines. The
 * wait sleeps up to a margin before the deadline and spins through the rest; how late each sleep
 * ended adjusts the margin for the next one.
 */
#include "virtual_camera/FramePacing.h"

#include "virtual_camera/ImageFormatCheck.h"
#include "virtual_camera/PayloadSize.h"

#include <platform/thread.h>

#include <algorithm>
#include <cmath>

namespace VirtualCamera {

int64_t frame_period_ns(float frames_per_second) noexcept
{
    if (!std::isfinite(frames_per_second) || frames_per_second <= 0.0f)
        return max_frame_period_ns;
    // Single precision shows in the result: 30 frames per second give 33333334 ns, not 33333333.
    const float period = 1e9f / frames_per_second;
    // Written as a negation and placed before the cast, so a quotient that overflowed to infinity
    // is also capped.
    if (!(period < static_cast<float>(max_frame_period_ns)))
        return max_frame_period_ns;
    return static_cast<int64_t>(period);
}

float effective_frame_rate(const device_properties& p) noexcept
{
    float rate = p.AcquisitionFrameRate;
    if (p.ExposureTime > 0.0) {
        // The exposure time is in microseconds: 20000 allows at most 50 frames per second.
        const auto limit = static_cast<float>(1'000'000.0 / p.ExposureTime);
        if (limit < rate)
            rate = limit;
    }
    constexpr int32_t throughput_limit_on = 0;
    // A format that makes no frame has no payload to limit the rate by.
    if (p.DeviceLinkThroughputLimitMode == throughput_limit_on &&
        find_image_format_fault(p) == image_format_fault::none) {
        const auto limit = static_cast<float>(p.DeviceLinkThroughputLimit) / static_cast<float>(payload_size(p));
        if (limit < rate)
            rate = limit;
    }
    return rate;
}

void wake_margin::observe(int64_t lateness_ns) noexcept
{
    // From a margin of 50000, a wake 60000 late raises it to 69000; one exactly 50000 late is not
    // later and lowers it to 49000.
    const int64_t step = lateness_ns > margin_ns_ ? raise_step_ns : -lower_step_ns;
    margin_ns_ = std::clamp(margin_ns_ + step, floor_ns, ceiling_ns);
}

bool frame_pacer::wait_until(int64_t deadline_ns)
{
    const int64_t wake = deadline_ns - margin_.ns();
    if (clock_.now_ns() < wake) {
        clock_.sleep_until(wake);
        // An interrupted sleep may have ended early, so its time must not reach the margin.
        if (clock_.interrupted())
            return false;
        margin_.observe(clock_.now_ns() - wake);
    }
    // A deadline already past returns true without a look at interruptions.
    while (clock_.now_ns() < deadline_ns) {
        if (clock_.interrupted())
            return false;
        platform::cpu_relax();
    }
    return true;
}

} // namespace VirtualCamera
