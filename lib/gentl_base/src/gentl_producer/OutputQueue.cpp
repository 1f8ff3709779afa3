/*
 * Keeps a buffer's status in step with its place in the delivery queue: output while queued,
 * announced once popped or discarded. Both change under the one mutex, which the overloads taking
 * a Lock expect to be held already.
 */
#include "gentl_producer/OutputQueue.h"

#include "gentl_producer/Buffer.h"
#include "gentl_producer/NewBufferEvent.h"

namespace GenTL::Producer {

void OutputQueue::push(Buffer& buffer, NewBufferEvent* event)
{
    Lock lock(mutex_);
    // Set before the event is told, since buffer_pushed releases the mutex and a woken waiter may
    // pop this buffer at once.
    buffer.set_status(BufferStatus::output);
    buffers_.push_back(&buffer);
    if (event != nullptr)
        event->buffer_pushed(lock);
}

EVENT_NEW_BUFFER_DATA OutputQueue::pop_front(Lock&)
{
    Buffer& buffer = *buffers_.front();
    buffers_.pop_front();
    const EVENT_NEW_BUFFER_DATA record{buffer.handle(), buffer.private_ptr()};
    buffer.set_status(BufferStatus::announced);
    return record;
}

void OutputQueue::discard()
{
    Lock lock(mutex_);
    discard(lock);
}

void OutputQueue::discard(Lock&)
{
    for (Buffer* buffer : buffers_)
        buffer->set_status(BufferStatus::announced);
    buffers_.clear();
}

size_t OutputQueue::size()
{
    Lock lock(mutex_);
    return buffers_.size();
}

} // namespace GenTL::Producer
