/*
 * Delivers queued records to consumer threads through GetData, which tests for a close, a kill or
 * a record, spins briefly once, and then sleeps on the condition variable until the deadline. A
 * derived event calls notify or notify_one_released with the mutex held; both raise the counter
 * that spinners watch and signal sleepers. Kill and close_by_parent take the same path with a
 * fired count of 0, so they reach waiters without counting as events. The kill count, closed flag,
 * waiter count and fired count change only with the mutex held.
 */
#include "gentl_producer/EventImplBase2.h"

#include "gentl_producer/InfoWriters.h"

#include <platform/thread.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

namespace GenTL::Producer {

namespace {

using Clock = EventImplBase2::Clock;

// Long enough to cover a frame at several hundred thousand frames a second, short enough that a consumer waiting
// on a slow camera spends a negligible share of a core on it.
constexpr auto spin_limit = std::chrono::microseconds(50);

// No deadline means no limit: GENTL_INFINITE, and any time-out whose deadline would not fit
// a signed 64-bit count of nanoseconds.
std::optional<Clock::time_point> deadline_after(uint64_t timeout_ms)
{
    constexpr int64_t max_ns = std::numeric_limits<int64_t>::max();
    constexpr uint64_t ns_per_ms = 1'000'000;
    // The largest time-out that still fits is 9223372036854 ms; one more would overflow the signed
    // nanosecond count below, so it is treated as no limit.
    if (timeout_ms == GENTL_INFINITE || timeout_ms > uint64_t(max_ns) / ns_per_ms)
        return std::nullopt;
    const int64_t timeout_ns = int64_t(timeout_ms * ns_per_ms);
    const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    // Compares by subtraction because now_ns + timeout_ns could itself overflow.
    if (now_ns > max_ns - timeout_ns)
        return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(now_ns + timeout_ns)));
}

Error closed_by_parent() { return Error(GC_ERR_ABORT, "Event closed by parent."); }

} // namespace

EventImplBase2::EventImplBase2(EVENT_TYPE event_type, std::mutex* mutex, size_t size_max, size_t data_size_max)
    : event_type_(event_type), size_max_(size_max), data_size_max_(data_size_max), mutex_(mutex)
{
}

Error EventImplBase2::GetData(void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    if (piSize == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piSize == nullptr");
    if (*piSize < size_max_)
        return Error(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small, expected {} bytes ({} provided)", size_max_, *piSize);
    if (pBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "pBuffer == nullptr");

    // Fixed once, so neither the spin nor a spurious wake-up lengthens the consumer's time-out.
    const std::optional<Clock::time_point> deadline = deadline_after(iTimeout);
    bool spun = false;
    Lock lock(*mutex_);
    for (;;) {
        // A close wins over kills and records still pending, so nothing queued is handed out after
        // it.
        if (closed_)
            return closed_by_parent();
        // Tested before the deadline, so a time-out of 0 still fetches a record that is already
        // queued.
        if (ready(lock))
            return take_next(lock, pBuffer, piSize);
        if (deadline && Clock::now() >= *deadline)
            return Error(GC_ERR_TIMEOUT, "Timeout elapsed while waiting for event");
        if (!spun) {
            spun = true;
            // Read before the unlock, so a notification that arrives before the spin starts
            // already differs from it and ends the spin at once. Relaxed order is enough because
            // the counter is raised under this mutex.
            const uint64_t seen = notifications_.load(std::memory_order_relaxed);
            lock.unlock();
            spin_for_notification(seen, deadline.value_or(Clock::time_point::max()));
            lock.lock();
            // The mutex was free during the spin, so another consumer may have taken the record;
            // the state is tested afresh.
            continue;
        }
        // Counted with the mutex held, which the wait releases only as it starts to block, so
        // notify cannot see 0 and skip the signal this thread needs.
        ++waiters_;
        if (deadline)
            cond_.wait_until(lock, *deadline);
        else
            cond_.wait(lock);
        --waiters_;
    }
}

void EventImplBase2::spin_for_notification(uint64_t seen, Clock::time_point deadline) const
{
    // On a single core the spinning waiter would only keep the producer from running.
    static const bool other_cores = platform::processor_count() > 1;
    if (!other_cores)
        return;
    const auto until = std::min(deadline, Clock::now() + spin_limit);
    while (notifications_.load(std::memory_order_acquire) == seen) {
        platform::cpu_relax();
        if (Clock::now() >= until)
            return;
    }
}

Error EventImplBase2::take_next(Lock& lock, void* pBuffer, size_t* piSize)
{
    // Each Kill aborts one wait, now or later: after two Kills with nobody waiting, the next two
    // waits return GC_ERR_ABORT and the third can take a record.
    if (kill_count_ > 0) {
        --kill_count_;
        return Error(GC_ERR_ABORT);
    }
    return pop_data(lock, pBuffer, piSize);
}

Error EventImplBase2::GetDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                  INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    if (pInBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "pInBuffer == nullptr");
    if (piType == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piType == nullptr");
    if (piOutSize == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piOutSize == nullptr");
    return data_info(pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
}

Error EventImplBase2::GetInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (piType == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piType == nullptr");
    if (piSize == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piSize == nullptr");
    switch (iInfoCmd) {
    case EVENT_EVENT_TYPE:
        return write_info_int32(piType, pBuffer, piSize, event_type_);
    case EVENT_NUM_IN_QUEUE: {
        Lock lock(*mutex_);
        const size_t queued = queued_count(lock);
        lock.unlock();
        return write_info_sizet(piType, pBuffer, piSize, queued);
    }
    case EVENT_NUM_FIRED: {
        Lock lock(*mutex_);
        const uint64_t fired = num_fired_;
        lock.unlock();
        return write_info_uint64(piType, pBuffer, piSize, fired);
    }
    case EVENT_SIZE_MAX:
        return write_info_sizet(piType, pBuffer, piSize, size_max_);
    case EVENT_INFO_DATA_SIZE_MAX:
        return write_info_sizet(piType, pBuffer, piSize, data_size_max_);
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

Error EventImplBase2::Flush()
{
    Lock lock(*mutex_);
    // Pending kills and the fired count survive a flush.
    clear_queue(lock);
    return {};
}

Error EventImplBase2::Kill()
{
    Lock lock(*mutex_);
    ++kill_count_;
    // Wakes all sleepers; one uses up the kill, and the others test the state again and go back to
    // waiting if nothing is ready.
    notify(lock, 0);
    return {};
}

void EventImplBase2::close_by_parent()
{
    Lock lock(*mutex_);
    closed_ = true;
    notify(lock, 0);
}

void EventImplBase2::notify(Lock&, uint64_t fired)
{
    num_fired_ += fired;
    notifications_.fetch_add(1, std::memory_order_release);
    if (waiters_ == 0)
        return;
    if (fired > 0)
        cond_.notify_one();
    else
        cond_.notify_all();
}

void EventImplBase2::notify_one_released(Lock& lock)
{
    ++num_fired_;
    notifications_.fetch_add(1, std::memory_order_release);
    // A waiter registers under the mutex before it waits, so one counted here is already waiting.
    const bool waited_for = waiters_ > 0;
    lock.unlock();
    if (waited_for)
        cond_.notify_one();
}

} // namespace GenTL::Producer
