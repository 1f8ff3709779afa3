/*
 * Binds image orientation, exposure, gain, gamma and link throughput to fields of the device's
 * property record. Each feature goes through add_property_feature, which makes the node before its
 * register, and the returned node then receives its limits and locks. The numeric limits come from
 * the shared range constants rather than from literals here.
 */
#include "virtual_camera/features/SensorFeatureGroups.h"
#include "virtual_camera/FeatureLimits.h"

namespace VirtualCamera::features {
namespace {

using dp = device_properties;

} // namespace

void declare_sensor_features(Builder& builder, const remote_feature_context& context)
{
    add_property_feature<gg::Boolean>(builder, context, "ReverseX", "ReverseX_Register", &dp::ReverseX);
    add_property_feature<gg::Boolean>(builder, context, "ReverseY", "ReverseY_Register", &dp::ReverseY);

    auto& exposure = add_property_feature<gg::Float>(builder, context, "ExposureTime", "ExposureTime_Register",
                                                     &dp::ExposureTime);
    set_range(exposure, exposure_range);
    exposure.Representation = gg::float_representation::Logarithmic;
    // A non-zero ExposureAuto locks the exposure time, so a consumer cannot write it while the
    // automatic mode is on.
    exposure.pIsLocked = "ExposureAuto";
    // A change to one of these nodes drops the cached exposure time, so that the next read goes
    // back to the register.
    exposure.pInvalidator = {"ExposureAuto", "ExposureAutoLowerLimit", "ExposureAutoUpperLimit",
                             "ExposureAutoUpperLimitAuto"};

    auto& gain = add_property_feature<gg::Float>(builder, context, "Gain", "Gain_Register", &dp::Gain);
    set_range(gain, gain_range);
    gain.Representation = gg::float_representation::Linear;
    // Gain follows the same rule as exposure: it is writable while GainAuto reads zero.
    gain.pIsLocked = "GainAuto";

    auto& gamma = add_property_feature<gg::Float>(builder, context, "Gamma", "Gamma_Register", &dp::Gamma);
    set_range(gamma, gamma_range);
}

void declare_link_throughput_features(Builder& builder, const remote_feature_context& context)
{
    add_property_feature<gg::Enumeration>(builder, context, "DeviceLinkThroughputLimitMode",
                                          "DeviceLinkThroughputLimitMode_Register", &dp::DeviceLinkThroughputLimitMode);
    auto& limit = add_property_feature<gg::Integer>(builder, context, "DeviceLinkThroughputLimit",
                                                    "DeviceLinkThroughputLimit_Register",
                                                    &dp::DeviceLinkThroughputLimit);
    set_range(limit, link_throughput_range);
}

} // namespace VirtualCamera::features
