#pragma once
#include <nlohmann/json.hpp>

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace VirtualCamera {

// What one configuration load takes in a way the file's author may not have meant: keys it ignores, an Id
// given twice, an image source that is not there. Each is a warning that names the file and the device; the
// load goes on.
class config_load_warnings {
public:
    explicit config_load_warnings(std::string_view path) : path_(path) {}

    // The name of a device entry in the warnings: its Id, or its place when it has none.
    static std::string device_label(const nlohmann::json& entry, std::size_t index);

    // A warning for each key of `object` that `known` lacks, with the nearest known key when one is close.
    // `device` is empty at the file's root; `where` says which object it is ("in \"Properties\"").
    void unknown_keys(const nlohmann::json& object, std::span<const std::string_view> known, std::string_view device,
                      std::string_view where) const;
    // Entries with one Id all load, but only the first is reached by its ID: warns once for each such Id.
    void entry_id(std::string_view device, const std::string& id);
    // A non-empty GeneratorSourcePath that names neither a file nor a folder.
    void missing_source(std::string_view device, std::string_view set, const std::string& source_path) const;

private:
    void warn(std::string_view device, std::string_view text) const;

    std::string path_;
    std::map<std::string, int, std::less<>> entries_by_id_;
};

} // namespace VirtualCamera
