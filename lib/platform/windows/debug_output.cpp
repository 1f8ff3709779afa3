#include <platform/debug_output.h>

#include <windows.h>

#include <string>

namespace platform {

void write_debug_output(std::string_view line) noexcept
{
    try {
        // The call takes a terminated string; a line is passed whole, so lines of several threads stay apart.
        const std::string terminated(line);
        OutputDebugStringA(terminated.c_str());
    } catch (...) {
        // No memory for the copy: the line is lost, as a debugger that is not listening loses it.
    }
}

} // namespace platform
