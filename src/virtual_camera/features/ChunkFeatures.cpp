#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/ChunkTrailer.h"
#include "virtual_camera/DataStream.h"
#include "virtual_camera/RemoteDevicePort.h"

#include <array>
#include <string_view>

namespace VirtualCamera::features {
namespace {

// The nodes through which a consumer's chunk adapter reads a buffer's trailer. None has a register-map record:
// the adapter serves the chunk ports from the buffer.
constexpr int64_t chunk_image_size_address = 0x7FFFFFFFFFFFFFF0;
constexpr uint64_t chunk_value_length = 8;

void add_chunk_port(Builder& builder, std::string name, uint32_t chunk_id)
{
    builder.add_new_node<gg::Port>(std::move(name)).ChunkID.set_value(chunk_id);
}

gg::IntReg& add_chunk_register(Builder& builder, std::string name, std::string chunk_port)
{
    return builder.nodes->append(gg::IntReg(std::move(name), chunk_value_length, std::move(chunk_port), gg::access_mode::RO));
}

// A chunk value feature from the reference whose Value reads its chunk register.
void add_chunk_value(Builder& builder, std::string feature, std::string chunk_register)
{
    builder.add_node<gg::Integer>(std::move(feature)).Value.set_link(std::move(chunk_register));
}

} // namespace

void declare_chunk_control(Builder& builder, const remote_feature_context& context)
{
    // Only the flag: the layout id and the frame rate stay as they are.
    auto& mode = add_feature_on<gg::Boolean>(builder, "ChunkModeActive", [&]() -> auto& {
        auto& reg = add_property_register(builder, "ChunkModeActiveRegister", context.state, &device_properties::ChunkModeActive);
        reg.Cachable.reset();
        return reg;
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
    add_chunk_register(builder, "ChunkImageSize", "PortChunkImage").Address = {chunk_image_size_address};
    auto& image = builder.add_node<gg::Register>("ChunkImage");
    image.Length.set_link("ChunkImageSize");
    image.pPort = "PortChunkImage";
    add_chunk_port(builder, "PortChunkTimeStamp", chunk_trailer::timestamp_chunk_id);
    add_chunk_port(builder, "PortChunkFrameID", chunk_trailer::frame_id_chunk_id);
    add_chunk_register(builder, "ChunkTimestampRegister", "PortChunkTimeStamp");
    add_chunk_register(builder, "ChunkFrameIDRegister", "PortChunkFrameID");
    add_chunk_value(builder, "ChunkTimestamp", "ChunkTimestampRegister");
    add_chunk_value(builder, "ChunkFrameID", "ChunkFrameIDRegister");
}

} // namespace VirtualCamera::features
