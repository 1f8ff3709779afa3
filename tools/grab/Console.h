#pragma once
#include <string>

namespace qrv_grab {

// What the tool prints: the listing on stdout (through qrv_tools::write_output, so that a failed write fails the
// run), the frame counter and failures on stderr. Each line goes out at once, so that both streams piped into
// one keep the order they were written in.
void print_line(const std::string& text);

// A failure, on stderr, as "qrv_grab: <text>".
void print_failure(const std::string& text);

// The frame counter, rewritten in place on stderr when it is a terminal; nothing otherwise. A line printed while
// it shows takes its place, and the counter shows again below it.
void print_progress(const std::string& text);
// Leaves the counter as it last read, on a line of its own; lines printed after it do not bring it back.
void end_progress();

// Standard input, output and error that are closed are opened on /dev/null for reading, so that no file the tool
// opens takes their place: a frame file would otherwise receive what the tool prints. Writes to a standard output
// that was closed still fail.
void reserve_standard_streams();

} // namespace qrv_grab
