#pragma once
#include "virtual_camera/DeviceProperties.h"

// The automatic exposure and gain as steps on a property set. They run after writes of the auto modes, their limits
// and the frame rate, and when a set is made or loaded.
namespace VirtualCamera {

// While ExposureAutoUpperLimitAuto is set, the upper limit becomes the frame period, inside the limit's own range.
void follow_frame_period(device_properties& properties) noexcept;
// ExposureTime and Gain as their steps leave them: inside the automatic limits while the mode is not Off. The
// lower limit wins when the limits cross.
double exposure_within_auto_limits(const device_properties& properties) noexcept;
double gain_within_auto_limits(const device_properties& properties) noexcept;

// Holds ExposureTime inside the automatic limits, after following the frame period; true when ExposureTime
// changed.
bool clamp_exposure_to_auto_limits(device_properties& properties) noexcept;
// Holds Gain inside its automatic limits; true when Gain changed.
bool clamp_gain_to_auto_limits(device_properties& properties) noexcept;

} // namespace VirtualCamera
