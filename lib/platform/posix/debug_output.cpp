/*
 * Writes the text straight to standard error, going on after a partial write until nothing is left
 * or a write fails.
 */
#include <platform/debug_output.h>

#include <unistd.h>

namespace platform {

void write_debug_output(std::string_view line) noexcept
{
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace platform
