#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qrv_tools {

// Standard output as coreutils treat it: a write that does not reach it fails the run. Every line a tool prints
// there goes through write_output.

// Writes the text and flushes it, so that a failure shows at once; the first failure is kept.
void write_output(std::string_view text);

// Flushes standard output: why a write to it failed ("cannot write to standard output: No space left on device"),
// or nothing when every write reached it.
std::optional<std::string> output_failure();

// The exit status once standard output is flushed: `status`, or 1 in place of 0 when a write to it failed, the
// failure then printed on standard error as "<tool>: <failure>".
int checked_exit_status(std::string_view tool, int status);

} // namespace qrv_tools
