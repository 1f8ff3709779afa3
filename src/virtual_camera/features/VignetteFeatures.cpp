#include "virtual_camera/features/SensorFeatureGroups.h"

#include <array>

namespace VirtualCamera::features {
namespace {

using dp = device_properties;

struct vignette_parameter {
    const char* feature;
    const char* display_name;
    float dp::*field;
    double min;
    double max;
};

constexpr std::array<vignette_parameter, 4> vignette_parameters{{
    {"VignetteParamAmount", "Vignette Param Amount", &dp::VignetteParamAmount, 0.0, 1.0},
    {"VignetteParamPower", "Vignette Param Power", &dp::VignetteParamPower, 0.1, 1.95},
    {"VignetteParamInnerOffset", "Vignette Param Inner Offset", &dp::VignetteParamInnerOffset, 0.0, 0.9},
    {"VignetteParamOuterOffset", "Vignette Param Outer Offset", &dp::VignetteParamOuterOffset, 0.0, 0.9},
}};

// The category lists the outer offset before the inner one.
constexpr std::array<const char*, 5> vignette_category_features{
    "VignetteEnable", "VignetteParamAmount", "VignetteParamPower", "VignetteParamOuterOffset",
    "VignetteParamInnerOffset"};

} // namespace

void declare_vignette_features(Builder& builder, const remote_feature_context& context)
{
    auto& enable = add_created_property_feature<gg::Boolean>(builder, context, "VignetteEnable",
                                                             "VignetteEnable_Register", &dp::VignetteEnable);
    enable.DisplayName = "Vignette Enable";
    for (const auto& parameter : vignette_parameters) {
        auto& node = add_created_property_feature<gg::Float>(builder, context, parameter.feature,
                                                             std::string(parameter.feature) + "_Register",
                                                             parameter.field);
        node.DisplayName = parameter.display_name;
        node.Min = parameter.min;
        node.Max = parameter.max;
    }
    auto& category = builder.add_new_node<gg::Category>("Vignette");
    category.DisplayName = "Vignette";
    category.pFeature.assign(vignette_category_features.begin(), vignette_category_features.end());
    builder.add_to_category(category.Name, "Root", false);
}

} // namespace VirtualCamera::features
