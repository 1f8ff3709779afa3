// The virtual interface's device management: remove the selected or every device, add a device,
// and load or store the interface's devices as a configuration file.
#include "virtual_camera/Device.h"
#include "virtual_camera/Interface.h"
#include "virtual_camera/InterfaceConfigFile.h"

#include <genicam_gen/node_list.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace VirtualCamera {

namespace {

namespace gg = genicam_gen;
using Builder = GenTL::Producer::Util::GenApiInterfaceBuilder;

// Length in bytes of the name register and of the serial register. A text that fills it completely
// leaves no room for a terminator, which text_before_nul accepts.
constexpr uint64_t device_text_length = 128;
constexpr uint64_t path_length = 4096;

// Borrowed pointers, filled here from string literals. All four members have the same type, so
// swapping two in a braced list still compiles and only shows up as wrong text in the node map.
struct node_texts {
    const char* name;
    const char* tool_tip;
    const char* description;
    const char* display_name;
};

// Creates the node under texts.name and returns a reference, so the caller can set what differs by
// node type, such as a command's or string's Value link.
template <typename Node>
Node& add_custom_node(Builder& builder, const node_texts& texts)
{
    Node& node = builder.add_new_node<Node>(texts.name);
    node.NameSpace = gg::name_space::Custom;
    node.Visibility = gg::visibility::Beginner;
    node.ToolTip = texts.tool_tip;
    node.Description = texts.description;
    node.DisplayName = texts.display_name;
    return node;
}

// A command takes two nodes: a register that carries the action, and the visible command whose
// Value links to it by name. The two names must differ, hence the _Register suffix at the call
// sites. The returned reference lets a caller link the command elsewhere, as DeviceInstanceRemove
// needs.
gg::Command& add_command(Builder& builder, const char* register_name, const node_texts& texts,
                         GenTL::Producer::Util::CommandAction action)
{
    const gg::IntReg& reg = builder.add_command_reg(register_name, std::move(action));
    gg::Command& command = add_custom_node<gg::Command>(builder, texts);
    command.Value.set_link(reg.Name);
    return command;
}

// A whole-register write carries padding, and a consumer may leave bytes after the terminator:
// the text ends at its first NUL.
std::string text_before_nul(std::string_view text)
{
    // With no NUL, find gives npos and substr keeps the whole text. For example, the six bytes
    // "ab", NUL, "xyz" become "ab", and a leading NUL gives an empty string.
    return std::string(text.substr(0, text.find('\0')));
}

// These strings must match the names given to the nodes below, because the category links to
// features by name. DeviceInstanceRemove is absent since it goes to DeviceEnumeration instead.
constexpr std::array config_category_features{
    "VirtualInterfaceRemoveAllDevices", "VirtualInterfaceConfigFilePath", "VirtualInterfaceLoadConfigFile",
    "VirtualInterfaceStoreConfigFile",  "VirtualInterfaceNewDeviceAdd",   "VirtualInterfaceNewDeviceName",
    "VirtualInterfaceNewDeviceSerial",
};

} // namespace

// The base class goes first, so that the nodes it contributes can be looked up and extended here.
// The callbacks registered below capture this and therefore must not run after the Interface is
// destroyed.
void Interface::build_register_map(Builder& builder)
{
    InterfaceImpl::build_register_map(builder);

    gg::Command& remove = add_command(builder, "DeviceInstanceRemove_Register",
                                      {"DeviceInstanceRemove", "Removes the selected device from this interface.",
                                       "Removes the device instance.", "Device Instance Remove"},
                                      [this] { return remove_selected_device_command(); });
    // Lists the command among the features that depend on the selector, since it acts on whichever
    // device is selected. A map without DeviceSelector just goes without this link.
    if (auto* selector = gg::find_node_by_name<gg::Integer>(*builder.nodes, "DeviceSelector"))
        selector->pSelected.emplace_back(remove.Name);
    builder.add_to_category(remove.Name, "DeviceEnumeration", true);

    // The name is copied out of the node, because the category is looked up by it again after the
    // feature nodes have been added.
    const std::string category_name =
        add_custom_node<gg::Category>(builder, {"VirtualInterfaceConfig", "Virtual devices of this interface.",
                                                "Features that add, remove, load and store the virtual devices of "
                                                "this interface.",
                                                "Virtual Interface Config"})
            .Name;

    add_command(builder, "VirtualInterfaceRemoveAllDevices_Register",
                {"VirtualInterfaceRemoveAllDevices", "Removes every device of this interface.",
                 "Removes every device of this interface; an open one stops and reports itself lost.",
                 "Virtual Interface Remove All Devices"},
                [this] { return remove_all_devices_command(); });
    add_command(builder, "VirtualInterfaceDeviceAdd_Register",
                {"VirtualInterfaceNewDeviceAdd", "Adds a virtual device to this interface.",
                 "Adds a virtual device with the model VirtualInterfaceNewDeviceName and the serial number "
                 "VirtualInterfaceNewDeviceSerial to this interface; the device list shows it after its next update.",
                 "Virtual Interface New Device Add"},
                [this] { return add_device_command(); });

    // Builds one text feature as a string register plus the visible String node linked to it. The
    // callbacks outlive this lambda: field is captured by reference and so refers to the
    // Interface's own member, not to anything local to this call.
    const auto add_text = [&](const char* register_name, const node_texts& texts, uint64_t max_length,
                              std::string& field) {
        gg::StringReg& reg = builder.add_string_reg(
            register_name, max_length,
            [this, &field](char* buffer, size_t size) {
                // The same mutex guards all three texts, here and in the commands that copy them,
                // so a command cannot read a string while it is being replaced.
                std::lock_guard lock(text_mutex_);
                // Clearing first pads a short text with NULs: "cam" in a 128-byte buffer is
                // followed by 125 zero bytes, with nothing left over from earlier contents.
                std::memset(buffer, 0, size);
                // The smaller length bounds both sides: a 4-byte read of "camera" copies "came",
                // and a 128-byte read copies just the 6 bytes that exist.
                std::memcpy(buffer, field.data(), std::min(size, field.size()));
                return GenTL::Error{};
            },
            [this, &field](const char* buffer, size_t size) {
                std::lock_guard lock(text_mutex_);
                field = text_before_nul({buffer, size});
                return GenTL::Error{};
            });
        // The stored text can differ from the bytes written, since it is cut at the first NUL, so
        // reads have to come back to the callback.
        reg.Cachable = gg::cache_mode::NoCache;
        add_custom_node<gg::String>(builder, texts).Value.set_link(reg.Name);
    };
    add_text("VirtualInterfaceNewDeviceName_Register",
             {"VirtualInterfaceNewDeviceName", "Model name of the next device added.",
              "Specifies the model name of a new virtual device that the VirtualInterfaceNewDeviceAdd command "
              "creates.",
              "Virtual Interface New Device Name"},
             device_text_length, new_device_name_);
    add_text("VirtualInterfaceNewDeviceSerial_Register",
             {"VirtualInterfaceNewDeviceSerial", "Serial number of the next device added; empty for a numbered one.",
              "Specifies the serial number of a new virtual device that the VirtualInterfaceNewDeviceAdd command "
              "creates. If empty, a serial number is generated.",
              "Virtual Interface New Device Serial"},
             device_text_length, new_device_serial_);
    add_text("VirtualInterfaceConfigFilePath_Register",
             {"VirtualInterfaceConfigFilePath", "JSON file that the load and store commands read and write.",
              "Path to a configuration file which gets loaded when Command 'VirtualInterfaceLoadConfigFile' is "
              "executed and written when Command 'VirtualInterfaceStoreConfigFile' is executed.",
              "Virtual Interface Config File Path"},
             path_length, config_file_path_);

    add_command(builder, "VirtualInterfaceLoadConfigFile_Register",
                {"VirtualInterfaceLoadConfigFile", "Adds the devices of the configuration file to this interface.",
                 "Loads the interface config file specified by 'VirtualInterfaceConfigFilePath': its devices are "
                 "added, and the devices of this interface with the same Id removed.",
                 "Virtual Interface Load Config File"},
                [this] { return load_config_file_command(); });
    add_command(builder, "VirtualInterfaceStoreConfigFile_Register",
                {"VirtualInterfaceStoreConfigFile", "Writes the devices of this interface to the configuration file.",
                 "Stores the interface config to the file specified by 'VirtualInterfaceConfigFilePath', replacing "
                 "the file whole.",
                 "Virtual Interface Store Config File"},
                [this] { return store_config_file_command(); });

    if (auto* category = gg::find_node_by_name<gg::Category>(*builder.nodes, category_name)) {
        for (const char* feature : config_category_features) {
            // A feature the category already links to is skipped, so that none is listed twice.
            const bool listed = std::any_of(category->pFeature.begin(), category->pFeature.end(),
                                            [&](const auto& link) { return link == feature; });
            if (!listed)
                category->pFeature.emplace_back(feature);
        }
    }
    builder.add_to_category(category_name, "Root", true);
}

// Both removal commands call this with registered_->mutex held, and the load passes it on as its
// device_remover. Marking covers the records; an open device has to be told separately.
void Interface::remove_device_instance(std::string_view id)
{
    // Every record of the id: an open device may hold a stale one while a renewed one is listed.
    mark_devices_removed(*registered_, id);
    // The cast yields null both when no device with this id is open and when the open one is not a
    // Device; either way the marking above is all that happens.
    if (auto open = std::dynamic_pointer_cast<Device>(find_open_device(id)))
        open->remove_open_device();
}

// Without a selection nothing is changed and no event is fired. The selection is held by value, so
// its id stays usable while the records are being marked.
GenTL::Error Interface::remove_selected_device_command()
{
    const std::optional<GenTL::Producer::DeviceInfo> selected = selected_device();
    if (!selected)
        return GenTL::Error(GenTL::GC_ERR_INVALID_INDEX);
    {
        // The inner scope releases the registry lock before the list-changed event is fired, so
        // the event is not raised under it.
        std::lock_guard lock(registered_->mutex);
        remove_device_instance(selected->id);
    }
    fire_device_list_changed();
    return {};
}

GenTL::Error Interface::remove_all_devices_command()
{
    {
        std::lock_guard lock(registered_->mutex);
        // Copies of the pointers: removing an open device must not disturb the walk.
        const std::vector<std::shared_ptr<registered_device>> devices = registered_->devices;
        // The walk goes by record, not by distinct id: if two records share an id,
        // remove_device_instance runs twice for it and must tolerate the repeat.
        for (const std::shared_ptr<registered_device>& device : devices)
            remove_device_instance(device->info().id);
    }
    fire_device_list_changed();
    return {};
}

// The name and serial texts are not cleared afterwards, so executing the command again submits the
// same pair unless the consumer writes new ones.
GenTL::Error Interface::add_device_command()
{
    registry_device_entry entry;
    {
        // Held only for the copies; text_mutex_ is released before the registry is touched, so the
        // two locks are not nested here.
        std::lock_guard lock(text_mutex_);
        entry.model_name = new_device_name_;
        entry.serial_number = new_device_serial_;
    }
    add_registered_device(*registered_, entry, false);
    fire_device_list_changed();
    return {};
}

// Works on a copy of the path, so slow file access does not block reads and writes of the text
// features, and a path written meanwhile applies to the next load. The remover replaces the
// default marking, so that open devices being displaced are notified too.
GenTL::Error Interface::load_config_file_command()
{
    std::string path;
    {
        std::lock_guard lock(text_mutex_);
        path = config_file_path_;
    }
    GenTL::Error result = load_interface_config(
        *registered_, path, [this](registered_interface&, std::string_view id) { remove_device_instance(id); });
    // Fired whether or not the load succeeded; the load's own result is still what the command
    // returns.
    fire_device_list_changed();
    return result;
}

// Fires no list-changed event, because storing leaves the devices as they are. The path is copied
// for the same reason as in the load.
GenTL::Error Interface::store_config_file_command()
{
    std::string path;
    {
        std::lock_guard lock(text_mutex_);
        path = config_file_path_;
    }
    return save_interface_config(*registered_, path);
}

} // namespace VirtualCamera
