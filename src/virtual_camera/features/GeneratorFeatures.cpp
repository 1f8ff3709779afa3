/*
 * Adds the GeneratorConfig category with its five features, and separately DeviceUserID. The flags
 * are plain fields of the property record, while a write to the source path is handed to the data
 * stream, which can refuse it with an error. DeviceUserID bypasses the record and works on an
 * object held by the port. The accessors stored in the registers outlive the declaring calls, so
 * they hold references to the device's long-lived objects and not to the context.
 * `declare_image_format` has to run first, because the source path attaches itself to the format
 * nodes.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/RemoteDevicePort.h"

#include <array>
#include <string_view>

// The producer's own settings of the frame source, and the user's name for the device.
namespace VirtualCamera::features {
namespace {

// Also the register's length in bytes, equal to the GeneratorSourcePath row of
// `remote_device_registers`. Changing it would move every register declared after it.
constexpr uint64_t source_path_max_length = 4096;

// A created Boolean over a flag of the property record; its register precedes it.
struct generator_flag {
    std::string_view feature;
    std::string_view register_name;
    bool device_properties::*field;
    shown_texts texts;
    gg::visibility visibility;
    // When true, the node is tied to `params_lock` and turns read-only while the transport-layer
    // parameters are locked.
    bool locked;
};

using dp = device_properties;

// Not part of `display_flags`, since the GenerateNewData register has to come between this one and
// those two.
constexpr generator_flag update_dimensions{
    "GeneratorSourceUpdateDimensions", "GeneratorSourceUpdateDimensions_Register",
    &dp::GeneratorSourceUpdateDimensions,
    {"Whether a new source's image size becomes Width and Height.",
     "When enabled, assigning GeneratorSourcePath changes the Width/Height properties to reflect the file "
     "dimensions.",
     "Generator Source Update Dimensions"},
    gg::visibility::Beginner, false};

// The overlay can be switched while the parameters are locked, the transform cannot.
constexpr std::array<generator_flag, 2> display_flags{{
    {"GeneratorShowDeviceOverlay", "GeneratorShowDeviceOverlay_Register", &dp::GeneratorShowDeviceOverlay,
     {"Writes the frame's number, time and format into each transformed frame.",
      "Enable/Disable an overlay added to the generator output (done after transformations).",
      "Generator Show Device Overlay"},
     gg::visibility::Beginner, false},
    {"GeneratorTransformEnable", "GeneratorTransformEnable_Register", &dp::GeneratorTransformEnable,
     {"Whether frames go through the simulated sensor effects before their conversion.",
      "Enable/Disable transform of the images generated. If disabled simulated properties are disabled (e.g. "
      "Binning).",
      "Generator Transform Enable"},
     gg::visibility::Guru, true},
}};

constexpr shown_texts generator_config_texts{
    "Source of the frames and what is done to them.",
    "Features of the virtual camera's own: the frame source (the test pattern, an image file or a folder of "
    "images), the test pattern's motion, the overlay and the simulated sensor effects.",
    "Generator Configuration"};

constexpr shown_texts source_path_texts{
    "An image file, a folder of images, or empty for the test pattern.",
    "Specifies the file/directory path or when empty, that the pattern generator that will be used as the source "
    "for the stream data.",
    "Generator Source Path"};

constexpr shown_texts generate_new_data_texts{
    "Whether the test pattern moves from frame to frame.",
    "While true, the test pattern is drawn anew for each frame and moves on; set false while acquiring, the last "
    "pattern drawn repeats. Image files and folders ignore it.",
    "Generate New Data"};

// What the category lists. A new generator feature needs its name here as well as a declaration,
// and the spelling must equal the node's name.
constexpr std::array<std::string_view, 5> generator_config_features{
    "GeneratorSourcePath", "GeneratorSourceUpdateDimensions", "GenerateNewData", "GeneratorShowDeviceOverlay",
    "GeneratorTransformEnable"};

// Adds the register first and the node second, then joins them by the register's name. The order
// within the pair does not affect addresses, since only registers take them; the order of calls
// for different rows does.
void declare_flag(Builder& builder, const remote_feature_context& context, const generator_flag& row)
{
    auto& reg = add_property_register(builder, std::string(row.register_name), context.state, row.field);
    auto& node = builder.add_new_node<gg::Boolean>(std::string(row.feature));
    show(node, row.texts);
    node.Visibility = row.visibility;
    if (row.locked)
        node.pIsLocked = params_lock;
    node.Value.set_link(reg.Name);
}

void declare_source_path(Builder& builder, const remote_feature_context& context)
{
    // The captures bind to the objects the context refers to, not to `context` itself, which may
    // be gone when a consumer later reads or writes the path. The read copies the string under the
    // record's lock.
    auto& reg = builder.add_string_reg_func(
        "GeneratorSourcePath_Register", source_path_max_length,
        [&state = context.state](std::string& text) {
            text = read_property(state, &dp::GeneratorSourcePath);
            return Error{};
        },
        [&stream = context.stream, &port = context.port](std::string_view text) {
            // `pIsLocked` below guards only the GenApi node, and a raw register write does not
            // pass through it. The stream is therefore told the lock state too, any nonzero
            // TLParamsLocked counting as locked, and its error goes back to the writer.
            return stream.assign_source_path(std::string(text), port.TLParamsLocked != 0);
        });
    auto& path = builder.add_new_node<gg::String>("GeneratorSourcePath");
    show(path, source_path_texts);
    path.Visibility = gg::visibility::Beginner;
    path.pIsLocked = params_lock;
    path.Value.set_link(reg.Name);
    // A new source may change the format.
    for (const char* format_feature : {"Width", "Height"})
        if (auto* node = gg::find_node_by_name<gg::Integer>(*builder.nodes, format_feature))
            node->pInvalidator.emplace_back(path.Name);
    // As with Width and Height above, a node that is not declared yet is skipped without an error.
    // Consumers could then keep a cached format after the path has changed, which is why the image
    // format must be declared earlier.
    if (auto* node = gg::find_node_by_name<gg::Enumeration>(*builder.nodes, "PixelFormat"))
        node->pInvalidator.emplace_back(path.Name);
}

// Has no `pIsLocked`, so the pattern can be frozen or set moving again during acquisition. The
// register is added while its link is being set, after the node, but still between the registers
// of `update_dimensions` and `display_flags`.
void declare_generate_new_data(Builder& builder, const remote_feature_context& context)
{
    auto& node = builder.add_new_node<gg::Boolean>("GenerateNewData");
    show(node, generate_new_data_texts);
    node.Value.set_link(add_property_register(builder, "GenerateNewDataRegister", context.state, &dp::GenerateNewData).Name);
}

} // namespace

void declare_generator_config(Builder& builder, const remote_feature_context& context)
{
    auto& category = builder.add_new_node<gg::Category>("GeneratorConfig");
    show(category, generator_config_texts);
    GenTL::Producer::Util::add_unique_names(category, generator_config_features);
    builder.add_to_category(category.Name, "Root", false);
    // From here on the order fixes addresses: path, update dimensions, new data, then overlay and
    // transform. The category above has no register.
    declare_source_path(builder, context);
    declare_flag(builder, context, update_dimensions);
    declare_generate_new_data(builder, context);
    for (const auto& row : display_flags)
        declare_flag(builder, context, row);
}

void declare_device_user_id(Builder& builder, const remote_feature_context& context)
{
    add_feature_on<gg::String>(builder, "DeviceUserID", [&]() -> auto& {
        // Binds to the port's own member, so the accessors that capture `name` stay valid after
        // this lambda returns, for as long as the port lives.
        auto& name = context.port.DeviceUserID;
        return builder.add_string_reg(
            "DeviceUserIDRegister", device_user_id::max_length,
            [&name](char* buffer, size_t size) {
                name.read(buffer, size);
                return Error{};
            },
            [&name](const char* buffer, size_t size) {
                // `write` gives no result to pass on, so a write to this register reports success
                // whatever text it is given.
                name.write(buffer, size);
                return Error{};
            });
    });
}

} // namespace VirtualCamera::features
