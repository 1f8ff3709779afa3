#pragma once
// What the producer writes to the debugger's channel, as a test in the producer's process reads it: on Linux the
// process's standard error, on Windows the OutputDebugString calls of the process, the loaded producer's among
// them. One capture at a time.
#include <string>

namespace GenTL::Testing {

void capture_debug_output();
// What arrived since the capture began, which ends it.
std::string captured_debug_output();

} // namespace GenTL::Testing
