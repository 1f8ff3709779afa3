#pragma once
#include "gentl_producer/EventImplBase2.h"

#include <GenTL/GenTL.h>

#include <memory>

namespace GenTL::Producer {

class OutputQueue;

// A data stream's EVENT_NEW_BUFFER: hands out the oldest filled buffer of the stream's output
// queue as its handle and user pointer. It keeps no queue of its own.
class NewBufferEvent final : public EventImplBase2 {
public:
    static constexpr size_t record_size = sizeof(EVENT_NEW_BUFFER_DATA);

    explicit NewBufferEvent(std::shared_ptr<OutputQueue> queue);

    // The queue's mutex is held: counts the new buffer, releases the mutex and wakes one waiter, if one waits.
    void buffer_pushed(Lock& lock) { notify_one_released(lock); }

protected:
    size_t queued_count(Lock& lock) override;
    void clear_queue(Lock& lock) override;
    Error pop_data(Lock& lock, void* pBuffer, size_t* piSize) override;
    Error data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                    void* pOutBuffer, size_t* piOutSize) override;

private:
    const std::shared_ptr<OutputQueue> queue_;
};

} // namespace GenTL::Producer
