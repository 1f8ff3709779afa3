#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qrv_grab {

// --set Name=Value, or --execute Name (a command, with no value).
struct feature_action {
    std::string name;
    std::optional<std::string> value;

    friend bool operator==(const feature_action&, const feature_action&) = default;
};

struct grab_options {
    std::string producer_path;    // empty: the one qrv_tools::find_producer finds
    std::size_t interface_index = 0;
    std::size_t device_index = 0;
    std::vector<feature_action> feature_actions; // in the order given
    uint64_t frames = 10;
    std::size_t buffers = 16;
    std::set<uint64_t> saved_frames; // 0-based frame numbers
    std::string png_prefix = "frame"; // frames are written as <prefix>_<frame>.png, or .raw without a PNG form
    bool png_prefix_given = false;    // by --png-prefix, not the default
    uint32_t timeout_ms = 5000;
};

// The options, or the text of what is wrong with the command line.
struct parse_result {
    std::optional<grab_options> options;
    std::string error;
};

parse_result parse_options(const std::vector<std::string>& args);

// The options with their defaults, and what the tool writes.
std::string usage_text();

// The long options the tool takes, for the nearest one to a mistyped one.
std::vector<std::string_view> long_options();

} // namespace qrv_grab
