#include "virtual_camera/features/SensorFeatureGroups.h"

#include "virtual_camera/AutoClampSteps.h"
#include "virtual_camera/FeatureLimits.h"

#include <string_view>

namespace VirtualCamera::features {
namespace {

using dp = device_properties;

WriteHook exposure_auto_step(const remote_feature_context& context)
{
    return [&state = context.state] { state.with_properties(clamp_exposure_to_auto_limits); };
}

WriteHook gain_auto_step(const remote_feature_context& context)
{
    return [&state = context.state] { state.with_properties(clamp_gain_to_auto_limits); };
}

// The automatic limits take the range of the value they bound.
void copy_range(const gg::Float& from, gg::Float& to, bool with_inc)
{
    to.Min = from.Min;
    to.Max = from.Max;
    if (with_inc)
        to.Inc = from.Inc;
    to.Unit = from.Unit;
    to.Representation = from.Representation;
}

gg::Float& declare_limit(Builder& builder, const remote_feature_context& context, std::string feature,
                         double dp::*field, WriteHook step, std::string_view bounded, std::string_view category)
{
    auto& limit = add_property_feature<gg::Float>(builder, context, feature, feature + "_Register", field,
                                                  std::move(step));
    if (const auto* value = gg::find_node_by_name<gg::Float>(*builder.nodes, bounded))
        copy_range(*value, limit, bounded == "ExposureTime");
    builder.add_to_category(limit.Name, category, true);
    return limit;
}

void declare_offsets(Builder& builder, const remote_feature_context& context)
{
    for (auto [feature, field] : {std::pair{"OffsetX", &dp::OffsetX}, std::pair{"OffsetY", &dp::OffsetY}}) {
        auto& offset = add_property_feature<gg::Integer>(builder, context, feature, std::string(feature) + "_Register",
                                                         field);
        set_range(offset, offset_range);
    }
    auto& black_level =
        add_property_feature<gg::Float>(builder, context, "BlackLevel", "BlackLevel_Register", &dp::BlackLevel);
    set_range(black_level, black_level_range);
}

void declare_exposure_auto(Builder& builder, const remote_feature_context& context)
{
    auto& mode = add_property_feature<gg::Enumeration>(builder, context, "ExposureAuto", "ExposureAuto_Register",
                                                       &dp::ExposureAuto, exposure_auto_step(context));
    set_entries(mode, auto_mode_entries);

    auto& reference = add_created_property_feature<gg::Integer>(
        builder, context, "ExposureAutoReference", "ExposureAutoReference_Register", &dp::ExposureAutoReference);
    set_range(reference, exposure_reference_range);
    builder.add_to_category(reference.Name, "AcquisitionControl", true);

    declare_limit(builder, context, "ExposureAutoLowerLimit", &dp::ExposureAutoLowerLimit,
                  exposure_auto_step(context), "ExposureTime", "AcquisitionControl");
    auto& upper = declare_limit(builder, context, "ExposureAutoUpperLimit", &dp::ExposureAutoUpperLimit,
                                exposure_auto_step(context), "ExposureTime", "AcquisitionControl");
    upper.pIsLocked = "ExposureAutoUpperLimitAuto";
    upper.pInvalidator = {"AcquisitionFrameRate"};

    auto& upper_auto = add_created_property_feature<gg::Boolean>(
        builder, context, "ExposureAutoUpperLimitAuto", "ExposureAutoUpperLimitAuto_Register",
        &dp::ExposureAutoUpperLimitAuto, exposure_auto_step(context));
    builder.add_to_category(upper_auto.Name, "AcquisitionControl", true);
}

void declare_gain_auto(Builder& builder, const remote_feature_context& context)
{
    auto& mode = add_property_feature<gg::Enumeration>(builder, context, "GainAuto", "GainAuto_Register",
                                                       &dp::GainAuto, gain_auto_step(context));
    set_entries(mode, auto_mode_entries);
    declare_limit(builder, context, "GainAutoLowerLimit", &dp::GainAutoLowerLimit, gain_auto_step(context), "Gain",
                  "AnalogControl");
    declare_limit(builder, context, "GainAutoUpperLimit", &dp::GainAutoUpperLimit, gain_auto_step(context), "Gain",
                  "AnalogControl");
}

} // namespace

void declare_offset_and_auto_features(Builder& builder, const remote_feature_context& context)
{
    declare_offsets(builder, context);
    declare_exposure_auto(builder, context);
    declare_gain_auto(builder, context);
}

} // namespace VirtualCamera::features
