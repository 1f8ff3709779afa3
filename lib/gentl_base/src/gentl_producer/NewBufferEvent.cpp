/*
 * Delivers the filled buffers of a stream's output queue as new-buffer events. The base class
 * waits with the queue's own mutex, so the hooks that count, pop and discard receive that lock
 * already held and pass it on. Popping moves the oldest buffer out of the queue into a record, and
 * data_info later decodes such a record from the consumer's copy without touching the queue.
 */
#include "gentl_producer/NewBufferEvent.h"

#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/OutputQueue.h"

#include <cstring>

namespace GenTL::Producer {

// The record is the buffer handle and the user pointer: 16 bytes in a 64-bit process, 8 in a 32-bit one.
static_assert(NewBufferEvent::record_size == 2 * sizeof(void*));

// The base is initialised before queue_, so queue->mutex() is read before the move empties the
// parameter.
NewBufferEvent::NewBufferEvent(std::shared_ptr<OutputQueue> queue)
    : EventImplBase2(EVENT_NEW_BUFFER, &queue->mutex(), record_size, sizeof(void*)), queue_(std::move(queue))
{
}

size_t NewBufferEvent::queued_count(Lock& lock) { return queue_->size(lock); }

void NewBufferEvent::clear_queue(Lock& lock) { queue_->discard(lock); }

Error NewBufferEvent::pop_data(Lock& lock, void* pBuffer, size_t* piSize)
{
    // pop_front takes the front without a test, so the caller must have seen a queued buffer under
    // this same lock.
    const EVENT_NEW_BUFFER_DATA record = queue_->pop_front(lock);
    std::memcpy(pBuffer, &record, record_size);
    *piSize = record_size;
    if (const LoggerPtr logger = logger_for_category(trace_category_buffers, spdlog::level::trace))
        logger->trace("OutputQueue EVENT_NEW_BUFFER_DATA: ptr={}.", record.BufferHandle);
    return {};
}

Error NewBufferEvent::data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    if (iInSize < record_size)
        return Error(GC_ERR_INVALID_PARAMETER, "iInSize too small. Expected {} bytes.", record_size);
    EVENT_NEW_BUFFER_DATA record;
    // Copied rather than cast, because the consumer's bytes need not be aligned for the record;
    // anything beyond record_size is ignored.
    std::memcpy(&record, pInBuffer, record_size);
    switch (iInfoCmd) {
    case EVENT_DATA_ID: return write_info_ptr(piType, pOutBuffer, piOutSize, record.BufferHandle);
    case EVENT_DATA_VALUE: return write_info_ptr(piType, pOutBuffer, piOutSize, record.pUserPointer);
    case EVENT_DATA_NUMID:
        return write_info_uint64(piType, pOutBuffer, piOutSize, reinterpret_cast<uintptr_t>(record.BufferHandle));
    default: return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

} // namespace GenTL::Producer
