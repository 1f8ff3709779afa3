#include "Console.h"

#include <unistd.h>

#include <cstdio>

namespace qrv_grab {
namespace {

bool counter_open = false; // the counter's line is not ended yet

void end_counter()
{
    if (counter_open)
        std::fputc('\n', stderr);
    counter_open = false;
}

} // namespace

void print_line(const std::string& text)
{
    end_counter();
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

void print_failure(const std::string& text)
{
    end_counter();
    std::fprintf(stderr, "qrv_grab: %s\n", text.c_str());
}

void print_progress(const std::string& text)
{
    // In a file or a pipe, each rewrite would only lengthen one line of the log.
    static const bool to_terminal = isatty(fileno(stderr)) == 1;
    if (!to_terminal)
        return;
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    counter_open = true;
}

} // namespace qrv_grab
