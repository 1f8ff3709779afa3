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

// A number that no number type holds (1e400, a megabyte of digits), at which the pass stopped.
struct number_overflow {
    std::optional<std::size_t> entry; // the element of the root's "Devices" that holds it
    std::optional<std::string> id;    // that entry's "Id", when the text gives it before the number
    std::string named;                // the key as the load's messages name it: "'Width'", "'Gain' in \"UserSet1\""
    std::string number;               // as the file writes it
    std::size_t offset = 0;           // of its first byte
};

// What one pass over a configuration's text finds before it is parsed into a document.
struct config_text_scan {
    repeated_keys_found repeated_keys;
    // The pass stopped at the entry of the root's "Devices" that passed the most a file may hold.
    bool too_many_entries = false;
    std::optional<number_overflow> overflow;
    // The pass stopped at the bracket, at this offset, that opened one level of objects and arrays more than a
    // file may nest.
    std::optional<std::size_t> too_deep;
};

// The limits of a configuration's text that the scan holds it to.
struct config_text_limits {
    std::size_t most_entries; // of the root's "Devices"
    std::size_t most_nesting; // levels of objects and arrays, the root's value the first
};

// Goes through `text` without building a document, noting the keys that an object repeats (the JSON library keeps
// the last, and the first `kept` are noted) and stopping at the entry of "Devices" that passes the most entries, at
// an object or array that passes the most levels, or at a number too large for any type, which it notes. It stops
// at a syntax error too, and says nothing of it: the parse that follows tells it.
config_text_scan scan_config_text(std::string_view text, std::size_t kept, const config_text_limits& limits);

// The number with a fraction or an exponent at `where` (object keys and array indices from the root) as the text
// writes it; of a key given twice, the last, which the JSON library keeps. Nothing for any other value.
std::optional<std::string> written_number(std::string_view text, const std::vector<std::string>& where);

} // namespace VirtualCamera
