#include "virtual_camera/ConfigFileValues.h"

#include "virtual_camera/ConfigTextScan.h"

#include <fmt/format.h>
#include <text/printable.h>

namespace VirtualCamera {

namespace {

// A string value is shown only as far as it tells which one it is.
constexpr std::size_t longest_string_shown = 40;

// Appends to `place` the keys and indices from `at` to `target`; false, and `place` as it was, when `at` does not
// hold it.
bool find_place(const nlohmann::json& at, const nlohmann::json* target, std::vector<std::string>& place)
{
    if (&at == target)
        return true;
    if (!at.is_structured())
        return false;
    for (const auto& [key, value] : at.items()) { // an array's element is named by its index
        place.push_back(key);
        if (find_place(value, target, place))
            return true;
        place.pop_back();
    }
    return false;
}

} // namespace

config_value_error::config_value_error(std::string_view before, const nlohmann::json& value, std::string_view after)
    : std::runtime_error(fmt::format("{}{}{}", before, shown_json_value(value), after)),
      value_(&value),
      before_(before),
      after_(after)
{
}

std::string config_value_error::as_written(std::string_view text, const nlohmann::json& entry,
                                           std::vector<std::string> place) const
{
    if (value_ == nullptr || !value_->is_number_float() || !find_place(entry, value_, place))
        return what();
    const std::optional<std::string> written = written_number(text, place);
    return written ? fmt::format("{}{}{}", before_, shown_written_number(*written), after_) : what();
}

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

std::string shown_written_number(std::string_view written)
{
    return text::printable(written, longest_string_shown);
}

void refuse_json_type(std::string_view named, std::string_view wanted, const nlohmann::json& value)
{
    throw config_value_error(fmt::format("{} must be {}, but is ", named, wanted), value, "");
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
