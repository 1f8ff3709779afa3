#pragma once
#include <text/printable.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qrv_tools {

// The tools show text they did not write (the producer's IDs, names and messages, Aravis' messages, paths and
// file names) through text::printable, so that it cannot start a line or move the cursor. A path, or a message
// that may hold one, is cut at the longest path Linux takes rather than at the length of a name.
inline constexpr std::size_t longest_path_shown = 4096;

inline std::string shown_path(std::string_view text)
{
    return text::printable(text, longest_path_shown);
}

} // namespace qrv_tools
