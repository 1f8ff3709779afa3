/*
 * Declares the device features that switch and shape a brightening of frames toward their edges.
 * The boolean and the float parameters from a table each become a node bound to a member of
 * device_properties, with its texts and, for the floats, its limits. The nodes are then listed by
 * name in a category placed under Root. A parameter therefore stands in two places that have to
 * agree: the table that creates its node and the category's list of names.
 */
#include "virtual_camera/features/SensorFeatureGroups.h"

#include <array>

namespace VirtualCamera::features {
namespace {

using dp = device_properties;

// One row of the table below. The pointer to member selects the property a node is bound to, so a
// single loop can declare parameters that live in different members.
struct vignette_parameter {
    const char* feature;
    shown_texts texts;
    float dp::*field;
    double min;
    double max;
};

// The limits equal those that clamped() in vignette_gain_map.cpp applies before computing gains,
// so a range widened here alone would accept values that the gain map limits again.
constexpr std::array<vignette_parameter, 4> vignette_parameters{{
    {"VignetteParamAmount",
     {"Strength of the brightening toward the edges.",
      "From the outer offset on, channels are multiplied by 1 / (1 - VignetteParamAmount), 2 at 0.5; at 1, the "
      "pixels at and beyond the outer offset become black.",
      "Vignette Param Amount"},
     &dp::VignetteParamAmount, 0.0, 1.0},
    {"VignetteParamPower",
     {"How the brightening rises between the offsets.",
      "The exponent of t: below 1 the brightening rises fast just past the inner offset, above 1 it rises slowly.",
      "Vignette Param Power"},
     &dp::VignetteParamPower, 0.1, 1.95},
    {"VignetteParamInnerOffset",
     {"Distance from the centre within which pixels keep their values.",
      "The distance from the image centre, as a fraction of its half diagonal, within which pixels keep their "
      "values. At or past the outer offset it makes a hard edge.",
      "Vignette Param Inner Offset"},
     &dp::VignetteParamInnerOffset, 0.0, 0.9},
    {"VignetteParamOuterOffset",
     {"Distance from the centre from which the full brightening applies.",
      "The distance from the image centre, as a fraction of its half diagonal, from which pixels take the full "
      "brightening.",
      "Vignette Param Outer Offset"},
     &dp::VignetteParamOuterOffset, 0.0, 0.9},
}};

// With VignetteParamAmount 0.5, VignetteParamPower 1 and t 0.5 the factor is 1 / (1 - 0.25), about
// 1.33: a channel of 90 becomes 120.
constexpr shown_texts enable_texts{
    "Brightens transformed frames toward their edges.",
    "While true, each channel of a transformed frame is multiplied by 1 / (1 - VignetteParamAmount x t ^ "
    "VignetteParamPower), t rising from 0 at the inner offset to 1 at the outer offset, both distances from the image "
    "centre as fractions of its half diagonal.",
    "Vignette Enable"};

constexpr shown_texts category_texts{
    "Simulated brightening toward the edges of the frame.",
    "Features of a simulated vignette correction that brightens transformed frames toward their edges.", "Vignette"};

// The category lists the outer offset before the inner one.
constexpr std::array<const char*, 5> vignette_category_features{
    "VignetteEnable", "VignetteParamAmount", "VignetteParamPower", "VignetteParamOuterOffset",
    "VignetteParamInnerOffset"};

} // namespace

void declare_vignette_features(Builder& builder, const remote_feature_context& context)
{
    auto& enable = add_created_property_feature<gg::Boolean>(builder, context, "VignetteEnable",
                                                             "VignetteEnable_Register", &dp::VignetteEnable);
    show(enable, enable_texts);
    for (const auto& parameter : vignette_parameters) {
        // The second name is built from the first, as in VignetteParamAmount_Register, the same
        // pattern the boolean above spells out.
        auto& node = add_created_property_feature<gg::Float>(builder, context, parameter.feature,
                                                             std::string(parameter.feature) + "_Register",
                                                             parameter.field);
        show(node, parameter.texts);
        node.Min = parameter.min;
        node.Max = parameter.max;
    }
    auto& category = builder.add_new_node<gg::Category>("Vignette");
    show(category, category_texts);
    // The entries are names, not nodes, so each has to match a feature name declared above.
    category.pFeature.assign(vignette_category_features.begin(), vignette_category_features.end());
    builder.add_to_category(category.Name, "Root", false);
}

} // namespace VirtualCamera::features
