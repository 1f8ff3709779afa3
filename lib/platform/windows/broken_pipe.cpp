#include <platform/broken_pipe.h>

namespace platform {

// Windows has no SIGPIPE: a write to a broken pipe fails, and that is all.
struct broken_pipe_guard::state {};

broken_pipe_guard::broken_pipe_guard() = default;

broken_pipe_guard::~broken_pipe_guard() = default;

} // namespace platform
