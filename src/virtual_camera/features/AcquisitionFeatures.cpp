/*
 * Declares the nodes that start and stop acquisition, set and report the frame rate and reset the
 * device. The declare functions only build nodes and callbacks; the work happens when a consumer
 * later uses a node. The callbacks keep references to the stream, state, port or device, so these
 * must outlive the node map.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/AutoClampSteps.h"
#include "virtual_camera/DataStream.h"
#include "virtual_camera/Device.h"
#include "virtual_camera/FeatureLimits.h"
#include "virtual_camera/ImageFormatCheck.h"
#include "virtual_camera/RemoteDevicePort.h"

namespace VirtualCamera::features {
namespace {

// The stream's start and stop are serialised inside it, together with the test whether its thread runs.
Error start_acquisition(const remote_feature_context& context)
{
    // Starting twice is a success without effect, and the format is not checked again.
    if (context.stream.is_acquisition_thread_running())
        return {};
    // Checked before the start, so a refused format leaves no thread behind.
    if (Error refused = check_image_format(context.state.properties()); refused.failed())
        return refused;
    Error started = context.stream.start_acquisition_thread();
    // A reset or removal marks the device before it stops the stream; one that came while this start was on
    // its way may have stopped before the thread began, so the start undoes itself.
    if (started.ok() && !context.state.live()) {
        context.stream.stop_acquisition_thread();
        return Error(GenTL::GC_ERR_CUSTOM_ID);
    }
    return started;
}

Error stop_acquisition(DataStream& stream)
{
    // Stopping an idle stream also succeeds.
    if (stream.is_acquisition_thread_running())
        stream.stop_acquisition_thread();
    return {};
}

} // namespace

void declare_acquisition_control(Builder& builder, const remote_feature_context& context)
{
    // The context is captured by copy, because the parameter itself may be gone when the command
    // runs.
    builder.add_command("AcquisitionStart", [context] { return start_acquisition(context); });
    builder.add_command("AcquisitionStop", [&stream = context.stream] { return stop_acquisition(stream); });
    builder.add_enumeration_constant("AcquisitionMode", "Continuous");
    auto& locked = add_feature_on<gg::Integer>(builder, params_lock, [&]() -> auto& {
        return add_atomic_register(builder, "TLParamsLockedRegister", context.port.TLParamsLocked);
    });
    // Works as a flag: features that name this node in pIsLocked, such as ChunkModeActive, are
    // locked while it is 1.
    locked.Min = 0;
    locked.Max = 1;
}

void declare_acquisition_frame_rate(Builder& builder, const remote_feature_context& context)
{
    auto& rate = add_feature_on<gg::Float>(builder, "AcquisitionFrameRate", [&]() -> auto& {
        return builder.add_reg_rw("AcquisitionFrameRateRegister",
                                  ScalarGetter<float>([&state = context.state](float& value) {
                                      value = read_property(state, &device_properties::AcquisitionFrameRate);
                                      return Error{};
                                  }),
                                  ScalarSetter<float>([&stream = context.stream, &state = context.state](float value) {
                                      // The result is kept until after the clamp, which runs
                                      // whether or not the stream took the rate. The clamp is
                                      // needed because an automatic upper exposure limit follows
                                      // the frame period: at 50 Hz it is 10^6 / 50 = 20,000
                                      // microseconds, so with ExposureAuto Continuous and a
                                      // smaller lower limit, an ExposureTime of 30,000 drops to
                                      // 20,000.
                                      Error result = stream.set_frame_rate(value);
                                      state.with_properties(clamp_exposure_to_auto_limits);
                                      return result;
                                  }));
    });
    set_range(rate, frame_rate_range);
}

void declare_device_reset(Builder& builder, const remote_feature_context& context)
{
    builder.add_command("DeviceReset", [&device = context.device] {
        device.device_reset_command();
        return Error{};
    });
}

void declare_resulting_frame_rate(Builder& builder, const remote_feature_context& context)
{
    auto& rate = builder.add_new_node<gg::Float>("ResultingFrameRate");
    show(rate, {"Frame rate at which frames come.",
                "The rate frames are paced at: the least of AcquisitionFrameRate, 10^6 / ExposureTime and, while "
                "DeviceLinkThroughputLimitMode is On, DeviceLinkThroughputLimit / PayloadSize. In trigger mode frames "
                "come at the triggers instead.",
                "Resulting Frame Rate"});
    rate.Unit = "Hz";
    // A consumer drops its cached rate when one of these changes. Width, Height and PixelFormat
    // count because they alter PayloadSize. With a limit of 100,000,000, a payload of 2,000,000,
    // an exposure of 10,000 and a set rate of 60, the candidates are 50, 100 and 60, so the result
    // is 50.
    rate.pInvalidator = {"Width", "Height", "PixelFormat", "AcquisitionFrameRate", "DeviceLinkThroughputLimitMode",
                         "DeviceLinkThroughputLimit", "ExposureTime"};
    auto& reg = builder.add_reg_rw("ResultingFrameRate_Reg", ScalarGetter<float>([&state = context.state](float& value) {
                                       value = state.effective_frame_rate();
                                       return Error{};
                                   }));
    // There is a getter but no setter, so the register must not be offered for writing.
    reg.AccessMode = gg::access_mode::RO;
    // The value is worked out from other properties and changes without any write to this
    // register.
    reg.Cachable = gg::cache_mode::NoCache;
    rate.Value.set_link(reg.Name);
    builder.add_to_category(rate.Name, "AcquisitionControl", true);
}

} // namespace VirtualCamera::features
