/*
 * Adds the line, user output and strobe features to the builder from tables of rows, each pairing
 * a feature name with a register name and a member of the property record. Reads and writes of
 * those registers go to the record through `add_property_register`. LineStatusInvalidate and
 * LineName stand apart: the first runs a command that does nothing, the second is a constant.
 * Registers get their addresses in the order they are added, so the order of calls in
 * `declare_digital_io` has to match `remote_device_registers`.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/FeatureLimits.h"

#include <array>
#include <span>
#include <string_view>
#include <variant>

// Lines, user outputs and strobe: stored, saved and restored, without effect on frames. The selectors select
// nothing, so each selected feature holds one value for every line or output.
namespace VirtualCamera::features {
namespace {

using dp = device_properties;

struct line_row {
    std::string_view feature;
    std::string_view register_name;
    // The member's type decides both the register's value type and the node kind: `int32_t`
    // becomes an Enumeration, `bool` a Boolean.
    std::variant<int32_t dp::*, bool dp::*> field;
};

template <typename Kind>
void declare_line_feature(Builder& builder, const remote_feature_context& context, const line_row& row)
{
    add_feature_on<Kind>(builder, std::string(row.feature), [&]() -> gg::register_base& {
        // `std::visit` needs one return type for both alternatives, so the lambda names the base
        // class and returns it by reference.
        return std::visit(
            [&](auto field) -> gg::register_base& {
                return add_property_register(builder, std::string(row.register_name), context.state, field);
            },
            row.field);
    });
}

void declare_line_features(Builder& builder, const remote_feature_context& context, std::span<const line_row> rows)
{
    for (const auto& row : rows) {
        // Anything that is not `bool` falls to Enumeration, so a third member type in the variant
        // would need its own branch here.
        if (std::holds_alternative<bool dp::*>(row.field))
            declare_line_feature<gg::Boolean>(builder, context, row);
        else
            declare_line_feature<gg::Enumeration>(builder, context, row);
    }
}

// Kept apart from `output_rows` because the register of LineStatusInvalidate lies between
// LineStatus and LineSource.
const std::array line_rows{
    line_row{"LineSelector", "LineSelector_Register", &dp::LineSelector},
    line_row{"LineMode", "LineMode_Register", &dp::LineMode},
    line_row{"LineInverter", "LineInverter_Register", &dp::LineInverter},
    line_row{"LineStatus", "LineStatus_Register", &dp::LineStatus},
};

const std::array output_rows{
    line_row{"LineSource", "LineSource_Register", &dp::LineSource},
    line_row{"LineFormat", "LineFormat_Register", &dp::LineFormat},
    line_row{"UserOutputSelector", "UserOutputSelector_Register", &dp::UserOutputSelector},
    line_row{"UserOutputValue", "UserOutputValue_Register", &dp::UserOutputValue},
};

// Created enumerations with the entries 0 and 1.
struct strobe_row {
    std::string_view feature;
    std::string_view register_name;
    // An `int32_t` even for StrobeEnable: it is an enumeration with a 4-byte register, not a
    // Boolean with a 1-byte one.
    int32_t dp::*field;
    created_entries entries;
    shown_texts texts;
};

// The texts are positional: tool tip, description, display name. All three have the same type, so
// a swapped pair would still compile.
constexpr std::array<strobe_row, 3> strobe_rows{{
    {"StrobeEnable", "StrobeEnable_Register", &dp::StrobeEnable, {strobe_enable_entries},
     {"Turns the strobe output on; stored only.",
      "Stored, and kept in user sets and configuration files; no strobe is driven, so it changes nothing.",
      "Strobe Enable"}},
    {"StrobePolarity", "StrobePolarity_Register", &dp::StrobePolarity, {strobe_polarity_entries},
     {"Level at which the strobe is active; stored only.",
      "Stored, and kept in user sets and configuration files; no strobe is driven, so it changes nothing.",
      "Strobe Polarity"}},
    {"StrobeOperation", "StrobeOperation_Register", &dp::StrobeOperation, {strobe_operation_entries},
     {"How long the strobe lasts; stored only.",
      "Stored, and kept in user sets and configuration files; no strobe is driven, so it changes nothing.",
      "Strobe Operation"}},
}};

constexpr shown_texts digital_io_texts{
    "Strobe output of the camera; stored only.",
    "Features of the strobe output: stored, and kept in user sets and configuration files, without effect on the "
    "frames.",
    "Digital IO"};

// The command has no effect, yet its register must exist: it holds an address, and leaving it out
// would move LineSource and all that follows.
void declare_line_status_invalidate(Builder& builder)
{
    auto& node = builder.add_new_node<gg::Command>("LineStatusInvalidate");
    // Nothing to refresh: a virtual line's status is the stored value.
    node.Value.set_link(builder.add_command_reg("LineStatusInvalidate_Register", [] { return Error{}; }).Name);
}

// The text sits in the node itself with no register behind it, so this feature takes no address
// and can be declared at any point among the others. The imposed RO mode keeps consumers from
// writing it.
void declare_line_name(Builder& builder)
{
    auto& name = builder.add_new_node<gg::String>("LineName");
    name.ImposedAccessMode = gg::access_mode::RO;
    show(name, {"Name of the line: GPIO0, whichever line is selected.", "Indicates the name of the physical line.",
                "Line Name"});
    name.Visibility = gg::visibility::Expert;
    name.Value.set_value("GPIO0");
    builder.add_to_category(name.Name, "DigitalIOControl", true);
}

void declare_digital_io_category(Builder& builder)
{
    auto& category = builder.add_new_node<gg::Category>("DigitalIO");
    show(category, digital_io_texts);
    // Only names are listed here; the strobe nodes themselves are added afterwards by
    // `declare_strobe_features`.
    for (const auto& row : strobe_rows)
        GenTL::Producer::Util::add_unique_name(category, row.feature);
    builder.add_to_category(category.Name, "Root", true);
}

void declare_strobe_features(Builder& builder, const remote_feature_context& context)
{
    for (const auto& row : strobe_rows) {
        auto& node = add_feature_on<gg::Enumeration>(builder, std::string(row.feature), [&]() -> auto& {
            return add_property_register(builder, std::string(row.register_name), context.state, row.field);
        });
        set_entries(node, row.entries);
        show(node, row.texts);
    }
}

} // namespace

// Register order is the four line rows, LineStatusInvalidate, the four output rows, then strobe.
// The LineName and category calls add no register, so they shift nothing.
void declare_digital_io(Builder& builder, const remote_feature_context& context)
{
    declare_line_features(builder, context, line_rows);
    declare_line_status_invalidate(builder);
    declare_line_features(builder, context, output_rows);
    declare_line_name(builder);
    declare_digital_io_category(builder);
    declare_strobe_features(builder, context);
}

} // namespace VirtualCamera::features
