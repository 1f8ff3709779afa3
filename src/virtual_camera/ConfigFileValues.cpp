#include "virtual_camera/ConfigFileValues.h"

#include <fmt/format.h>
#include <text/printable.h>

namespace VirtualCamera {

namespace {

// A string value is shown only as far as it tells which one it is.
constexpr std::size_t longest_string_shown = 40;

} // namespace

std::string shown_json_value(const nlohmann::json& value)
{
    if (value.is_string())
        return '"' + text::printable(value.get_ref<const std::string&>(), longest_string_shown) + '"';
    if (value.is_array())
        return "an array";
    if (value.is_object())
        return "an object";
    return value.dump(); // a number, a boolean, null: the library's own digits and words
}

void refuse_json_type(std::string_view named, std::string_view wanted, const nlohmann::json& value)
{
    throw config_value_error(fmt::format("{} must be {}, but is {}", named, wanted, shown_json_value(value)));
}

std::string_view up_to_nul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::string kept_string(const nlohmann::json& value, std::string_view named, const config_warning_sink& warn)
{
    if (!value.is_string())
        refuse_json_type(named, "a string", value);
    const std::string& text = value.get_ref<const std::string&>();
    std::string kept(up_to_nul(text));
    if (warn && kept.size() != text.size())
        warn("texts holding a NUL", fmt::format("{} holds a NUL character: '{}' is kept as '{}'", named,
                                                text::printable(text), text::printable(kept)));
    return kept;
}

} // namespace VirtualCamera
