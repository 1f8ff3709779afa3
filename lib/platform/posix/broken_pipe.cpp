#include <platform/broken_pipe.h>

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace platform {

struct broken_pipe_guard::state {
    sigset_t before{};
    bool was_pending = false;
};

namespace {

sigset_t only_sigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool sigpipe_pending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

broken_pipe_guard::broken_pipe_guard() : state_(std::make_unique<state>())
{
    const sigset_t pipe = only_sigpipe();
    pthread_sigmask(SIG_BLOCK, &pipe, &state_->before);
    state_->was_pending = sigpipe_pending();
}

broken_pipe_guard::~broken_pipe_guard()
{
    // A write to a broken pipe raised it for this thread: taken here, so that it never reaches the process.
    if (!state_->was_pending && sigpipe_pending()) {
        const sigset_t pipe = only_sigpipe();
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &state_->before, nullptr);
}

} // namespace platform
