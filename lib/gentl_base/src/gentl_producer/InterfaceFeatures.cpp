// The interface's features on its port: identity, the device list with its selector and the
// selected device's identity, the device-list-changed event and, for GigE Vision interfaces, the
// subnets, gateways and device addresses.
#include "gentl_producer/EventFeatureNodes.h"
#include "gentl_producer/InfoFeatureGetters.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/InterfaceImpl.h"
#include "gentl_producer/ListChangedEvent.h"
#include "gentl_producer/SelectorFeatures.h"
#include "gentl_producer/TLTypeEntry.h"

#include <array>

namespace GenTL::Producer {

namespace gg = genicam_gen;

namespace {

constexpr uint64_t text_length = 256;
constexpr uint64_t device_version_length = 64;
constexpr uint64_t user_id_length = 128;
// Reaches enumerate_devices as its timeout when the DeviceUpdateList command runs.
constexpr uint64_t device_list_timeout_ms = 1000;
constexpr std::string_view no_device_selected = "DeviceSelector >= iNumDevices";

// Pairs a feature name with the device info command that answers it, so one loop in
// build_register_map can add every row of the table below.
struct DeviceTextFeature {
    const char* name;
    DEVICE_INFO_CMD command;
};

constexpr std::array device_text_features{
    DeviceTextFeature{"DeviceID", DEVICE_INFO_ID},
    DeviceTextFeature{"DeviceVendorName", DEVICE_INFO_VENDOR},
    DeviceTextFeature{"DeviceModelName", DEVICE_INFO_MODEL},
    DeviceTextFeature{"DeviceSerialNumber", DEVICE_INFO_SERIAL_NUMBER},
};

using DeviceAddressField = uint32_t DeviceInfo::*;
// The member pointer names a field, not a value: it is applied to whichever record is selected
// when the feature is read.
struct DeviceAddressFeature {
    const char* name;
    DeviceAddressField field;
};

constexpr std::array gev_device_addresses{
    DeviceAddressFeature{"GevDeviceIPAddress", &DeviceInfo::gev_ip_address},
    DeviceAddressFeature{"GevDeviceSubnetMask", &DeviceInfo::gev_subnet_mask},
    DeviceAddressFeature{"GevDeviceGateway", &DeviceInfo::gev_gateway},
};

// Builds the DeviceVersion node by hand on top of a string register that must already exist, since
// the node reads its value through the register's name. The availability name must likewise come
// from a node added earlier.
void add_device_version_node(Util::GenApiInterfaceBuilder& builder, const std::string& register_name,
                             const std::string& availability)
{
    gg::String& version = builder.add_new_node<gg::String>("DeviceVersion");
    version.ToolTip = "Version of the selected device.";
    version.Description = "The version of the device that DeviceSelector selects.";
    version.DisplayName = "Device Version";
    version.Visibility = gg::visibility::Expert;
    version.ImposedAccessMode = gg::access_mode::RO;
    version.Value.set_link(register_name);
    set_available_with(builder, version, availability);
    builder.add_to_category(version.Name, "DeviceEnumeration", true);
    // Lists the feature among those the selector governs. The lookup is by name, so DeviceSelector
    // has to be added before this function runs; without it the node is still created but no
    // selector refers to it.
    if (gg::Integer* selector = gg::find_node_by_name<gg::Integer>(*builder.nodes, "DeviceSelector"))
        selector->pSelected.push_back(version.Name);
}

} // namespace

// Returns a getter that finds the selected device anew on each read, so a changed selector or list
// takes effect without rebuilding the features. It captures this without owning the interface.
Util::StringGetter InterfaceImpl::build_device_string_query(DEVICE_INFO_CMD cmd)
{
    return [this, cmd](char* buffer, size_t size) {
        // Works on a copy, because selected_device releases mutex_ before GetDeviceInfo locks it
        // again; holding the non-recursive mutex across both would deadlock. If an update removes
        // the device between the two steps, GetDeviceInfo answers GC_ERR_INVALID_ID.
        const std::optional<DeviceInfo> device = selected_device();
        if (!device)
            return Error(GC_ERR_INVALID_INDEX, no_device_selected);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // The size is this lambda's own parameter, so what GetDeviceInfo writes back to it does
        // not reach the getter's caller.
        return GetDeviceInfo(device->id.c_str(), cmd, &type, buffer, &size);
    };
}

// Adds the features in dependency order: the update command first, because the selector takes its
// register name, then the selector, because the device features take their availability from it.
// GigE Vision features come last and reuse that same availability.
void InterfaceImpl::build_register_map(Util::GenApiInterfaceBuilder& builder)
{
    builder.add_string("InterfaceID", text_length, info_text_getter([this](auto... query) {
                           return GetInfo(INTERFACE_INFO_ID, query...);
                       }));
    builder.add_string("InterfaceDisplayName", text_length, info_text_getter([this](auto... query) {
                           return GetInfo(INTERFACE_INFO_DISPLAYNAME, query...);
                       }));
    builder.add_enumeration_constant("InterfaceType", tl_type_entry(info_.tl_type));
    builder.add_integer_constant("InterfaceTLVersionMajor", 1);
    builder.add_integer_constant("InterfaceTLVersionMinor", 5);
    // No changed flag is requested, as the command only triggers the update. The register's name
    // is passed to the selector below.
    const gg::IntReg& update_reg =
        builder.add_command("DeviceUpdateList", [this] { return UpdateDeviceList(nullptr, device_list_timeout_ms); });
    add_event_feature_nodes(builder, "EventDeviceListChanged", device_list_changed_event_id);

    // UpdateDeviceList can replace devices_ at run time, so the mutex that guards it goes along
    // with the list.
    const SelectableItems<DeviceInfo> devices{devices_, &mutex_};
    const std::string device_available =
        add_selector(builder, "DeviceSelector", devices, device_selector_, update_reg.Name,
                     device_list_changed_event_id)
            .Name;
    for (const DeviceTextFeature& feature : device_text_features) {
        gg::String& text = builder.add_string(feature.name, text_length,
                                              empty_when_not_available(build_device_string_query(feature.command)));
        set_available_with(builder, text, device_available);
    }

    // Unlike the texts above, the version is taken straight from the copied record, so it needs no
    // second lookup by ID. The copy also keeps the string alive while it is written.
    const gg::StringReg& version_reg =
        builder.add_string_reg("DeviceVersion_Register", device_version_length, [this](char* buffer, size_t size) {
            const std::optional<DeviceInfo> device = selected_device();
            if (!device)
                return Error(GC_ERR_INVALID_INDEX);
            return write_string_value(buffer, &size, device->version);
        });
    add_device_version_node(builder, version_reg.Name, device_available);

    gg::String& user_id = builder.add_node<gg::String>("DeviceUserID");
    user_id.Value.set_link(
        builder.add_string_reg("DeviceUserIDRegister", user_id_length,
                               build_device_string_query(DEVICE_INFO_USER_DEFINED_NAME))
            .Name);
    // DeviceUserID needs its own availability, because a selected device may have no user-defined
    // name. With two devices and selector 2, selected_device returns nothing and the value is
    // false; with selector 1 it depends on the second record's name. Neither case is an error.
    const gg::IntReg& user_id_available =
        builder.add_reg_rw("DeviceUserID_AvailableRegister", Util::ScalarGetter<bool>([this](bool& value) {
                               const std::optional<DeviceInfo> device = selected_device();
                               value = device && device->user_defined_name.has_value();
                               return Error();
                           }));
    set_available_with(builder, user_id, user_id_available.Name);

    // Goes through GetDeviceInfo rather than the copied record, because an open device that is
    // still listed answers for its own access status.
    gg::Enumeration& access_status = builder.add_enumeration("DeviceAccessStatus", [this](uint32_t& value) {
        const std::optional<DeviceInfo> device = selected_device();
        if (!device)
            return Error(GC_ERR_INVALID_INDEX, no_device_selected);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // The reference's sizeof is that of the uint32_t it refers to, so the size offered is 4
        // bytes.
        size_t size = sizeof(value);
        return GetDeviceInfo(device->id.c_str(), DEVICE_INFO_ACCESS_STATUS, &type, &value, &size);
    });
    set_available_with(builder, access_status, device_available);
    using VersionField = uint32_t DeviceInfo::*;
    for (const auto& [name, field] :
         {std::pair<const char*, VersionField>{"DeviceTLVersionMajor", &DeviceInfo::tl_version_major},
          {"DeviceTLVersionMinor", &DeviceInfo::tl_version_minor}}) {
        // The init-capture copies the member pointer into the getter, which must not refer to the
        // loop's temporary pairs.
        gg::Integer& version = builder.add_integer(name, Util::ScalarGetter<uint32_t>([this, field = field](uint32_t& value) {
            const std::optional<DeviceInfo> device = selected_device();
            if (!device)
                return Error(GC_ERR_INVALID_INDEX, no_device_selected);
            value = (*device).*field;
            return Error();
        }));
        set_available_with(builder, version, device_available);
    }

    if (info_.tl_type == "GEV")
        build_gev_features(builder, device_available);
}

// Adds the features that only a "GEV" interface has. Subnets and gateways each get a selector of
// their own, while the device addresses follow the existing DeviceSelector, whose availability
// name the caller passes in.
void InterfaceImpl::build_gev_features(Util::GenApiInterfaceBuilder& builder, const std::string& device_available)
{
    builder.add_integer_constant("GevInterfaceMACAddress", static_cast<int64_t>(info_.gev.mac_address))
        .Representation = gg::int_representation::MACAddress;

    // No mutex is given here or for the gateways: both lists are part of info_, which is const
    // after construction. For the same reason their selectors get no update register and no change
    // event.
    const SelectableItems<GEVSubnet> subnets{info_.gev.subnets};
    const std::string subnet_available =
        add_selector(builder, "GevInterfaceSubnetSelector", subnets, subnet_selector_, {}, std::nullopt).Name;
    add_item_integer<uint32_t>(builder, "GevInterfaceSubnetIPAddress", subnets, subnet_selector_,
                               [](const GEVSubnet& subnet) { return subnet.ip_address; }, subnet_available);
    add_item_integer<uint32_t>(builder, "GevInterfaceSubnetMask", subnets, subnet_selector_,
                               [](const GEVSubnet& subnet) { return subnet.subnet_mask; }, subnet_available);

    const SelectableItems<uint32_t> gateways{info_.gev.gateways};
    const std::string gateway_available =
        add_selector(builder, "GevInterfaceGatewaySelector", gateways, gateway_selector_, {}, std::nullopt).Name;
    // A gateway item is the address itself, so the accessor returns it unchanged.
    add_item_integer<uint32_t>(builder, "GevInterfaceGateway", gateways, gateway_selector_,
                               [](uint32_t gateway) { return gateway; }, gateway_available);

    // Uses the same list, mutex and device_selector_ as DeviceSelector, so these addresses and the
    // device texts describe the same device.
    const SelectableItems<DeviceInfo> devices{devices_, &mutex_};
    for (const DeviceAddressFeature& feature : gev_device_addresses) {
        add_item_integer<uint32_t>(builder, feature.name, devices, device_selector_,
                                   [field = feature.field](const DeviceInfo& device) { return device.*field; },
                                   device_available);
    }
    // A MAC address has 48 bits, which would not fit the 32-bit type used for the IP addresses
    // above.
    add_item_integer<int64_t>(builder, "GevDeviceMACAddress", devices, device_selector_,
                              [](const DeviceInfo& device) { return device.gev_mac_address; }, device_available);
}

} // namespace GenTL::Producer
