#include "DebugOutput.h"

#include <gtest/gtest.h>

namespace GenTL::Testing {

// The debugger's channel is standard error here.
void capture_debug_output()
{
    testing::internal::CaptureStderr();
}

std::string captured_debug_output()
{
    return testing::internal::GetCapturedStderr();
}

} // namespace GenTL::Testing
