/*
 * Runs the feature groups in the one order that yields the addresses in `remote_device_registers`.
 * Each group appends its registers to the same builder, so moving a call moves the registers of
 * others. New registers therefore belong after the existing ones.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/SensorFeatureGroups.h"

#include "virtual_camera/RegisteredDevice.h"

namespace VirtualCamera {

using namespace features;

namespace {

void declare_acquisition_elements(Builder& builder, const remote_feature_context& context)
{
    declare_acquisition_control(builder, context);
    declare_image_format(builder, context);
    declare_acquisition_frame_rate(builder, context);
    declare_device_reset(builder, context);
    declare_chunk_control(builder, context);
    // Comes after the chunk registers, as in the table; they are among the names that invalidate
    // PayloadSize.
    declare_payload_size(builder, context);
    declare_chunk_nodes(builder, context);
    declare_trigger_control(builder, context);
    declare_generator_config(builder, context);
    declare_device_user_id(builder, context);
}

void declare_impl_properties(Builder& builder, const remote_feature_context& context)
{
    declare_sensor_features(builder, context);
    declare_user_sets(builder, context);
    declare_link_throughput_features(builder, context);
    declare_resulting_frame_rate(builder, context);
    declare_offset_and_auto_features(builder, context);
    declare_trigger_details(builder, context);
    declare_digital_io(builder, context);
    declare_vignette_features(builder, context);
    declare_chunk_image_size(builder, context);
}

} // namespace

void declare_remote_device_features(Builder& builder, const remote_feature_context& context)
{
    declare_acquisition_elements(builder, context);
    // TestEventGenerate sits between DeviceUserID and ReverseX in the table, hence this place
    // between the two large groups.
    declare_test_event(builder, context);
    declare_impl_properties(builder, context);
    // Being last, these optional features leave all earlier addresses the same whether or not the
    // device has them.
    if (context.state.test_values())
        declare_test_features(builder, context);
}

} // namespace VirtualCamera
