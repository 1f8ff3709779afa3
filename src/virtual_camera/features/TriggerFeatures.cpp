/*
 * Trigger features fall into two kinds here. TriggerMode and TriggerSoftware act directly on the
 * data stream, whose flag is the only copy of the mode that this code reads or writes. The others
 * are table rows bound to fields of the property record, and a loop turns each row into a node and
 * a register.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/FeatureLimits.h"

#include <array>
#include <string_view>

namespace VirtualCamera::features {
namespace {

// Stored, saved and restored; they do not change acquisition.
constexpr std::array<field_feature<int32_t>, 2> trigger_enumerations{{
    {"TriggerActivation", "TriggerActivation_Register", &device_properties::TriggerActivation},
    {"TriggerSource", "TriggerSource_Register", &device_properties::TriggerSource},
}};

// Microseconds.
constexpr std::array<field_feature<double>, 2> trigger_times{{
    {"TriggerDelay", "TriggerDelay_Register", &device_properties::TriggerDelay},
    {"TriggerDebouncer", "TriggerDebouncer_Register", &device_properties::TriggerDebouncer},
}};

constexpr shown_texts debouncer_texts{
    "Time a trigger signal must stay steady; stored only.",
    "Stored, in microseconds; it changes nothing, since no line ever fires a trigger.", "Trigger Debouncer"};

} // namespace

// The callbacks hold the stream by reference, so it must outlive the registers made here.
void declare_trigger_control(Builder& builder, const remote_feature_context& context)
{
    auto& mode = add_feature_on<gg::Enumeration>(builder, "TriggerMode", [&]() -> auto& {
        return builder.add_reg_rw("TriggerModeRegister",
                                  // What the acquisition does, which is the stream's flag.
                                  ScalarGetter<uint32_t>([&stream = context.stream](uint32_t& value) {
                                      value = stream.trigger_mode() ? 1 : 0;
                                      return Error{};
                                  }),
                                  ScalarSetter<uint32_t>([&stream = context.stream](uint32_t value) {
                                      // Any non-zero value switches the mode on. Writing 5
                                      // therefore reads back as 1, because the getter reports only
                                      // 0 or 1.
                                      stream.set_trigger_mode(value != 0);
                                      return Error{};
                                  }));
    });
    static constexpr std::array<std::string_view, 2> mode_entries{"Off", "On"};
    // The names correspond to the two values the getter can return, 0 for "Off" and 1 for "On".
    GenTL::Producer::Util::keep_named_entries(mode, mode_entries);
    builder.add_command("TriggerSoftware", [&stream = context.stream] {
        stream.software_trigger();
        return Error{};
    });
}

void declare_trigger_details(Builder& builder, const remote_feature_context& context)
{
    // A further enumeration backed by an int32_t field needs only a new table row and the matching
    // array size.
    for (const auto& row : trigger_enumerations) {
        add_feature_on<gg::Enumeration>(builder, std::string(row.name), [&]() -> auto& {
            return add_property_register(builder, std::string(row.register_name), context.state, row.field);
        });
    }
    for (const auto& row : trigger_times) {
        auto& time = add_feature_on<gg::Float>(builder, std::string(row.name), [&]() -> auto& {
            return add_property_register(builder, std::string(row.register_name), context.state, row.field);
        });
        // Both times share one range, so changing that constant moves the limits of the delay and
        // the debouncer together.
        set_range(time, trigger_time_range);
    }
    // The reference lacks TriggerDebouncer, so it is shown and placed by hand.
    if (auto* debouncer = gg::find_node_by_name<gg::Float>(*builder.nodes, "TriggerDebouncer"))
        show(*debouncer, debouncer_texts);
    // This comes after the loop because the loop is what declares the debouncer under this name.
    builder.add_to_category("TriggerDebouncer", "AcquisitionControl", true);
}

} // namespace VirtualCamera::features
