#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"
#include "virtual_camera/features/SensorFeatureGroups.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/RemoteDevicePort.h"
#include "virtual_camera/UserSetCommands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <variant>

// Features whose behaviour comes later. Each one already has its node and its register in its final place:
// a plain value of the property record or the port, or a command that does nothing.
namespace VirtualCamera::features {
namespace {

enum class feature_node { boolean, enumeration, integer, floating };

using property_field = std::variant<bool device_properties::*, int32_t device_properties::*,
                                    int64_t device_properties::*, float device_properties::*,
                                    double device_properties::*>;

// Writes of these change the effective frame rate.
enum class after_write { nothing, recompute_frame_rate };

struct property_row {
    std::string_view feature;
    std::string_view register_name;
    feature_node node;
    property_field field;
    after_write action = after_write::nothing;
};

using enum feature_node;
using dp = device_properties;

const std::array line_rows{
    property_row{"LineSelector", "LineSelector_Register", enumeration, &dp::LineSelector},
    property_row{"LineMode", "LineMode_Register", enumeration, &dp::LineMode},
    property_row{"LineInverter", "LineInverter_Register", boolean, &dp::LineInverter},
    property_row{"LineStatus", "LineStatus_Register", boolean, &dp::LineStatus},
};

const std::array output_rows{
    property_row{"LineSource", "LineSource_Register", enumeration, &dp::LineSource},
    property_row{"LineFormat", "LineFormat_Register", enumeration, &dp::LineFormat},
    property_row{"UserOutputSelector", "UserOutputSelector_Register", enumeration, &dp::UserOutputSelector},
    property_row{"UserOutputValue", "UserOutputValue_Register", boolean, &dp::UserOutputValue},
    property_row{"StrobeEnable", "StrobeEnable_Register", enumeration, &dp::StrobeEnable},
    property_row{"StrobePolarity", "StrobePolarity_Register", enumeration, &dp::StrobePolarity},
    property_row{"StrobeOperation", "StrobeOperation_Register", enumeration, &dp::StrobeOperation},
};

const std::array generator_rows{
    property_row{"GeneratorSourceUpdateDimensions", "GeneratorSourceUpdateDimensions_Register", boolean,
                 &dp::GeneratorSourceUpdateDimensions},
    property_row{"GenerateNewData", "GenerateNewDataRegister", boolean, &dp::GenerateNewData},
    property_row{"GeneratorShowDeviceOverlay", "GeneratorShowDeviceOverlay_Register", boolean,
                 &dp::GeneratorShowDeviceOverlay},
    property_row{"GeneratorTransformEnable", "GeneratorTransformEnable_Register", boolean,
                 &dp::GeneratorTransformEnable},
};

// Enumerations that the reference lacks: entry names with the values 0 and 1.
struct created_entries {
    std::string_view feature;
    std::array<std::string_view, 2> entries;
};

constexpr std::array<created_entries, 3> strobe_entries{{
    {"StrobeEnable", {"Off", "On"}},
    {"StrobePolarity", {"ActiveLow", "ActiveHigh"}},
    {"StrobeOperation", {"FixedDuration", "Exposure"}},
}};

void add_created_entries(gg::Enumeration& node)
{
    const auto* row = std::find_if(strobe_entries.begin(), strobe_entries.end(),
                                   [&node](const created_entries& r) { return r.feature == node.Name; });
    if (row == strobe_entries.end() || !node.entries.empty())
        return;
    for (int64_t value = 0; value < static_cast<int64_t>(row->entries.size()); ++value)
        node.entries.emplace_back(std::string(row->entries[value]), "", value);
}

template <typename Kind>
void declare_property_node(Builder& builder, const remote_feature_context& context, const property_row& row)
{
    WriteHook hook;
    if (row.action == after_write::recompute_frame_rate)
        hook = [&stream = context.stream] { stream.update_effective_frame_rate(); };
    Kind& node = add_feature_on<Kind>(builder, std::string(row.feature), [&]() -> gg::register_base& {
        return std::visit(
            [&](auto field) -> gg::register_base& {
                return add_property_register(builder, std::string(row.register_name), context.state, field, hook);
            },
            row.field);
    });
    if constexpr (std::is_same_v<Kind, gg::Enumeration>)
        add_created_entries(node);
}

void declare_properties(Builder& builder, const remote_feature_context& context, std::span<const property_row> rows)
{
    for (const auto& row : rows) {
        switch (row.node) {
        case boolean: declare_property_node<gg::Boolean>(builder, context, row); break;
        case enumeration: declare_property_node<gg::Enumeration>(builder, context, row); break;
        case integer: declare_property_node<gg::Integer>(builder, context, row); break;
        case floating: declare_property_node<gg::Float>(builder, context, row); break;
        }
    }
}

gg::Enumeration& declare_port_selector(Builder& builder, std::string feature, std::string register_name,
                                       uint32_t* field)
{
    return add_feature_on<gg::Enumeration>(builder, std::move(feature), [&]() -> auto& {
        return builder.add_reg_ref(std::move(register_name), field);
    });
}

// A command whose action is still to come; executing it succeeds.
void declare_inert_command(Builder& builder, std::string feature, std::string register_name)
{
    auto& reg = builder.add_command_reg(std::move(register_name), [] { return Error{}; });
    builder.add_node<gg::Command>(std::move(feature)).Value.set_link(reg.Name);
}

} // namespace

void declare_chunk_placeholders(Builder& builder, const remote_feature_context& context)
{
    add_feature_on<gg::Boolean>(builder, "ChunkModeActive", [&]() -> auto& {
        return add_property_register(builder, "ChunkModeActiveRegister", context.state, &dp::ChunkModeActive);
    });
    static constexpr std::array<std::string_view, 2> chunk_entries{"Timestamp", "FrameID"};
    GenTL::Producer::Util::keep_named_entries(
        declare_port_selector(builder, "ChunkSelector", "ChunkSelectorRegister", &context.port.ChunkSelector),
        chunk_entries);
    add_feature_on<gg::Boolean>(builder, "ChunkEnable", [&]() -> auto& {
        return builder.add_reg_rw("ChunkEnableRegister",
                                  ScalarGetter<bool>([context](bool& value) {
                                      return context.stream.get_chunk_enable(context.port.ChunkSelector, value);
                                  }),
                                  ScalarSetter<bool>([context](bool value) {
                                      return context.stream.set_chunk_enable(context.port.ChunkSelector, value);
                                  }));
    });
}

void declare_generator_placeholders(Builder& builder, const remote_feature_context& context)
{
    add_feature_on<gg::String>(builder, "GeneratorSourcePath", [&]() -> auto& {
        return builder.add_string_reg_func(
            "GeneratorSourcePath_Register", 4096,
            [&state = context.state](std::string& text) {
                text = read_property(state, &dp::GeneratorSourcePath);
                return Error{};
            },
            [&stream = context.stream](std::string_view text) {
                return stream.set_image_source_path(std::string(text));
            });
    });
    // Loading an image source may change the format.
    for (const char* format_feature : {"Width", "Height"})
        if (auto* node = gg::find_node_by_name<gg::Integer>(*builder.nodes, format_feature))
            node->pInvalidator.emplace_back("GeneratorSourcePath");
    if (auto* node = gg::find_node_by_name<gg::Enumeration>(*builder.nodes, "PixelFormat"))
        node->pInvalidator.emplace_back("GeneratorSourcePath");
    declare_properties(builder, context, generator_rows);
    add_feature_on<gg::String>(builder, "DeviceUserID", [&]() -> auto& {
        auto& name = context.port.DeviceUserID;
        return builder.add_string_reg(
            "DeviceUserIDRegister", name.size() - 1,
            [&name](char* buffer, size_t size) {
                std::memset(buffer, 0, size);
                std::memcpy(buffer, name.data(), std::min(size, name.size()));
                return Error{};
            },
            [&name](const char* buffer, size_t size) {
                name.fill('\0');
                const auto* end = std::find(buffer, buffer + std::min(size, name.size() - 1), '\0');
                std::copy(buffer, end, name.begin());
                return Error{};
            });
    });
}

void declare_sensor_placeholders(Builder& builder, const remote_feature_context& context)
{
    declare_sensor_features(builder, context);
    declare_port_selector(builder, "UserSetSelector", "UserSetSelector_Register", &context.port.UserSetSelector);
    auto& load = builder.add_command_reg("UserSetLoad_Register", [&port = context.port, &state = context.state, &stream = context.stream] {
        return user_set_load(port.UserSetSelector, state, stream);
    });
    builder.add_node<gg::Command>("UserSetLoad").Value.set_link(load.Name);
    auto& save = builder.add_command_reg("UserSetSave_Register", [&port = context.port, &state = context.state] {
        return user_set_save(port.UserSetSelector, state);
    });
    builder.add_node<gg::Command>("UserSetSave").Value.set_link(save.Name);
    add_feature_on<gg::Enumeration>(builder, "UserSetDefault", [&]() -> auto& {
        auto& state = context.state;
        return builder.add_reg_rw("UserSetDefault_Register",
                                  ScalarGetter<int32_t>([&state](int32_t& value) {
                                      value = state.with_user_sets(
                                          [](user_set_slots& sets, device_properties&) { return sets.UserSetDefault; });
                                      return Error{};
                                  }),
                                  ScalarSetter<int32_t>([&state](int32_t value) {
                                      return set_user_set_default(state, value);
                                  }));
    });
    declare_link_throughput_features(builder, context);
}

void declare_io_placeholders(Builder& builder, const remote_feature_context& context)
{
    declare_properties(builder, context, line_rows);
    declare_inert_command(builder, "LineStatusInvalidate", "LineStatusInvalidate_Register");
    declare_properties(builder, context, output_rows);
}

} // namespace VirtualCamera::features
