/*
 * Connects the user set features to the functions that load and save sets and choose the default
 * one. The selector is held in the port, and the load and save commands use it to pick their set,
 * so a consumer writes the selector first and then executes a command. The default is kept with
 * the user sets inside the device state.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/RemoteDevicePort.h"
#include "virtual_camera/UserSetCommands.h"
#include "virtual_camera/UserSets.h"

namespace VirtualCamera::features {
namespace {

// Declares a command node and the register that runs `action`, and links them through the name of
// the returned register.
void declare_user_set_command(Builder& builder, std::string feature, std::string register_name,
                              GenTL::Producer::Util::CommandAction action)
{
    auto& command = builder.add_node<gg::Command>(std::move(feature));
    // While the params_lock node reads non-zero, the command cannot be executed.
    command.pIsLocked = params_lock;
    command.Value.set_link(builder.add_command_reg(std::move(register_name), std::move(action)).Name);
}

} // namespace

void declare_user_sets(Builder& builder, const remote_feature_context& context)
{
    auto& selector = add_feature_on<gg::Enumeration>(builder, "UserSetSelector", [&]() -> auto& {
        return add_atomic_register(builder, "UserSetSelector_Register", context.port.UserSetSelector);
    });
    GenTL::Producer::Util::keep_named_entries(selector, user_set_names);
    declare_user_set_command(builder, "UserSetLoad", "UserSetLoad_Register",
                             [&port = context.port, &state = context.state, &stream = context.stream] {
                                 // The selector is passed when the command runs, not when it is
                                 // declared. Loading also receives the stream, which saving does
                                 // not need.
                                 return user_set_load(port.UserSetSelector, state, stream);
                             });
    declare_user_set_command(builder, "UserSetSave", "UserSetSave_Register",
                             [&port = context.port, &state = context.state] {
                                 return user_set_save(port.UserSetSelector, state);
                             });
    auto& initial = add_feature_on<gg::Enumeration>(builder, "UserSetDefault", [&]() -> auto& {
        auto& state = context.state;
        return builder.add_reg_rw("UserSetDefault_Register",
                                  ScalarGetter<int32_t>([&state](int32_t& value) {
                                      // The lambda returns the number by value, so no reference to
                                      // the slots leaves with_user_sets.
                                      value = state.with_user_sets(
                                          [](user_set_slots& sets, device_properties&) { return sets.UserSetDefault; });
                                      return Error{};
                                  }),
                                  ScalarSetter<int32_t>([&state](int32_t value) {
                                      // An error from set_user_set_default is passed on to the
                                      // writer.
                                      return set_user_set_default(state, value);
                                  }));
    });
    // The same names as for the selector, so that both enumerations offer the same sets.
    GenTL::Producer::Util::keep_named_entries(initial, user_set_names);
}

} // namespace VirtualCamera::features
