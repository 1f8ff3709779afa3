#pragma once
#include "gentl_producer/ModuleInterfaces.h"
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace GenTL::Producer {

// The common queued event: waits with a time-out, kills, flushes and the close by its parent.
// The derived event owns the queue and the mutex that guards it; this part owns the wait.
class EventImplBase2 : public IEvent {
public:
    using Lock = std::unique_lock<std::mutex>;
    using Clock = std::chrono::steady_clock;

    EventImplBase2(const EventImplBase2&) = delete;
    EventImplBase2& operator=(const EventImplBase2&) = delete;

    // iTimeout in milliseconds; GENTL_INFINITE waits without limit.
    Error GetData(void* pBuffer, size_t* piSize, uint64_t iTimeout) override;
    Error GetDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                      void* pOutBuffer, size_t* piOutSize) override;
    Error GetInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error Flush() override;
    Error Kill() override;
    // For good: every waiter and every later GetData gets "Event closed by parent.".
    void close_by_parent() override;

protected:
    EventImplBase2(EVENT_TYPE event_type, std::mutex* mutex, size_t size_max, size_t data_size_max);

    // Called with the event's mutex held.
    virtual size_t queued_count(Lock& lock) = 0;
    virtual void clear_queue(Lock& lock) = 0;
    virtual Error pop_data(Lock& lock, void* pBuffer, size_t* piSize) = 0;
    // Called without the mutex: decodes a record the consumer passes back.
    virtual Error data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                            void* pOutBuffer, size_t* piOutSize) = 0;

    // With the mutex held: counts `fired` records and wakes waiters, if any wait: one per new record, all of them
    // for a kill or a close (fired 0).
    void notify(Lock& lock, uint64_t fired);
    // One new record, as the caller's last step: the mutex is released before the wake-up, so that the woken
    // waiter finds it free. The caller keeps the event alive across the call.
    void notify_one_released(Lock& lock);

private:
    bool ready(Lock& lock) { return kill_count_ > 0 || queued_count(lock) > 0; }
    // Without the mutex: spins until a notification after `seen`, the deadline or the spin limit, whichever comes
    // first. At high frame rates the next buffer arrives within microseconds, sooner than a sleep and wake-up.
    void spin_for_notification(uint64_t seen, Clock::time_point deadline) const;
    // A pending kill wins over queued data.
    Error take_next(Lock& lock, void* pBuffer, size_t* piSize);

    const EVENT_TYPE event_type_;
    const size_t size_max_;
    const size_t data_size_max_;
    std::mutex* const mutex_;
    std::condition_variable cond_;
    uint64_t num_fired_ = 0;
    std::atomic<uint64_t> notifications_ = 0; // raised under the mutex by every notify, read by spinning waiters
    uint32_t waiters_ = 0; // threads inside a wait on cond_
    int32_t kill_count_ = 0;
    bool closed_ = false;
};

} // namespace GenTL::Producer
