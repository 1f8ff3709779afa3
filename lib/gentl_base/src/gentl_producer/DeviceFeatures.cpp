// The device module's features on its port (not the remote device port): identity, type,
// time-stamp frequency, access status, the stream selector and, for GigE Vision devices, the
// network values and chunk data format.
#include "gentl_producer/DeviceImpl.h"
#include "gentl_producer/InfoFeatureGetters.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace GenTL::Producer {

namespace gg = genicam_gen;

namespace {

// Size of the register behind each text feature added below, so it also bounds the buffer that a
// getter is asked to fill.
constexpr uint64_t text_length = 256;
constexpr size_t tl_type_buffer_size = 32;

struct TextFeature {
    const char* name;
    DEVICE_INFO_CMD command;
    bool may_be_empty = false; // the device may lack the text; the feature then reads as empty
};

constexpr std::array identity_features{
    TextFeature{"DeviceID", DEVICE_INFO_ID},
    TextFeature{"DeviceSerialNumber", DEVICE_INFO_SERIAL_NUMBER, true},
    TextFeature{"DeviceVendorName", DEVICE_INFO_VENDOR},
    TextFeature{"DeviceModelName", DEVICE_INFO_MODEL},
    TextFeature{"DeviceVersion", DEVICE_INFO_VERSION, true},
};

struct DeviceTypeValue {
    std::string_view tl_type;
    uint32_t value;
};

// The number beside each name is the enumeration entry value that DeviceType reports, so an entry
// must keep its number even when the table is reordered.
constexpr std::array device_type_values{
    DeviceTypeValue{"GEV", 0}, DeviceTypeValue{"CL", 1},  DeviceTypeValue{"CLHS", 2},
    DeviceTypeValue{"CXP", 3}, DeviceTypeValue{"U3V", 4},
};
constexpr uint32_t custom_device_type = 5;

// The match is exact and case-sensitive: "U3V" gives 4, while "u3v" or a name not in the table
// falls through to custom_device_type, 5.
uint32_t device_type_of(std::string_view tl_type)
{
    for (const DeviceTypeValue& known : device_type_values) {
        if (known.tl_type == tl_type)
            return known.value;
    }
    return custom_device_type;
}

// Sets a String copied from the reference to a constant text.
void add_text_constant(Util::GenApiInterfaceBuilder& builder, const char* name, const std::optional<std::string>& text)
{
    if (text)
        builder.add_node<gg::String>(name).Value.set_value(*text);
}

} // namespace

void DeviceImpl::build_register_map(Util::GenApiInterfaceBuilder& builder)
{
    // Works in two steps: the outer call fixes the command, and the function it returns passes the
    // remaining GetInfo arguments on. The value is therefore asked for when the feature is read,
    // not while the map is built, and a lost device makes the read fail. The inner function holds
    // this, so it must not be called after the device is gone.
    auto info_query = [this](DEVICE_INFO_CMD command) {
        return [this, command](auto... query) { return GetInfo(command, query...); };
    };
    for (const TextFeature& feature : identity_features) {
        Util::StringGetter get = info_text_getter(info_query(feature.command));
        // Serial number and version need the wrapper because get_device_info answers an empty text
        // with GC_ERR_NOT_AVAILABLE, which would otherwise make the feature unreadable.
        builder.add_string(feature.name, text_length,
                           feature.may_be_empty ? empty_when_not_available(std::move(get)) : std::move(get));
    }
    builder.add_enumeration("DeviceType", [this](uint32_t& value) {
        std::array<char, tl_type_buffer_size> tl_type{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = tl_type.size();
        // The transport layer type is fetched as text first and only then mapped to a number; on
        // failure value stays unwritten and the caller gets the error from GetInfo.
        if (Error failed = GetInfo(DEVICE_INFO_TLTYPE, &type, tl_type.data(), &size); failed.failed())
            return failed;
        value = device_type_of(tl_type.data());
        return Error();
    });
    builder.add_string("DeviceDisplayName", text_length, info_text_getter(info_query(DEVICE_INFO_DISPLAYNAME)));
    builder.add_integer("DeviceTimestampFrequency",
                        info_value_getter<uint64_t>(info_query(DEVICE_INFO_TIMESTAMP_FREQUENCY)));
    builder.add_enumeration("DeviceAccessStatus", info_value_getter<uint32_t>(info_query(DEVICE_INFO_ACCESS_STATUS)));
    // The family name and manufacturer text are copied while the map is built, unlike the getters
    // above. When the record lacks one, no node is added for it here.
    add_text_constant(builder, "DeviceFamilyName", info_.family_name);
    add_text_constant(builder, "DeviceManufacturerInfo", info_.manufacturer_info);
    builder.add_enumeration_constant("DeviceEndianessMechanism", "Standard");

    gg::Integer& stream_selector = builder.add_node<gg::Integer>("StreamSelector");
    // Minimum and maximum are both 0, so 0 is the one selectable stream. This is why StreamID can
    // pass a fixed index; it reports GC_ERR_INVALID_INDEX when the device lists no stream.
    stream_selector.Min.set_value(0);
    stream_selector.Max.set_value(0);
    builder.add_string("StreamID", text_length,
                       [this](char* buffer, size_t size) { return GetDataStreamID(0, buffer, &size); });

    // What follows is for GigE Vision only; a feature meant for every device has to be added above
    // this return.
    if (info_.tl_type != "GEV")
        return;
    builder.add_integer_constant("GevDeviceMACAddress", static_cast<int64_t>(info_.gev_mac_address))
        .Representation = gg::int_representation::MACAddress;
    // Walks pairs of feature name and DeviceInfo member. Only the first pair spells out its type,
    // and the others are converted to it. Each address is one 32-bit number that the
    // representation shows in dotted form: 0xC0A8010A reads as 192.168.1.10.
    for (const auto& [name, field] : {std::pair<const char*, uint32_t DeviceInfo::*>{"GevDeviceIPAddress",
                                                                                   &DeviceInfo::gev_ip_address},
                                      {"GevDeviceSubnetMask", &DeviceInfo::gev_subnet_mask},
                                      {"GevDeviceGateway", &DeviceInfo::gev_gateway}}) {
        builder.add_integer_constant(name, info_.*field).Representation = gg::int_representation::IPV4Address;
    }
    builder.add_enumeration_constant("DeviceChunkDataFormat", "GigEVision");
}

} // namespace GenTL::Producer
