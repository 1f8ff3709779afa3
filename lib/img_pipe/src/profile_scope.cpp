#include "img_pipe/profile_scope.h"

namespace img_pipe {

scope_profiler* thread_profiler() noexcept
{
    return nullptr;
}

} // namespace img_pipe
