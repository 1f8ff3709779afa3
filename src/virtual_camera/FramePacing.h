#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <cstdint>

namespace VirtualCamera {

// The longest frame period; also the period of a rate that is 0, negative, infinite or NaN.
inline constexpr int64_t max_frame_period_ns = 3'600'000'000'000; // one hour

// Periods of at least this length are slept; shorter ones are spun so they keep their rate.
inline constexpr int64_t sleep_threshold_ns = 10'000'000;

// 1e9 / rate computed in single precision and truncated, bounded to [0, max_frame_period_ns].
int64_t frame_period_ns(float frames_per_second) noexcept;

// AcquisitionFrameRate, limited by the exposure time and by the link throughput over the payload size.
float effective_frame_rate(const device_properties& properties) noexcept;

} // namespace VirtualCamera
