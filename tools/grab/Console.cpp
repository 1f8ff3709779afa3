#include "Console.h"

#include "StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qrv_grab {
namespace {

std::string counter; // the counter as it shows; empty when it does not

bool to_terminal()
{
    // In a file or a pipe, each rewrite would only lengthen one line of the log.
    static const bool terminal = isatty(fileno(stderr)) == 1;
    return terminal;
}

void show_counter()
{
    std::fprintf(stderr, "\r%s", counter.c_str());
    std::fflush(stderr);
}

// Blanks the counter's line and puts the cursor at its start: the next line is written over it.
void hide_counter()
{
    if (!counter.empty())
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(counter.size()), "");
}

// Runs `print` in the counter's place, and shows the counter again below what it printed.
template <typename Print>
void print_over_counter(Print&& print)
{
    hide_counter();
    print();
    if (!counter.empty())
        show_counter();
}

} // namespace

void print_line(const std::string& text)
{
    print_over_counter([&] {
        std::fflush(stderr);
        qrv_tools::write_output(text + "\n");
    });
}

void print_failure(const std::string& text)
{
    print_over_counter([&] { std::fprintf(stderr, "qrv_grab: %s\n", text.c_str()); });
}

void print_progress(const std::string& text)
{
    if (!to_terminal())
        return;
    if (text.size() < counter.size())
        hide_counter();
    counter = text;
    show_counter();
}

void end_progress()
{
    if (counter.empty())
        return;
    std::fputc('\n', stderr);
    counter.clear();
}

void reserve_standard_streams()
{
    // open gives the lowest free descriptor: each closed one of 0, 1 and 2 in turn, then one above them.
    for (;;) {
        const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor > STDERR_FILENO) {
            close(descriptor);
            return;
        }
        if (descriptor < 0)
            return;
    }
}

} // namespace qrv_grab
