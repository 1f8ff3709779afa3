#pragma once
#include "virtual_camera/RemoteDeviceFeatures.h"

// The groups of remote device features; `RemoteFeatureDeclarations.cpp` calls them in register order.
namespace VirtualCamera::features {

using Builder = GenTL::Producer::Util::GenApiInterfaceBuilder;

// AcquisitionStart, AcquisitionStop, AcquisitionMode, TLParamsLocked.
void declare_acquisition_control(Builder& builder, const remote_feature_context& context);
// Width, Height, binning, decimation, PixelFormat.
void declare_image_format(Builder& builder, const remote_feature_context& context);
void declare_acquisition_frame_rate(Builder& builder, const remote_feature_context& context);
void declare_device_reset(Builder& builder, const remote_feature_context& context);
void declare_payload_size(Builder& builder, const remote_feature_context& context);
// TriggerMode and TriggerSoftware.
void declare_trigger_control(Builder& builder, const remote_feature_context& context);
void declare_resulting_frame_rate(Builder& builder, const remote_feature_context& context);
// TriggerActivation, TriggerSource, TriggerDelay, TriggerDebouncer.
void declare_trigger_details(Builder& builder, const remote_feature_context& context);
// ChunkModeActive, ChunkSelector, ChunkEnable.
void declare_chunk_control(Builder& builder, const remote_feature_context& context);
// The chunk ports and the nodes that read a buffer's chunk trailer; no registers.
void declare_chunk_nodes(Builder& builder, const remote_feature_context& context);
// ChunkImage's length on the device's own port; declared last, as its register came last.
void declare_chunk_image_size(Builder& builder, const remote_feature_context& context);
// The GeneratorConfig category and its five features.
void declare_generator_config(Builder& builder, const remote_feature_context& context);
void declare_device_user_id(Builder& builder, const remote_feature_context& context);
// UserSetSelector, UserSetLoad, UserSetSave, UserSetDefault.
void declare_user_sets(Builder& builder, const remote_feature_context& context);
// Lines, LineStatusInvalidate, user outputs, LineName, the DigitalIO category and strobe.
void declare_digital_io(Builder& builder, const remote_feature_context& context);

// EventTestPort, the test event's data registers and TestEventGenerate.
void declare_test_event(Builder& builder, const remote_feature_context& context);
// The test features of a test device, declared last.
void declare_test_features(Builder& builder, const remote_feature_context& context);

} // namespace VirtualCamera::features
