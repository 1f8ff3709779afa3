#pragma once
#include "virtual_camera/ConfigFileValues.h"
#include "virtual_camera/DeviceProperties.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string_view>

namespace VirtualCamera {

// Which property set is read, as its messages name it, and whom to tell what it takes in a way its author may not
// have meant.
struct property_set_reading {
    std::string_view name; // "Properties", "UserSet1", "UserSet2"; a stored user set is named with its keys
    config_warning_sink warn;
};

// Reads the stored keys of one property set; absent or null keys keep the field's value. Throws
// `config_value_error` for a value of the wrong type or past its feature's limits.
void read_property_set(device_properties& set, const nlohmann::json& object, const property_set_reading& reading = {});
// Every key a property set may hold; the store writes them all.
std::span<const std::string_view> property_set_keys();
// Every stored key of the set, in the library's default (sorted) object.
nlohmann::json write_property_set(const device_properties& set);

} // namespace VirtualCamera
