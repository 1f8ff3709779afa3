// The transport layer's features on the system's port: identity, GenTL versions, the interface
// list with its selector, and the interface-list-changed event.
#include "gentl_producer/EventFeatureNodes.h"
#include "gentl_producer/InfoFeatureGetters.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/ListChangedEvent.h"
#include "gentl_producer/SystemImpl.h"
#include "gentl_producer/TLTypeEntry.h"

#include <array>
#include <utility>

namespace GenTL::Producer {

namespace gg = genicam_gen;

namespace {

// One row per string feature: the node name, the GetInfo command that fills it and the length
// given to its register.
struct TextFeature {
    const char* name;
    TL_INFO_CMD command;
    uint64_t length;
};

// TLID needs more room than TLPath, 4128 against 4096, because its text is the transport layer's
// id, an "@" and that same path.
constexpr std::array text_features{
    TextFeature{"TLID", TL_INFO_ID, 4128},
    TextFeature{"TLVendorName", TL_INFO_VENDOR, 256},
    TextFeature{"TLModelName", TL_INFO_MODEL, 256},
    TextFeature{"TLVersion", TL_INFO_VERSION, 256},
    TextFeature{"TLFileName", TL_INFO_NAME, 256},
    TextFeature{"TLDisplayName", TL_INFO_DISPLAYNAME, 256},
    TextFeature{"TLPath", TL_INFO_PATHNAME, 4096},
};

constexpr uint64_t interface_text_length = 256;
constexpr uint64_t interface_list_timeout_ms = 1000;

} // namespace

// The getters registered here capture this and run on later register reads, so they see the list
// and selection of that moment, not those at build time.
void SystemImpl::build_register_map(Util::GenApiInterfaceBuilder& builder)
{
    // Binds a command now and leaves the remaining GetInfo arguments to the getter that calls it.
    // The inner lambda copies the command, since it outlives both this function and the loop
    // variable below.
    auto info_query = [this](TL_INFO_CMD command) {
        return [this, command](auto... query) { return GetInfo(command, query...); };
    };
    for (const TextFeature& feature : text_features)
        builder.add_string(feature.name, feature.length, info_text_getter(info_query(feature.command)));
    // A constant, since the type cannot change while the port lives: GEV becomes GigEVision, while
    // a type such as Custom is passed on as it is.
    builder.add_enumeration_constant("TLType", tl_type_entry(info_.tl_type));
    builder.add_integer("GenTLVersionMajor", info_value_getter<uint32_t>(info_query(TL_INFO_GENTL_VER_MAJOR)));
    builder.add_integer("GenTLVersionMinor", info_value_getter<uint32_t>(info_query(TL_INFO_GENTL_VER_MINOR)));
    builder.add_integer_constant("GenTLSFNCVersionMajor", 1);
    builder.add_integer_constant("GenTLSFNCVersionMinor", 2);

    // The changed flag is not wanted here, hence the null; the timeout is handed on to the derived
    // system's enumeration.
    builder.add_command("InterfaceUpdateList",
                        [this] { return UpdateInterfaceList(nullptr, interface_list_timeout_ms); });
    // GetInterfaceID takes the list mutex and checks the index itself. Calling it from inside
    // read_selected_interface would lock the same non-recursive mutex twice.
    builder.add_string("InterfaceID", interface_text_length, [this](char* buffer, size_t size) {
        return GetInterfaceID(selected_interface_.load(), buffer, &size);
    });
    builder.add_string("InterfaceDisplayName", interface_text_length, [this](char* buffer, size_t size) {
        return read_selected_interface([&](const InterfaceInfo& record) {
            return write_string_value(buffer, &size, record.display_name);
        });
    });

    // The selected index is stored as written; the consumer enforces Min and pMax.
    const gg::IntReg& selector_reg = builder.add_reg_rw(
        "InterfaceSelectorRegister",
        Util::ScalarGetter<uint32_t>([this](uint32_t& value) {
            value = selected_interface_.load();
            return Error();
        }),
        Util::ScalarSetter<uint32_t>([this](uint32_t value) {
            selected_interface_.store(value);
            return Error();
        }));
    // Three interfaces give a maximum of 2. An empty list gives 0, as does a list of one, because
    // size() - 1 would wrap around; the failing reads of the selected features tell the two apart.
    const gg::IntReg& selector_max_reg =
        builder.add_reg_rw("InterfaceSelectorMaxRegister", Util::ScalarGetter<uint32_t>([this](uint32_t& value) {
                               std::lock_guard lock(interface_list_mutex_);
                               value = interfaces_.empty() ? 0 : static_cast<uint32_t>(interfaces_.size() - 1);
                               return Error();
                           }));
    gg::Integer& selector = builder.add_node<gg::Integer>("InterfaceSelector");
    selector.Value.set_link(selector_reg.Name);
    selector.Min.set_value(0);
    selector.Max.set_link(selector_max_reg.Name);
    // The same id that fire_interface_list_changed sends, so the event reaches the selector whose
    // maximum depends on the list.
    selector.EventID = interface_list_changed_event_id;

    // These nodes exist only on a GEV transport layer; elsewhere the gev part of a record is not
    // published.
    if (info_.tl_type == "GEV") {
        builder.add_mac_address("GevInterfaceMACAddress", [this](int64_t& value) {
            return read_selected_interface([&](const InterfaceInfo& record) {
                value = static_cast<int64_t>(record.gev.mac_address);
                return Error();
            });
        });
        using AddressField = uint32_t GEVInterfaceInfo::*;
        // Three features differ only in the field they read, so each is paired with a member
        // pointer. The first entry spells out the pair type, from which the type of the braced
        // ones follows.
        for (const auto& [name, field] : {std::pair<const char*, AddressField>{"GevInterfaceDefaultIPAddress",
                                                                              &GEVInterfaceInfo::default_ip_address},
                                          {"GevInterfaceDefaultSubnetMask", &GEVInterfaceInfo::default_subnet_mask},
                                          {"GevInterfaceDefaultGateway", &GEVInterfaceInfo::default_gateway}}) {
            // The init-capture copies the member pointer into the getter, because the list it
            // comes from is gone after the loop.
            builder.add_ip_address(name, [this, field = field](uint32_t& value) {
                return read_selected_interface([&](const InterfaceInfo& record) {
                    value = record.gev.*field;
                    return Error();
                });
            });
        }
    }

    add_event_feature_nodes(builder, "EventInterfaceListChanged", interface_list_changed_event_id);
}

// The index is checked under the same lock that covers the read, so an update cannot shrink the
// list in between. With two interfaces, a stored index of 2 fails here. The callback must not call
// anything that takes the list mutex again, and must copy out what it needs.
Error SystemImpl::read_selected_interface(const std::function<Error(const InterfaceInfo&)>& read) const
{
    std::lock_guard lock(interface_list_mutex_);
    const uint32_t index = selected_interface_.load();
    if (index >= interfaces_.size())
        return Error(GC_ERR_INVALID_INDEX, "Unexpected interface selector");
    return read(interfaces_[index]);
}

} // namespace GenTL::Producer
