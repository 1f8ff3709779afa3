/*
 * Runs a delayed completion on one worker thread at a time. A start claims the shared busy flag,
 * joins the previous worker and launches the next, which sleeps, clears the flag and calls the
 * completion. Closing sets closed_ under the mutex and wakes the sleep, so that the worker leaves
 * early.
 */
#include "virtual_camera/AsyncTestCommand.h"

#include <system_error>
#include <utility>

namespace VirtualCamera {

async_test_command::async_test_command(std::atomic<bool>& busy, std::chrono::milliseconds duration)
    : busy_(busy), duration_(duration)
{
}

async_test_command::~async_test_command()
{
    close();
}

GenTL::Error async_test_command::start(completion on_done)
{
    std::unique_lock lock(mutex_);
    if (closed_)
        return GenTL::Error(GenTL::GC_ERR_ABORT);
    if (busy_.exchange(true))
        return GenTL::Error(GenTL::GC_ERR_BUSY, "AsyncCommand is already started");
    // The previous worker cleared `busy` and is at most finishing its completion.
    std::thread finished = std::move(worker_);
    // The join happens unlocked so that a close need not wait for it; closed_ is therefore read
    // again afterwards.
    lock.unlock();
    if (finished.joinable())
        finished.join();
    lock.lock();
    if (closed_) {
        busy_.store(false);
        return GenTL::Error(GenTL::GC_ERR_ABORT);
    }
    try {
        worker_ = std::thread([this](completion done) { run(std::move(done)); }, std::move(on_done));
    } catch (const std::system_error&) {
        // No worker exists to clear the flag, and later starts would be refused as busy.
        busy_.store(false);
        return GenTL::Error(GenTL::GC_ERR_RESOURCE_EXHAUSTED);
    }
    return {};
}

void async_test_command::close()
{
    std::thread running;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Joined outside the lock, because the woken worker needs the mutex to leave its wait.
        running = std::move(worker_);
    }
    wake_.notify_all();
    if (running.joinable())
        running.join();
}

void async_test_command::run(completion on_done)
{
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, duration_, [this] { return closed_; })) {
            busy_.store(false);
            return; // closed: the device is going, nothing may reach it any more
        }
    }
    // Cleared first, so whoever reacts to the completion finds the flag already down.
    busy_.store(false, std::memory_order_seq_cst);
    on_done();
}

} // namespace VirtualCamera
