#pragma once
#include <cstddef>

namespace VirtualCamera {

// The configuration load's messages cut a key of the file at this many characters, so that a hostile file cannot
// flood the log.
inline constexpr std::size_t longest_key_shown = 80;

} // namespace VirtualCamera
