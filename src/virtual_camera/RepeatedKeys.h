#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VirtualCamera {

// A key that one object of a configuration file gives twice; the JSON library keeps the last.
struct repeated_key {
    std::optional<std::size_t> entry; // the element of the root's "Devices" that holds it
    std::string where;                // as the load's warnings say it: "at the root", "in \"Properties\"", ...
    std::string key;
};

struct repeated_keys_found {
    std::vector<repeated_key> first; // no more than `kept`
    std::size_t count = 0;            // all of them
};

// Parses `text` as nlohmann::json::parse does, throwing its exceptions, and notes the keys that an object repeats.
nlohmann::json parse_noting_repeated_keys(std::string_view text, repeated_keys_found& found, std::size_t kept);

} // namespace VirtualCamera
