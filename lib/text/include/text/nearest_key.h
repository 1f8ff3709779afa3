#pragma once
#include <optional>
#include <span>
#include <string_view>

namespace text {

// The known key closest to `key` in edit distance, counted in characters and letter case aside, when it is close
// enough to be the one meant: at most a third of the key's characters (rounded up) edits away, and fewer edits
// than the key has characters. The first of equally close keys wins. Known keys are ASCII.
std::optional<std::string_view> nearest_key(std::string_view key, std::span<const std::string_view> known);

} // namespace text
