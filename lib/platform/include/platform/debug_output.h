#pragma once
#include <string_view>

namespace platform {

// The debugger-output channel. Linux has no debugger string sink, so each line goes to standard
// error whole, in one write, so that lines from several threads do not interleave.
void write_debug_output(std::string_view line) noexcept;

} // namespace platform
