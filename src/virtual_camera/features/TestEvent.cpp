#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/Device.h"
#include "virtual_camera/FrameDelivery.h"

namespace VirtualCamera::features {
namespace {

constexpr uint64_t test_event_id = 0xB444;

// The event data is read by the consumer's node map from the event's payload, never from the register map.
gg::IntReg& add_event_data_register(Builder& builder, std::string name, uint64_t offset)
{
    auto& reg = builder.nodes->append(gg::IntReg(std::move(name), 8, "EventTestPort", gg::access_mode::RO));
    reg.Address = {static_cast<int64_t>(offset)};
    reg.Cachable = gg::cache_mode::NoCache;
    return reg;
}

} // namespace

// TestEventGenerate and the event port that maps the test event's data onto EventTest and EventTestTimestamp.
void declare_test_event(Builder& builder, const remote_feature_context& context)
{
    builder.add_new_node<gg::Port>("EventTestPort").EventID = test_event_id;
    add_event_data_register(builder, "EventTestRegister", 0);
    add_event_data_register(builder, "EventTestTimestampRegister", 8);
    builder.add_node<gg::Integer>("EventTest").Value.set_link("EventTestRegister");
    builder.add_node<gg::Integer>("EventTestTimestamp").Value.set_link("EventTestTimestampRegister");
    builder.add_node<gg::Command>("TestEventGenerate").Value.set_link("TestEventGenerateRegister");
    builder.add_command_reg("TestEventGenerateRegister", [&device = context.device, &stream = context.stream] {
        const uint64_t time = timestamp_now_ns();
        device.fire_test_event(time, static_cast<uint64_t>(stream.last_delivered_frame_id()));
        return Error{};
    });
}

} // namespace VirtualCamera::features
