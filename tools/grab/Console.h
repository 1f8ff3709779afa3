#pragma once
#include <string>

namespace qrv_grab {

// What the tool prints: the listing on stdout, the frame counter and failures on stderr. Each line goes out at
// once, so that both streams piped into one keep the order they were written in; a line first ends the
// counter's line.
void print_line(const std::string& text);

// A failure, on stderr, as "qrv_grab: <text>".
void print_failure(const std::string& text);

// The frame counter, rewritten in place on stderr when it is a terminal; nothing otherwise.
void print_progress(const std::string& text);

} // namespace qrv_grab
