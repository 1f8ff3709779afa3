/*
 * Declares the offsets, the black level and the automatic exposure and gain features. Offsets and
 * black level are stored values with a range; the automatic modes and limits also carry a write
 * hook that clamps ExposureTime or Gain in the device state. The four limits are table rows that
 * declare_limit turns into nodes. It takes their ranges from the ExposureTime and Gain nodes,
 * which must therefore be in the node map beforehand.
 */
#include "virtual_camera/features/SensorFeatureGroups.h"

#include "virtual_camera/AutoClampSteps.h"
#include "virtual_camera/FeatureLimits.h"

#include <string_view>

namespace VirtualCamera::features {
namespace {

using dp = device_properties;

// Builds the hook that runs after a write. It captures the state and not the context, since it
// outlives this call. The clamp's answer, whether ExposureTime changed, is dropped here.
WriteHook exposure_auto_step(const remote_feature_context& context)
{
    return [&state = context.state] { state.with_properties(clamp_exposure_to_auto_limits); };
}

// The counterpart for Gain; exposure writes do not run it, nor do gain writes run the exposure
// step.
WriteHook gain_auto_step(const remote_feature_context& context)
{
    return [&state = context.state] { state.with_properties(clamp_gain_to_auto_limits); };
}

// The automatic limits take the range of the value they bound.
void copy_range(const gg::Float& from, gg::Float& to, bool with_inc)
{
    to.Min = from.Min;
    to.Max = from.Max;
    // declare_limit asks for the increment only for the exposure limits; the gain limits keep
    // their own.
    if (with_inc)
        to.Inc = from.Inc;
    to.Unit = from.Unit;
    to.Representation = from.Representation;
}

// An automatic limit: the value it bounds, and what a GUI shows for it.
struct auto_limit {
    // Also the stem of the register's name: "GainAutoLowerLimit" gives
    // "GainAutoLowerLimit_Register".
    std::string_view feature;
    // A pointer to member, so that one function can declare all four limits on different
    // properties.
    double dp::*field;
    // Name of the node whose range is copied; it also decides whether the increment is copied.
    std::string_view bounded;
    std::string_view category;
    shown_texts texts;
};

// With this limit at 5,000 and the upper one at 2,000, the clamp sets ExposureTime to 5,000.
constexpr auto_limit exposure_lower_limit{
    "ExposureAutoLowerLimit", &dp::ExposureAutoLowerLimit, "ExposureTime", "AcquisitionControl",
    {"Shortest exposure time that the automatic exposure sets.",
     "The shortest ExposureTime, in microseconds, that ExposureAuto Continuous allows, applied at each write. Above "
     "ExposureAutoUpperLimit it wins: ExposureTime then takes it.",
     "Exposure Auto Lower Limit"}};
// At 25 Hz the automatic value is 10^6 / 25 = 40,000 microseconds.
constexpr auto_limit exposure_upper_limit{
    "ExposureAutoUpperLimit", &dp::ExposureAutoUpperLimit, "ExposureTime", "AcquisitionControl",
    {"Longest exposure time that the automatic exposure sets.",
     "The longest ExposureTime, in microseconds, that ExposureAuto Continuous allows, applied at each write; locked "
     "at the frame period, 10^6 / AcquisitionFrameRate, while ExposureAutoUpperLimitAuto is true.",
     "Exposure Auto Upper Limit"}};
// Wins over the upper limit as for exposure: a lower limit of 12 and an upper one of 6 give a Gain
// of 12.
constexpr auto_limit gain_lower_limit{
    "GainAutoLowerLimit", &dp::GainAutoLowerLimit, "Gain", "AnalogControl",
    {"Lowest gain that the automatic gain sets.",
     "The lowest Gain, in dB, that GainAuto Continuous allows, applied at each write.", "Gain Auto Lower Limit"}};
constexpr auto_limit gain_upper_limit{
    "GainAutoUpperLimit", &dp::GainAutoUpperLimit, "Gain", "AnalogControl",
    {"Highest gain that the automatic gain sets.",
     "The highest Gain, in dB, that GainAuto Continuous allows, applied at each write.", "Gain Auto Upper Limit"}};

constexpr shown_texts exposure_reference_texts{
    "Brightness the automatic exposure would aim at; stored only.",
    "Stored, from 0 to 255; the automatic exposure does not look at the frames, so it changes nothing.",
    "Exposure Auto Reference"};
constexpr shown_texts upper_limit_auto_texts{
    "Keeps the upper exposure limit at the frame period.",
    "While true, ExposureAutoUpperLimit is locked at the frame period, 10^6 / AcquisitionFrameRate microseconds.",
    "Exposure Auto Upper Limit Auto"};

// Adds one limit from its row: the property feature with its register and hook, then the range,
// the texts and the category. The returned reference lets the caller add what only one limit
// needs, such as the lock on the upper exposure limit.
gg::Float& declare_limit(Builder& builder, const remote_feature_context& context, const auto_limit& row,
                         WriteHook step)
{
    const std::string feature(row.feature);
    auto& limit = add_property_feature<gg::Float>(builder, context, feature, feature + "_Register", row.field,
                                                  std::move(step));
    // When the bounded node is not found, the limit keeps the range it was created with.
    if (const auto* value = gg::find_node_by_name<gg::Float>(*builder.nodes, row.bounded))
        copy_range(*value, limit, row.bounded == "ExposureTime");
    show(limit, row.texts);
    builder.add_to_category(limit.Name, row.category, true);
    return limit;
}

void declare_offsets(Builder& builder, const remote_feature_context& context)
{
    // No hook is passed, as neither clamp step is tied to the offsets.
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
    // With the hook on the mode itself, switching to Continuous clamps ExposureTime at once and
    // not only at the next write of a limit.
    auto& mode = add_property_feature<gg::Enumeration>(builder, context, "ExposureAuto", "ExposureAuto_Register",
                                                       &dp::ExposureAuto, exposure_auto_step(context));
    set_entries(mode, auto_mode_entries);

    // Has no hook, because the reference is only stored and no clamp depends on it.
    auto& reference = add_created_property_feature<gg::Integer>(
        builder, context, "ExposureAutoReference", "ExposureAutoReference_Register", &dp::ExposureAutoReference);
    set_range(reference, exposure_reference_range);
    show(reference, exposure_reference_texts);
    builder.add_to_category(reference.Name, "AcquisitionControl", true);

    declare_limit(builder, context, exposure_lower_limit, exposure_auto_step(context));
    auto& upper = declare_limit(builder, context, exposure_upper_limit, exposure_auto_step(context));
    // While the flag is true the limit follows the frame period, so a consumer must not write it.
    upper.pIsLocked = "ExposureAutoUpperLimitAuto";
    // A new frame rate can move the limit without a write to this node, so a cached value has to
    // be dropped.
    upper.pInvalidator = {"AcquisitionFrameRate"};

    // Its hook makes a change to true take effect at once: the upper limit is refreshed from the
    // frame period, and ExposureTime is then held to it if the mode is Continuous.
    auto& upper_auto = add_created_property_feature<gg::Boolean>(
        builder, context, "ExposureAutoUpperLimitAuto", "ExposureAutoUpperLimitAuto_Register",
        &dp::ExposureAutoUpperLimitAuto, exposure_auto_step(context));
    show(upper_auto, upper_limit_auto_texts);
    builder.add_to_category(upper_auto.Name, "AcquisitionControl", true);
}

void declare_gain_auto(Builder& builder, const remote_feature_context& context)
{
    auto& mode = add_property_feature<gg::Enumeration>(builder, context, "GainAuto", "GainAuto_Register",
                                                       &dp::GainAuto, gain_auto_step(context));
    set_entries(mode, auto_mode_entries);
    // Unlike the upper exposure limit, neither gain limit is derived from another feature, so they
    // need no lock or invalidator.
    declare_limit(builder, context, gain_lower_limit, gain_auto_step(context));
    declare_limit(builder, context, gain_upper_limit, gain_auto_step(context));
}

} // namespace

void declare_offset_and_auto_features(Builder& builder, const remote_feature_context& context)
{
    declare_offsets(builder, context);
    declare_exposure_auto(builder, context);
    declare_gain_auto(builder, context);
}

} // namespace VirtualCamera::features
