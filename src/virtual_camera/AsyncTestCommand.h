#pragma once
#include "util/Error.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace VirtualCamera {

// The asynchronous test command: an accepted start keeps `busy` set for one second on a worker thread, then
// clears it and reports completion. At most one worker runs. Closing ends a sleeping worker at once, without
// completion, and refuses later starts, so no worker outlives the device that owns this object.
class async_test_command {
public:
    using completion = std::function<void()>;

    explicit async_test_command(std::atomic<bool>& busy, std::chrono::milliseconds duration = std::chrono::seconds(1));
    ~async_test_command();
    async_test_command(const async_test_command&) = delete;
    async_test_command& operator=(const async_test_command&) = delete;

    // -1022 while a command runs; -1020 when no thread can be started; -1012 after `close`.
    GenTL::Error start(completion on_done);
    // Wakes and joins a running worker; idempotent.
    void close();

private:
    void run(completion on_done);

    std::atomic<bool>& busy_;
    const std::chrono::milliseconds duration_;
    std::mutex mutex_; // guards worker_ and closed_; the worker's sleep waits on it
    // A close wakes the sleep: a flag and a condition variable rather than a std::stop_token, whose wait
    // callbacks libstdc++ 12 can leave asleep where the system has no futex (Windows).
    std::condition_variable wake_;
    std::thread worker_;
    bool closed_ = false;
};

} // namespace VirtualCamera
