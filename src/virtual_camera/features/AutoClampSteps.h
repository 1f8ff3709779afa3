#pragma once
#include "virtual_camera/DeviceProperties.h"

namespace VirtualCamera {

class registered_device;

// Holds ExposureTime inside the automatic limits (after refreshing the upper limit from the frame period, inside
// the limit's own range, when that is automatic); true when ExposureTime changed. The lower limit wins when the
// limits cross.
bool clamp_exposure_to_auto_limits(device_properties& properties) noexcept;
// Holds Gain inside its automatic limits; true when Gain changed. The lower limit wins when the limits cross.
bool clamp_gain_to_auto_limits(device_properties& properties) noexcept;

// The clamp steps run after writes of the auto modes, their limits and the frame rate; a changed value
// recomputes the effective frame rate.
void apply_exposure_auto(registered_device& state);
void apply_gain_auto(registered_device& state);

} // namespace VirtualCamera
