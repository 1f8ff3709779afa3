#pragma once
#include <GenTL/GenTL.h>

#include <cstddef>
#include <deque>
#include <mutex>

namespace GenTL::Producer {

class Buffer;
class NewBufferEvent;

// A data stream's filled buffers waiting for delivery, oldest first. The stream and its
// new-buffer event share it, so that a consumer waiting in the event never touches a stream that
// is gone. It holds plain pointers: the stream empties it before it lets go of its buffers.
class OutputQueue {
public:
    using Lock = std::unique_lock<std::mutex>;

    // Also the mutex the new-buffer event waits with.
    std::mutex& mutex() noexcept { return mutex_; }

    // Appends a filled buffer; a registered event counts it and wakes one waiter. The caller keeps the event alive.
    void push(Buffer& buffer, NewBufferEvent* event);
    // Takes the oldest buffer out; the caller holds the mutex and the queue is not empty. The
    // record is read before the buffer is released to the consumer, who may revoke it at once.
    EVENT_NEW_BUFFER_DATA pop_front(Lock& lock);
    // Every buffer goes back to the announced state.
    void discard();
    void discard(Lock& lock);

    size_t size();
    size_t size(Lock&) const noexcept { return buffers_.size(); }

private:
    std::mutex mutex_;
    std::deque<Buffer*> buffers_;
};

} // namespace GenTL::Producer
