// The data stream's port: its identity and its features, which read the stream's counters and
// queues through its own info answers.
#include "gentl_producer/DataStreamImpl.h"
#include "gentl_producer/InfoFeatureGetters.h"

#include <array>

namespace GenTL::Producer {

namespace gg = genicam_gen;

namespace {

constexpr uint64_t stream_id_length = 256;

// Pairs a feature name with the stream info command that answers it, so that build_register_map()
// can add such counters in one loop.
struct CountFeature {
    const char* name;
    STREAM_INFO_CMD command;
};

// Features are added in table order. Each one is read through GetInfo(), so a port read and a
// direct info query take the same path.
constexpr std::array count_features_before_payload{
    CountFeature{"StreamAnnounceBufferMinimum", STREAM_INFO_BUF_ANNOUNCE_MIN},
    CountFeature{"StreamInputBufferCount", STREAM_INFO_NUM_QUEUED},
    CountFeature{"StreamOutputBufferCount", STREAM_INFO_NUM_AWAIT_DELIVERY},
    CountFeature{"StreamStartedFrameCount", STREAM_INFO_NUM_STARTED},
    CountFeature{"PayloadSize", STREAM_INFO_PAYLOAD_SIZE},
};

// A counter behind a register that is read anew at every access.
gg::Integer& add_uncached_counter(Util::GenApiInterfaceBuilder& builder, std::string feature,
                                  Util::ScalarGetter<uint64_t> get, bool from_reference)
{
    // The register name is built before feature is moved into the node below. Swapping the two
    // steps would build it from a moved-from string.
    gg::IntReg& reg = builder.add_reg_rw(feature + "_Register", std::move(get));
    reg.Cachable = gg::cache_mode::NoCache;
    gg::Integer& node = from_reference ? builder.add_node<gg::Integer>(std::move(feature))
                                       : builder.add_new_node<gg::Integer>(std::move(feature));
    node.Value.set_link(reg.Name);
    return node;
}

// The getter keeps a reference to the counter, not a copy of its value, so the counter has to
// outlive the register map that holds the getter.
Util::ScalarGetter<uint64_t> counter_getter(const std::atomic<uint64_t>& counter)
{
    return [&counter](uint64_t& value) {
        value = counter.load();
        return Error();
    };
}

} // namespace

PortInfo DataStreamImpl::stream_port_info(IDevice& device)
{
    // Runs while the port base is still being constructed, when device_ is not yet set, hence the
    // device parameter. The system is found two parents above the device.
    const SystemIdentity producer = device.GetParent().GetParent().GetIdentity();
    return {std::string(producer.vendor), std::string(producer.model), std::string(producer.tl_type),
            std::string(producer.version), "StreamPort", ModuleType::TLDataStream};
}

Util::XmlIdentity DataStreamImpl::xml_identity()
{
    return {port_info().vendor, id_, id_};
}

void DataStreamImpl::build_register_map(Util::GenApiInterfaceBuilder& builder)
{
    // Binds a command now and takes the remaining GetInfo() arguments later, whatever the getter
    // passes. The inner lambda holds this, so the getters must not be called after the stream is
    // gone.
    auto info_query = [this](STREAM_INFO_CMD command) {
        return [this, command](auto... query) { return GetInfo(command, query...); };
    };
    // The type is read once here and becomes a constant of the map, unlike the counters, which are
    // queried when they are read.
    const std::string tl_type = transport_layer_type();

    builder.add_string("StreamID", stream_id_length, info_text_getter(info_query(STREAM_INFO_ID)));
    builder.add_enumeration_constant("StreamType", tl_type);
    builder.add_integer("StreamAnnouncedBufferCount",
                        info_value_getter<uint64_t>(info_query(STREAM_INFO_NUM_ANNOUNCED)));
    builder.add_enumeration_constant("StreamBufferHandlingMode", "OldestFirst");
    for (const CountFeature& feature : count_features_before_payload)
        builder.add_integer(feature.name, info_value_getter<uint64_t>(info_query(feature.command)));
    builder.add_boolean("StreamIsGrabbing", info_value_getter<bool>(info_query(STREAM_INFO_IS_GRABBING)));
    builder.add_integer("StreamBufferAlignment", info_value_getter<uint64_t>(info_query(STREAM_INFO_BUF_ALIGNMENT)));

    // These two read the atomics directly instead of going through GetInfo(). StartAcquisition()
    // sets both back to 0, so a cached value would be wrong after a restart.
    add_uncached_counter(builder, "StreamDeliveredFrameCount", counter_getter(delivered_), true);
    add_uncached_counter(builder, "StreamLostFrameCount", counter_getter(lost_), true);
    // This node is created new instead of being taken from the reference, so its texts, visibility
    // and access mode are filled in by hand below.
    gg::Integer& packet_loss = add_uncached_counter(
        builder, "StreamPacketLossFrameCount",
        [this](uint64_t& value) {
            value = num_transmission_drop();
            return Error();
        },
        false);
    packet_loss.ToolTip = "Count of frames dropped due to packet loss.";
    packet_loss.Description = "The frames that the stream dropped because packets of them were lost on their way.";
    packet_loss.DisplayName = "Stream Packet Loss Frame Count";
    packet_loss.Visibility = gg::visibility::Expert;
    packet_loss.ImposedAccessMode = gg::access_mode::RO;
    builder.add_to_category(packet_loss.Name, "BufferHandlingControl", true);
}

} // namespace GenTL::Producer
