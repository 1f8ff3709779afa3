#pragma once
#include "gentl_producer/EventImplBase2.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace GenTL::Producer {

// A queued event whose records have one fixed size and are handed out whole, oldest first.
template <typename Record>
class RecordQueueEvent : public EventImplBase2 {
public:
    static constexpr size_t record_size = sizeof(Record);
    static constexpr size_t max_queued = 1000;

protected:
    RecordQueueEvent(EVENT_TYPE event_type, size_t data_size_max)
        : EventImplBase2(event_type, &queue_mutex_, record_size, data_size_max)
    {
    }

    // A full queue drops the record silently: nothing is counted as fired.
    void push(const Record& record)
    {
        Lock lock(queue_mutex_);
        if (queue_.size() >= max_queued)
            return;
        queue_.push_back(record);
        notify(lock, 1);
    }

    size_t queued_count(Lock&) override { return queue_.size(); }
    void clear_queue(Lock&) override { queue_.clear(); }
    Error pop_data(Lock&, void* pBuffer, size_t* piSize) override
    {
        if (*piSize < record_size)
            return Error(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small, expected {} bytes ({} provided)", record_size,
                         *piSize);
        std::memcpy(pBuffer, &queue_.front(), record_size);
        *piSize = record_size;
        queue_.pop_front();
        return {};
    }

private:
    std::mutex queue_mutex_;
    std::deque<Record> queue_;
};

} // namespace GenTL::Producer
