#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/ChunkTrailer.h"
#include "virtual_camera/DataStream.h"
#include "virtual_camera/PayloadSize.h"
#include "virtual_camera/RemoteDevicePort.h"

#include <array>
#include <string_view>

namespace VirtualCamera::features {
namespace {

// The nodes through which a consumer's chunk adapter reads a buffer's trailer. Those on the chunk ports have no
// register-map record: the adapter serves the chunk ports from the buffer. Outside a chunk buffer they must still
// let a node-map browser pass: they are available only in chunk mode, and ChunkImage's length is a register of the
// device itself.
constexpr uint64_t chunk_value_length = 8;
constexpr const char* chunk_mode = "ChunkModeActive";

void add_chunk_port(Builder& builder, std::string name, uint32_t chunk_id)
{
    builder.add_new_node<gg::Port>(std::move(name)).ChunkID.set_value(chunk_id);
}

gg::IntReg& add_chunk_register(Builder& builder, std::string name, std::string chunk_port)
{
    auto& reg = builder.nodes->append(
        gg::IntReg(std::move(name), chunk_value_length, std::move(chunk_port), gg::access_mode::RO));
    reg.pIsAvailable = chunk_mode;
    return reg;
}

// A chunk value feature from the reference whose Value reads its chunk register.
void add_chunk_value(Builder& builder, std::string feature, std::string chunk_register)
{
    auto& value = builder.add_node<gg::Integer>(std::move(feature));
    value.Value.set_link(std::move(chunk_register));
    value.pIsAvailable = chunk_mode;
}

} // namespace

void declare_chunk_control(Builder& builder, const remote_feature_context& context)
{
    // Only the flag: the layout id stays as it is.
    auto& mode = add_feature_on<gg::Boolean>(builder, "ChunkModeActive", [&]() -> auto& {
        return add_property_register(builder, "ChunkModeActiveRegister", context.state, &device_properties::ChunkModeActive);
    });
    mode.pIsLocked = params_lock;

    auto& selector = add_feature_on<gg::Enumeration>(builder, "ChunkSelector", [&]() -> auto& {
        return builder.add_reg_rw("ChunkSelectorRegister",
                                  ScalarGetter<uint32_t>([&port = context.port](uint32_t& value) {
                                      value = port.ChunkSelector;
                                      return Error{};
                                  }),
                                  // Any value is kept; ChunkEnable refuses the ones it does not know.
                                  ScalarSetter<uint32_t>([&port = context.port](uint32_t value) {
                                      port.ChunkSelector = value;
                                      return Error{};
                                  }));
    });
    static constexpr std::array<std::string_view, 2> chunk_entries{"Timestamp", "FrameID"};
    GenTL::Producer::Util::keep_named_entries(selector, chunk_entries);

    auto& enable = add_feature_on<gg::Boolean>(builder, "ChunkEnable", [&]() -> auto& {
        return builder.add_reg_rw("ChunkEnableRegister",
                                  ScalarGetter<bool>([&port = context.port, &stream = context.stream](bool& value) {
                                      return stream.get_chunk_enable(port.ChunkSelector, value);
                                  }),
                                  ScalarSetter<bool>([&port = context.port, &stream = context.stream](bool value) {
                                      return stream.set_chunk_enable(port.ChunkSelector, value);
                                  }));
    });
    enable.pIsLocked = params_lock;
}

void declare_chunk_nodes(Builder& builder, const remote_feature_context&)
{
    add_chunk_port(builder, "PortChunkImage", chunk_trailer::image_chunk_id);
    auto& image = builder.add_node<gg::Register>("ChunkImage");
    image.Length.set_link("ChunkImageSize");
    image.pPort = "PortChunkImage";
    image.pIsAvailable = chunk_mode;
    add_chunk_port(builder, "PortChunkTimeStamp", chunk_trailer::timestamp_chunk_id);
    add_chunk_port(builder, "PortChunkFrameID", chunk_trailer::frame_id_chunk_id);
    add_chunk_register(builder, "ChunkTimestampRegister", "PortChunkTimeStamp");
    add_chunk_register(builder, "ChunkFrameIDRegister", "PortChunkFrameID");
    add_chunk_value(builder, "ChunkTimestamp", "ChunkTimestampRegister");
    add_chunk_value(builder, "ChunkFrameID", "ChunkFrameIDRegister");
}

void declare_chunk_image_size(Builder& builder, const remote_feature_context& context)
{
    // The image part of the payload, which the image chunk holds.
    auto& reg = builder.add_reg_rw("ChunkImageSize", ScalarGetter<int64_t>([&state = context.state](int64_t& value) {
                                       value = state.with_properties([](const device_properties& p) {
                                           return static_cast<int64_t>(payload_size(p) - chunk_trailer_length(p));
                                       });
                                       return Error{};
                                   }));
    reg.Cachable = gg::cache_mode::NoCache;
}

} // namespace VirtualCamera::features
