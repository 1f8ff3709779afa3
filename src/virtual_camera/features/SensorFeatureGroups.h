#pragma once
#include "virtual_camera/features/PropertyRegister.h"
#include "virtual_camera/RemoteDeviceFeatures.h"

#include <type_traits>

// Exposure, gain and sensor-effect features; `RemoteFeatureDeclarations.cpp` calls them in register order.
namespace VirtualCamera::features {

// ReverseX, ReverseY, ExposureTime, Gain, Gamma.
void declare_sensor_features(Builder& builder, const remote_feature_context& context);
// DeviceLinkThroughputLimitMode and DeviceLinkThroughputLimit.
void declare_link_throughput_features(Builder& builder, const remote_feature_context& context);
// OffsetX, OffsetY, BlackLevel and the automatic exposure and gain features.
void declare_offset_and_auto_features(Builder& builder, const remote_feature_context& context);
// The vignetting switch and parameters, and their category at the front of Root.
void declare_vignette_features(Builder& builder, const remote_feature_context& context);

// A register over one field of the property record; signed fields get signed registers, so that GenApi takes
// negative offsets and black levels.
template <typename T>
auto& add_sensor_register(Builder& builder, std::string name, registered_device& state, T device_properties::*field,
                          WriteHook after_write)
{
    auto& reg = add_property_register(builder, std::move(name), state, field, std::move(after_write));
    if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        reg.Sign = gg::sign::Signed;
    return reg;
}

// A feature over one field of the property record: the node (copied from the reference when it defines it)
// before its register.
template <typename Kind, typename T>
Kind& add_property_feature(Builder& builder, const remote_feature_context& context, std::string feature,
                           std::string register_name, T device_properties::*field, WriteHook after_write = {})
{
    return add_feature_on<Kind>(builder, std::move(feature), [&]() -> auto& {
        return add_sensor_register(builder, std::move(register_name), context.state, field, std::move(after_write));
    });
}

// A created feature over one field of the property record, made after its register.
template <typename Kind, typename T>
Kind& add_created_property_feature(Builder& builder, const remote_feature_context& context, std::string feature,
                                   std::string register_name, T device_properties::*field, WriteHook after_write = {})
{
    auto& reg = add_sensor_register(builder, std::move(register_name), context.state, field, std::move(after_write));
    Kind& node = builder.add_new_node<Kind>(std::move(feature));
    node.Value.set_link(reg.Name);
    return node;
}

} // namespace VirtualCamera::features
