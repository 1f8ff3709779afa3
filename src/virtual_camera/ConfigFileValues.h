#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the configuration file's reading says about single values, in the words its messages share.
namespace VirtualCamera {

// A value of a configuration file that the load refuses: a wrong JSON type, a number past its feature's limits,
// a required key that is missing. The text names the key; the load adds the file and the device.
class config_value_error : public std::runtime_error {
public:
    explicit config_value_error(const std::string& text) : std::runtime_error(text) {}
    // A refusal that shows a value of the file between two texts: "'Width' is ", 1e+300, ", outside its limits ...".
    config_value_error(std::string_view before, const nlohmann::json& value, std::string_view after);

    // The text with a number shown as the file writes it, where the JSON library would show it in its own digits
    // (1e+300 for 1E300, 1e+20 for twenty digits). `entry` is a part of the parsed `text`, at `place` (its keys and
    // indices from the root), and holds the refused value.
    std::string as_written(std::string_view text, const nlohmann::json& entry, std::vector<std::string> place) const;

private:
    const nlohmann::json* value_ = nullptr;
    std::string before_;
    std::string after_;
};

// A warning of one kind (a plural noun, "unknown keys", by which repeats are counted) and its text.
using config_warning_sink = std::function<void(std::string_view kind, const std::string& text)>;

// A JSON value as a message shows it: a number, a boolean or null in the JSON library's digits and words, a string
// quoted, escaped and cut, an array or an object by its kind only.
std::string shown_json_value(const nlohmann::json& value);

// A number as the file writes it, escaped and cut as a string is.
std::string shown_written_number(std::string_view written);

// Throws the refusal of a value of the wrong JSON type: "'TriggerMode' must be true or false, but is 1".
[[noreturn]] void refuse_json_type(std::string_view named, std::string_view wanted, const nlohmann::json& value);

// A text up to its first NUL, as the C API shows it.
std::string_view up_to_nul(std::string_view text);

// A JSON string as the producer keeps it: up to its first NUL, as the C API shows and opens it; what the NUL cuts
// off is warned about. `named` is the key as messages name it ("'Id' in \"Device\""); another type is refused.
std::string kept_string(const nlohmann::json& value, std::string_view named, const config_warning_sink& warn);

} // namespace VirtualCamera
