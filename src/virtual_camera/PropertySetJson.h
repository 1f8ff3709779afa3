#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <nlohmann/json.hpp>

#include <span>
#include <stdexcept>
#include <string_view>

namespace VirtualCamera {

// A value of a configuration file that has the right JSON type but does not fit its field
// (a number outside the field's range or its feature's limits, a property set that is not an object).
struct config_value_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the stored keys of one property set; absent or null keys keep the field's value. Throws the
// JSON library's exceptions or `config_value_error` for values that do not fit.
void read_property_set(device_properties& set, const nlohmann::json& object);
// Every key a property set may hold; the store writes them all.
std::span<const std::string_view> property_set_keys();
// Every stored key of the set, in the library's default (sorted) object.
nlohmann::json write_property_set(const device_properties& set);

} // namespace VirtualCamera
