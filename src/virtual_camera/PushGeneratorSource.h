#pragma once
#include "virtual_camera/GeneratorSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace VirtualCamera {

// A source with a worker of its own: the stream offers it buffers as the consumer queues them, the worker fills
// them, and the acquisition thread collects the finished ones, oldest first.
//
// It starts stopped: offers are refused until the first configure, so no buffer can be stranded in a source
// that never runs. A derived source stops its worker in its own destructor; the stream stops the source before
// it replaces or deletes it.
class push_generator_source_base : public generator_source_base {
public:
    ~push_generator_source_base() override;

    bool offer_buffer(const buffer_ptr& buffer) override;
    void stop() override;
    GenTL::Error configure(const GenTL::Producer::stream_image_format& format) override;
    buffer_ptr next_frame() override;

protected:
    explicit push_generator_source_base(generator_sink_base& sink) : generator_source_base(true, sink) {}

    virtual GenTL::Error start_worker() = 0;
    // Requests the worker's stop and joins it.
    virtual void stop_worker() = 0;

    // The worker's stop: a request wakes its waits at once. Kept here rather than in a std::stop_token, whose
    // callbacks a condition variable's wait registers: libstdc++ 12 can leave the removal of one asleep on a
    // semaphore where the system has no futex (Windows), as img_pipe's sync_primitives.h says of its semaphore.
    void request_worker_stop();
    // Before a new worker starts.
    void clear_worker_stop();
    bool worker_stop_requested() const noexcept { return worker_stop_.load(); }

    // For the worker: the newest offered buffer, stamped for this run; empty once stopping or stop is requested.
    buffer_ptr wait_free_buffer();
    // For the worker: rests for `length`, or until its stop is requested.
    void rest(std::chrono::milliseconds length);
    // For the worker: finishes a filled buffer and hands it to the acquisition thread.
    void push_finished_buffer(const buffer_ptr& buffer);

private:
    std::condition_variable worker_wake_;
    std::mutex free_mutex_; // guards free_ and the changes of stopping_ and worker_stop_
    std::vector<buffer_ptr> free_;
    std::mutex finished_mutex_;
    std::vector<buffer_ptr> finished_; // newest at the front
    std::atomic<bool> stopping_{true};
    std::atomic<bool> worker_stop_{false};
};

} // namespace VirtualCamera
