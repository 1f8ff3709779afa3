#pragma once

#include <string_view>

namespace img_pipe {

class scope_profiler;

// The profiler installed on the calling thread, or null.
scope_profiler* thread_profiler() noexcept;

// A named scope on the calling thread's profiler; does nothing while no profiler is installed.
class profile_scope {
public:
    explicit profile_scope(std::string_view /*name*/) noexcept {}
    profile_scope(const profile_scope&) = delete;
    profile_scope& operator=(const profile_scope&) = delete;
};

} // namespace img_pipe
