#pragma once
#include <memory>

namespace platform {

// While it lives, a write of the calling thread to a pipe that nobody reads fails with a broken pipe instead of
// ending the process: on Linux, SIGPIPE is held back for this thread and dropped once the write is done, unless it
// was pending before; Windows has no such signal. For a library's write to standard output, whose reader the
// consumer's user may have closed.
class broken_pipe_guard {
public:
    broken_pipe_guard();
    ~broken_pipe_guard();
    broken_pipe_guard(const broken_pipe_guard&) = delete;
    broken_pipe_guard& operator=(const broken_pipe_guard&) = delete;

private:
    struct state;
    std::unique_ptr<state> state_;
};

} // namespace platform
