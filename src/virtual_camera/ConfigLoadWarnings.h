#pragma once
#include "virtual_camera/WarningLimit.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VirtualCamera {

// What one configuration load takes in a way the file's author may not have meant: keys it ignores or that are
// given twice, an Id given twice, a value off its increment, an image source that is not there. Each is a warning
// that names the file and the device, and the load goes on. Of each kind only the first few are printed; `finish`
// counts the rest.
class config_load_warnings {
public:
    explicit config_load_warnings(std::string_view path);

    // The name of a device entry in the messages: its Id as the producer keeps it, or its place, counted from 1, when
    // it has none or an empty one.
    static std::string device_label(const nlohmann::json& entry, std::size_t index);
    static std::string device_label_of_id(std::optional<std::string_view> id, std::size_t index);
    // The message with the file and, unless it is empty, the device in front: "cameras.json: device 'cam7': ...".
    std::string located(std::string_view device, std::string_view text) const;

    // A warning of `kind` (a plural noun, "unknown keys"); `device` is empty for the file as a whole.
    void warn(std::string_view kind, std::string_view device, std::string_view text);
    // A warning for each key of `object` that `known` lacks, with the nearest known key when one is close, or,
    // where `features_misplaced` is set, the set it belongs in when it is a feature's. `device` is empty at the
    // file's root; `where` says which object it is ("in \"Properties\"").
    void unknown_keys(const nlohmann::json& object, std::span<const std::string_view> known, std::string_view device,
                      std::string_view where, bool features_misplaced = false);
    // A key that one object gives twice, of which the last is taken.
    void repeated_key(std::string_view device, std::string_view where, std::string_view key);
    // More such keys, beyond those named: only counted.
    void count_repeated_keys(std::size_t count);
    // Entries with one Id all load, but only the first is reached by its ID: warns once for each such Id.
    void entry_id(std::string_view device, const std::string& id);
    // One line for each kind of warning that passed the limit.
    void finish();

private:
    // A warning already admitted by the limit.
    void print(std::string_view device, std::string_view text) const;

    std::string path_; // printable
    warning_limit limit_;
    std::map<std::string, int, std::less<>> entries_by_id_;
};

} // namespace VirtualCamera
