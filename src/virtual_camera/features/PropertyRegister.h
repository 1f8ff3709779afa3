#pragma once
#include "virtual_camera/RegisteredDevice.h"

#include "util/GenApiInterfaceBuilder.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Helpers shared by the remote device's feature declarations.
namespace VirtualCamera::features {

namespace gg = genicam_gen;
using Builder = GenTL::Producer::Util::GenApiInterfaceBuilder;
using GenTL::Error;
using GenTL::Producer::Util::ScalarGetter;
using GenTL::Producer::Util::ScalarSetter;
using GenTL::Producer::Util::WriteHook;

// Features that GenApi treats as read-only while the consumer holds the transport-layer parameters locked.
inline constexpr const char* params_lock = "TLParamsLocked";

// What a GUI shows beside a feature that the reference does not define.
struct shown_texts {
    std::string_view tool_tip;
    std::string_view description;
    std::string_view display_name;
};

inline void show(gg::node_base& node, const shown_texts& texts)
{
    node.ToolTip = texts.tool_tip;
    node.Description = texts.description;
    node.DisplayName = texts.display_name;
}

// A feature that is a plain field of the property record, and its register.
template <typename T>
struct field_feature {
    std::string_view name;
    std::string_view register_name;
    T device_properties::*field;
};

template <typename T>
T read_property(const registered_device& state, T device_properties::*field)
{
    return state.with_properties([field](const device_properties& p) { return p.*field; });
}

// A register over one field of the property record: RW and NoCache, as a plain field register, but read and
// written under the record's lock because the acquisition thread reads the same fields. `after_write` runs
// after each write.
template <typename T>
auto& add_property_register(Builder& builder, std::string name, registered_device& state,
                            T device_properties::*field, WriteHook after_write = {})
{
    auto& reg = builder.add_reg_rw(
        std::move(name), ScalarGetter<T>([&state, field](T& value) {
            value = read_property(state, field);
            return Error{};
        }),
        ScalarSetter<T>([&state, field, after_write = std::move(after_write)](T value) {
            state.with_properties([field, value](device_properties& p) { p.*field = value; });
            if (after_write)
                after_write();
            return Error{};
        }));
    reg.Cachable = gg::cache_mode::NoCache;
    return reg;
}

// A register over a value that the port holds and any consumer thread reads and writes: RW and NoCache, as a
// plain field register.
inline auto& add_atomic_register(Builder& builder, std::string name, std::atomic<uint32_t>& value)
{
    auto& reg = builder.add_reg_rw(std::move(name), ScalarGetter<uint32_t>([&value](uint32_t& read) {
                                       read = value.load();
                                       return Error{};
                                   }),
                                   ScalarSetter<uint32_t>([&value](uint32_t written) {
                                       value.store(written);
                                       return Error{};
                                   }));
    reg.Cachable = gg::cache_mode::NoCache;
    return reg;
}

// The feature node, copied from the reference when it defines it, declared before its register and then
// linked to the register that `make_register` appends.
template <typename Kind, typename MakeRegister>
Kind& add_feature_on(Builder& builder, std::string feature, MakeRegister&& make_register)
{
    Kind& node = builder.add_node<Kind>(std::move(feature));
    node.Value.set_link(std::forward<MakeRegister>(make_register)().Name);
    return node;
}

} // namespace VirtualCamera::features
