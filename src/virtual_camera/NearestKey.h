#pragma once
#include <optional>
#include <span>
#include <string_view>

namespace VirtualCamera {

// The known key closest to `key` in edit distance, letter case aside, when it is close enough to be the
// one meant: at most max(2, a third of the key's length) edits away, and fewer edits than the key has
// letters. The first of equally close keys wins.
std::optional<std::string_view> nearest_key(std::string_view key, std::span<const std::string_view> known);

} // namespace VirtualCamera
