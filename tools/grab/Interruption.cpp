/*
 * Takes SIGINT and SIGTERM in a detached thread through sigwait, so that ordinary code, a mutex
 * included, can run on a signal. That thread shares a flag and the name of the file in progress
 * with the rest of the tool.
 */
#include "Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace qrv_grab {
namespace {

std::atomic<bool> requested{false};
std::mutex file_mutex;
std::string file_in_progress; // guarded by file_mutex

sigset_t interruption_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void wait_for_signals(sigset_t signals)
{
    for (int signal = 0;;) {
        if (sigwait(&signals, &signal) != 0)
            continue;
        // exchange answers the old value: false at the first signal, which only sets the flag,
        // true at the second, which goes on to end the process.
        if (!requested.exchange(true))
            continue;
        {
            const std::lock_guard lock(file_mutex);
            if (!file_in_progress.empty())
                ::unlink(file_in_progress.c_str());
        }
        ::_exit(130);
    }
}

} // namespace

void watch_for_interruption()
{
    const sigset_t signals = interruption_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // It waits until the process ends.
    std::thread(wait_for_signals, signals).detach();
}

bool interruption_requested()
{
    return requested.load();
}

void set_file_in_progress(const std::string& path)
{
    const std::lock_guard lock(file_mutex);
    file_in_progress = path;
}

} // namespace qrv_grab
