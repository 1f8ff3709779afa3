#include "virtual_camera/AutoClampSteps.h"

#include "virtual_camera/FeatureLimits.h"

#include <algorithm>

namespace VirtualCamera {
namespace {

constexpr int32_t auto_off = 0;

double clamp_lower_wins(double value, double lower, double upper) noexcept
{
    const double below_upper = value < upper ? value : upper;
    return below_upper > lower ? below_upper : lower;
}

} // namespace

void follow_frame_period(device_properties& p) noexcept
{
    // Held inside the limit's own range: above a million frames a second the period is shorter than any
    // exposure, and a value below the feature's minimum would be one that no file or GenApi write could give.
    if (p.ExposureAutoUpperLimitAuto)
        p.ExposureAutoUpperLimit = std::clamp(static_cast<double>(1e6f / p.AcquisitionFrameRate),
                                              features::exposure_range.min, features::exposure_range.max);
}

double exposure_within_auto_limits(const device_properties& p) noexcept
{
    if (p.ExposureAuto == auto_off)
        return p.ExposureTime;
    return clamp_lower_wins(p.ExposureTime, p.ExposureAutoLowerLimit, p.ExposureAutoUpperLimit);
}

double gain_within_auto_limits(const device_properties& p) noexcept
{
    if (p.GainAuto == auto_off)
        return p.Gain;
    return clamp_lower_wins(p.Gain, p.GainAutoLowerLimit, p.GainAutoUpperLimit);
}

bool clamp_exposure_to_auto_limits(device_properties& p) noexcept
{
    follow_frame_period(p);
    const double before = p.ExposureTime;
    p.ExposureTime = exposure_within_auto_limits(p);
    return p.ExposureTime != before;
}

bool clamp_gain_to_auto_limits(device_properties& p) noexcept
{
    const double before = p.Gain;
    p.Gain = gain_within_auto_limits(p);
    return p.Gain != before;
}

} // namespace VirtualCamera
