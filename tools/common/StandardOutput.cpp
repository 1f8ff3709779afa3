/*
 * Writes to standard output and remembers the first failure for the whole process, so that a tool
 * can report it once at its end and exit with an error. write_output and output_failure share that
 * one record.
 */
#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qrv_tools {
namespace {

std::optional<std::string>& first_failure()
{
    static std::optional<std::string> failure;
    return failure;
}

// Keeps the reason of the call that just failed, unless an earlier one failed already.
void keep_failure()
{
    const int error = errno;
    if (!first_failure())
        first_failure() = "cannot write to standard output" + (error != 0 ? ": " + std::string(std::strerror(error)) : "");
}

} // namespace

void write_output(std::string_view text)
{
    // A stale errno from earlier code would otherwise be reported as the reason.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        keep_failure();
}

std::optional<std::string> output_failure()
{
    errno = 0;
    // ferror also catches a write that failed earlier and left nothing to flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        keep_failure();
    return first_failure();
}

int checked_exit_status(std::string_view tool, int status)
{
    const auto failure = output_failure();
    if (!failure)
        return status;
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), failure->c_str());
    // A tool that already failed keeps its own status.
    return status == 0 ? 1 : status;
}

} // namespace qrv_tools
