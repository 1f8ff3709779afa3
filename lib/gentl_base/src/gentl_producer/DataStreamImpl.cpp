/*
 * Keeps the announced buffers of a stream and moves them between the input queue, a filler and the
 * output queue while acquisitions start, stop or reach their frame count. The announced list owns
 * the buffers and the input queue holds plain pointers into it, so a buffer has to leave the queue
 * before the list lets go of it. A buffer's status says where it is and decides whether it may be
 * queued or revoked. Locks are taken in the order stream_mutex_, announced_lock_, input_mutex_.
 * Hooks that may take buffers or wait for a filler run outside the first two.
 */
#include "gentl_producer/DataStreamImpl.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/ModuleReference.h"

#include <GenTL/GenTL_producer_ext.h>

#include <algorithm>
#include <span>

namespace GenTL::Producer {

namespace {

LoggerPtr buffer_trace(spdlog::level::level_enum level)
{
    // The result is null when the category is not traced at this level, so callers test it before
    // they format anything.
    return logger_for_category(trace_category_buffers, level);
}

struct StatusRefusal {
    BufferStatus status;
    const char* message;
};

// The announced status has no entry because it is the accepted one. A status found neither here
// nor there ends in the GC_ERR_ERROR answer of the check.
constexpr StatusRefusal status_refusals[] = {
    {BufferStatus::input, "hBuffer is in input queue"},
    {BufferStatus::filling, "hBuffer is being filled"},
    {BufferStatus::output, "hBuffer is in output queue"},
};

// Only a buffer in no queue may be queued or revoked.
Error buffer_status_check(const Buffer& buffer)
{
    // Read once, so the whole check judges a single value even if a filler changes the status
    // meanwhile.
    const BufferStatus status = buffer.status();
    if (status == BufferStatus::announced)
        return {};
    for (const StatusRefusal& refusal : status_refusals) {
        if (refusal.status == status)
            return Error(GC_ERR_BUSY, refusal.message);
    }
    return Error(GC_ERR_ERROR, "hBuffer has an invalid status");
}

} // namespace

// The base receives a copy of id because the parameter is moved into id_ only afterwards. The
// event factory holds its own shared pointer to the output queue, so it does not depend on the
// stream for it; output_queue_ must therefore be initialised before new_buffer_event_.
DataStreamImpl::DataStreamImpl(IDevice& device, std::string id)
    : VirtualPortImpl(id, stream_port_info(device), module_reference_xml(genicam_gen::reference_module::data_stream),
                      data_stream_register_start),
      Util::TrackedObject("DataStreamImpl"),
      device_(device),
      id_(std::move(id)),
      output_queue_(std::make_shared<OutputQueue>()),
      new_buffer_event_(*this, EVENT_NEW_BUFFER,
                        [queue = output_queue_] { return std::make_shared<NewBufferEvent>(queue); })
{
}

DataStreamImpl::~DataStreamImpl()
{
    // The derived stream has stopped its filling; no hook may run from here on.
    close_buffers();
    // With several base classes the IHandleTarget part may lie at another address than this, so
    // the cast names the path to it explicitly.
    get_handle_map()->remove(static_cast<IHandleTarget*>(static_cast<IDataStream*>(this)));
}

Expected<std::shared_ptr<Buffer>> DataStreamImpl::make_buffer(void* memory, size_t size, void* private_ptr)
{
    // The qualification selects the namespace function. Without it the name would resolve to this
    // member and call itself without end.
    return Producer::make_buffer(memory, size, private_ptr);
}

Expected<BUFFER_HANDLE> DataStreamImpl::announce(void* memory, size_t size, void* private_ptr,
                                                 std::string_view trace_name)
{
    // Held exclusively from the duplicate test to the insertion, so two threads announcing the
    // same memory cannot both pass the test.
    std::unique_lock lock(announced_lock_);
    // Null means that the caller supplied no memory, so there is no address to compare and several
    // such buffers may be announced.
    if (memory != nullptr &&
        std::any_of(announced_.begin(), announced_.end(), [memory](const auto& b) { return b->memory() == memory; }))
        return Error(GC_ERR_RESOURCE_IN_USE, "pBuffer already announced");
    Expected<std::shared_ptr<Buffer>> made = make_buffer(memory, size, private_ptr);
    if (!made)
        return std::move(made).error();
    announced_.push_back(std::move(*made));
    // The shared pointer has been moved out of made, so the handle is read from the list entry.
    const BUFFER_HANDLE handle = announced_.back()->handle();
    if (const LoggerPtr logger = buffer_trace(spdlog::level::trace))
        logger->trace("{}: ptr={}.", trace_name, handle);
    return handle;
}

Error DataStreamImpl::AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    if (pBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "pBuffer == nullptr");
    if (phBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phBuffer == nullptr");
    Expected<BUFFER_HANDLE> handle = announce(pBuffer, iSize, pPrivate, "AnnounceBuffer");
    if (!handle)
        return std::move(handle).error();
    *phBuffer = *handle;
    return {};
}

// Passes null as the memory, which makes announce() skip its duplicate test and leaves the memory
// to make_buffer(). As in AnnounceBuffer(), the output handle is written only on success.
Error DataStreamImpl::AllocAndAnnouceBuffer(size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    if (phBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phBuffer == nullptr");
    Expected<BUFFER_HANDLE> handle = announce(nullptr, iSize, pPrivate, "AllocAndAnnouceBuffer");
    if (!handle)
        return std::move(handle).error();
    *phBuffer = *handle;
    return {};
}

// The index is a position in the announced list, not a lasting number. With three buffers,
// revoking the one at index 0 moves the former index 1 to 0, and index 2 is then refused.
Error DataStreamImpl::GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    if (phBuffer == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phBuffer == nullptr");
    std::shared_lock lock(announced_lock_);
    if (iIndex >= announced_.size())
        return Error(GC_ERR_INVALID_INDEX, "Unexpected iIndex");
    *phBuffer = announced_[iIndex]->handle();
    return {};
}

Error DataStreamImpl::QueueBuffer(BUFFER_HANDLE hBuffer)
{
    {
        // The look-up runs under the stream mutex, so a concurrent revoke cannot free the buffer
        // before it is queued.
        std::lock_guard lock(stream_mutex_);
        const std::shared_ptr<Buffer> buffer = find_announced_buffer(hBuffer);
        if (buffer == nullptr)
            return Error(GC_ERR_INVALID_HANDLE, "Unknown hBuffer");
        // The check reports a queued or filling buffer as GC_ERR_BUSY. Here the code becomes
        // GC_ERR_RESOURCE_IN_USE and the message is kept, while RevokeBuffer() returns the check's
        // error unchanged.
        if (Error refused = buffer_status_check(*buffer); refused.failed())
            return Error(GC_ERR_RESOURCE_IN_USE, refused.message());
        if (const LoggerPtr logger = buffer_trace(spdlog::level::trace))
            logger->trace("QueueBuffer: ptr={}.", hBuffer);
        queue_buffer_to_input(*buffer);
    }
    // Called after the mutex is released, so the hook may take a buffer at once through
    // queue_buffer_from_input_to_filling_locked(), which locks the same mutex.
    on_buffer_queued();
    return {};
}

Error DataStreamImpl::RevokeBuffer(BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate)
{
    // Declared outside the locked block, so the buffer can still be read below and its last
    // reference is dropped after both locks are released.
    std::shared_ptr<Buffer> revoked;
    {
        BothLocks locks(stream_mutex_, announced_lock_);
        const auto found = std::find_if(announced_.begin(), announced_.end(),
                                        [hBuffer](const auto& b) { return b->handle() == hBuffer; });
        if (found == announced_.end())
            return Error(GC_ERR_INVALID_HANDLE, "hBuffer was not announced");
        if (Error refused = buffer_status_check(**found); refused.failed())
            return refused;
        // The reference is moved out before the erase, which would otherwise drop the list's
        // ownership before memory and private pointer are read.
        revoked = std::move(*found);
        announced_.erase(found);
        if (const LoggerPtr logger = buffer_trace(spdlog::level::trace))
            logger->trace("RevokeBuffer: ptr={}.", hBuffer);
    }
    // Only memory that the user supplied is handed back. For other buffers the caller gets null,
    // as there is nothing for it to free.
    if (ppBuffer != nullptr)
        *ppBuffer = revoked->user_memory() ? revoked->memory() : nullptr;
    if (ppPrivate != nullptr)
        *ppPrivate = revoked->private_ptr();
    return {};
}

Error DataStreamImpl::FlushQueue(ACQ_QUEUE_TYPE iOperation)
{
    if (const LoggerPtr logger = buffer_trace(spdlog::level::info))
        logger->info("FlushQueue: {}", iOperation);
    switch (iOperation) {
    case ACQ_QUEUE_INPUT_TO_OUTPUT: {
        BothLocks locks(stream_mutex_, announced_lock_);
        // The local reference keeps the event object alive for all pushes of this loop.
        const std::shared_ptr<NewBufferEvent> event = new_buffer_event_.get();
        for (;;) {
            Buffer* newest = nullptr;
            {
                // A filler can take buffers without the stream mutex, so the empty test and the
                // removal share one lock. It is released before the push and taken anew for the
                // next buffer.
                std::lock_guard input(input_mutex_);
                if (input_queue_.empty())
                    break;
                // Taken from the back, as take_from_input() does. Buffers queued as A, B, C reach
                // the output queue as C, B, A.
                newest = input_queue_.back();
                input_queue_.pop_back();
            }
            output_queue_->push(*newest, event.get());
        }
        return {};
    }
    case ACQ_QUEUE_OUTPUT_DISCARD:
        output_queue_->discard();
        return {};
    case ACQ_QUEUE_ALL_TO_INPUT: {
        // Waits before taking the locks. A filler needs announced_lock_ to give its buffer back,
        // so waiting with that lock held exclusively would never end.
        wait_for_filling_idle();
        {
            BothLocks locks(stream_mutex_, announced_lock_);
            // Discarding sets the queued buffers back to announced, which is the status
            // queue_idle_buffers() looks for. The discards therefore have to come first.
            discard_input_queue();
            output_queue_->discard();
            // A buffer still being filled comes back through the filling services; queueing it
            // here as well could deliver it twice.
            queue_idle_buffers();
        }
        on_buffer_queued();
        return {};
    }
    // Both queues stay as they are. Only buffers whose status is announced are added, so one that
    // is queued or being filled is not queued twice.
    case ACQ_QUEUE_UNQUEUED_TO_INPUT: {
        {
            BothLocks locks(stream_mutex_, announced_lock_);
            queue_idle_buffers();
        }
        on_buffer_queued();
        return {};
    }
    case ACQ_QUEUE_ALL_DISCARD: {
        {
            BothLocks locks(stream_mutex_, announced_lock_);
            // Emptying the input queue before the wait leaves the filler nothing further to take
            // from it, so the wait covers just the buffers already being filled.
            discard_input_queue();
        }
        wait_for_filling_idle();
        BothLocks locks(stream_mutex_, announced_lock_);
        discard_input_queue(); // buffers the filler gave back meanwhile
        output_queue_->discard();
        return {};
    }
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

Error DataStreamImpl::StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    if (iStartFlags != ACQ_START_FLAGS_DEFAULT)
        return Error(GC_ERR_NOT_IMPLEMENTED, "Unexpected iStartFlags ({})", iStartFlags);
    if (iNumToAcquire == 0)
        return Error(GC_ERR_INVALID_PARAMETER, "iNumToAcquire == 0");
    const auto already_started = [] { return Error(GC_ERR_RESOURCE_IN_USE, "Acquisition already started"); };
    // An early refusal without locks. The same test under the locks is the one that decides.
    if (started_)
        return already_started();

    bool resumed = false;
    Error result;
    {
        BothLocks locks(stream_mutex_, announced_lock_);
        // Two starts may both have passed the test above.
        if (started_)
            return already_started();
        if (const LoggerPtr logger = buffer_trace(spdlog::level::trace))
            logger->trace("StartAcquisition");
        const size_t announced = announced_.size();
        // With a minimum of 4, three announced buffers are refused unless the minimum is relaxed.
        // Relaxed, two or three pass with a warning, and one is still refused.
        if (announced < buf_announce_min_) {
            if (!relaxed_announce_minimum() || announced < 2)
                return Error(GC_ERR_INVALID_BUFFER, "Number of announced buffers < BUF_ANNOUNCE_MIN ({})",
                             buf_announce_min_);
            if (const LoggerPtr logger = logger_for_level(spdlog::level::warn))
                logger->warn("Number of announced buffers ({}) < min_announced_buffers_required ({}). This would be "
                             "an error, but we skip this to workaround bad consumers.",
                             announced, buf_announce_min_);
        }
        // The counters and the target are set before the hook starts the filling, so the first
        // delivered frame already counts from zero against the new target.
        lost_ = 0;
        delivered_ = 0;
        num_to_acquire_ = iNumToAcquire;
        // Clears the flag and remembers whether it was set. While it is set, take_from_input()
        // hands out nothing, so the filler has to be told once it is gone.
        resumed = ended_by_count_.exchange(false);
        // The hook runs with both locks held, so it must not wait for a delivery, which needs
        // announced_lock_. A failure leaves started_ unset.
        result = on_start_acquisition();
        if (result.ok())
            started_ = true;
    }
    // Buffers held back since the previous acquisition reached its count go to the filler again.
    if (resumed)
        on_buffer_queued();
    return result;
}

Error DataStreamImpl::StopAcquisition(ACQ_STOP_FLAGS iStopFlags)
{
    if (iStopFlags != ACQ_STOP_FLAGS_DEFAULT && iStopFlags != ACQ_STOP_FLAGS_KILL)
        return Error(GC_ERR_NOT_IMPLEMENTED, "Unexpected iStopFlags ({})", iStopFlags);
    const auto not_running = [] { return Error(GC_ERR_RESOURCE_IN_USE, "Acquisition not running"); };
    // An acquisition that ended by reaching its count still takes its stop.
    const auto stoppable = [this] { return started_ || ended_by_count_; };
    if (!stoppable())
        return not_running();
    bool resumed = false;
    {
        // The announced lock keeps a delivery from ending the acquisition by count meanwhile.
        BothLocks locks(stream_mutex_, announced_lock_);
        // Two stops may both have passed the test above.
        if (!stoppable())
            return not_running();
        if (const LoggerPtr logger = buffer_trace(spdlog::level::info))
            logger->info("> StopAcquisition");
        // With the target at 0, a delivery that comes in later can no longer end an acquisition by
        // count.
        num_to_acquire_ = 0;
        started_ = false;
        resumed = ended_by_count_.exchange(false);
    }
    // Called without the locks, since a filler that is finishing needs announced_lock_ to return
    // its buffer. The state above is already cleared by then.
    on_stop_acquisition(iStopFlags == ACQ_STOP_FLAGS_KILL);
    if (resumed)
        on_buffer_queued();
    if (const LoggerPtr logger = buffer_trace(spdlog::level::info))
        logger->info("< StopAcquisition");
    dump_announced_buffer_status("After StopAcquisition");
    return {};
}

Error DataStreamImpl::GetInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case STREAM_INFO_ID: return write_info_string(piType, pBuffer, piSize, id_);
    case STREAM_INFO_NUM_DELIVERED: return write_info_uint64(piType, pBuffer, piSize, delivered_);
    case STREAM_INFO_NUM_UNDERRUN: return write_info_uint64(piType, pBuffer, piSize, lost_);
    case STREAM_INFO_NUM_ANNOUNCED: return write_info_sizet(piType, pBuffer, piSize, announced_count());
    case STREAM_INFO_NUM_QUEUED: return write_info_sizet(piType, pBuffer, piSize, input_count());
    case STREAM_INFO_NUM_AWAIT_DELIVERY: return write_info_sizet(piType, pBuffer, piSize, output_queue_->size());
    case STREAM_INFO_NUM_STARTED: return write_info_sizet(piType, pBuffer, piSize, started_count_);
    case STREAM_INFO_PAYLOAD_SIZE: {
        Expected<size_t> size = payload_size();
        if (!size)
            return std::move(size).error();
        return write_info_sizet(piType, pBuffer, piSize, *size);
    }
    // Derived from the target, not from started_. A stop and the delivery of the last requested
    // frame both set the target to 0, so the answer turns false at either.
    case STREAM_INFO_IS_GRABBING: return write_info_bool8(piType, pBuffer, piSize, num_to_acquire_ != 0);
    case STREAM_INFO_DEFINES_PAYLOADSIZE: return write_info_bool8(piType, pBuffer, piSize, false);
    case STREAM_INFO_TLTYPE: return write_info_string(piType, pBuffer, piSize, transport_layer_type());
    case STREAM_INFO_BUF_ANNOUNCE_MIN: return write_info_sizet(piType, pBuffer, piSize, buf_announce_min_);
    case STREAM_INFO_BUF_ALIGNMENT: return write_info_sizet(piType, pBuffer, piSize, buffer_alignment);
    case STREAM_INFO_HCY_NUM_TRANSMISSION_DROP:
        return write_info_uint64(piType, pBuffer, piSize, num_transmission_drop());
    case STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY: return write_queue_counts(piType, pBuffer, piSize);
    case STREAM_INFO_HCY_NUM_TRANSFORM_QUEUE_OVERRUN:
        return write_info_uint64(piType, pBuffer, piSize, num_transform_queue_overrun());
    default: return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

Error DataStreamImpl::write_queue_counts(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // Three values of type size_t, so 24 bytes where size_t has 8.
    constexpr size_t answer_size = 3 * sizeof(size_t);
    if (piSize == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piSize == nullptr");
    if (piType == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piType == nullptr");
    // A null buffer asks only for type and size. That answer is constant, so it is given before
    // any lock is taken.
    if (pBuffer == nullptr) {
        *piType = INFO_DATATYPE_HCY_SIZET3;
        *piSize = answer_size;
        return {};
    }
    if (*piSize < answer_size)
        return Error(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small");
    // Keeps queueing, revoking and the locked flushes out while the three counts are read. A
    // filler may still move buffers, as it does not need this mutex for every step.
    std::lock_guard lock(stream_mutex_);
    dump_announced_buffer_status("HCY_NUM_ANNOUNCED.. query");
    // Buffers being filled count as queued: with 2 at the filler and 3 in the input queue the
    // second value is 5.
    const size_t counts[3] = {announced_count(), static_cast<size_t>(pending_ + input_count()), output_queue_->size()};
    return write_info_sizet3(piType, pBuffer, piSize, counts);
}

Error DataStreamImpl::GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                    void* pBuffer, size_t* piSize)
{
    // The shared reference keeps the buffer alive to the end of the query even if another thread
    // revokes it meanwhile.
    const std::shared_ptr<Buffer> buffer = find_announced_buffer(hBuffer);
    if (buffer == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "Unknown hBuffer");
    // Answered here because the type comes from the system above the device, not from the buffer.
    if (iInfoCmd == BUFFER_INFO_TLTYPE)
        return write_info_string(piType, pBuffer, piSize, transport_layer_type());
    return buffer->GetBufferInfo(iInfoCmd, piType, pBuffer, piSize);
}

Error DataStreamImpl::GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                           size_t iNumInfos)
{
    if (pInfoStacked == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "pInfoStacked == nullptr");
    if (iNumInfos == 0)
        return Error(GC_ERR_INVALID_PARAMETER, "iNumInfos == 0");
    // An unknown handle fails the whole call before any record is touched. Later errors go into
    // the iResult of their record, and the call itself succeeds.
    if (find_announced_buffer(hBuffer) == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "Unknown hBuffer");
    for (DS_BUFFER_INFO_STACKED& info : std::span(pInfoStacked, iNumInfos)) {
        // The records are packed: work on aligned copies of the fields.
        INFO_DATATYPE type = info.iType;
        size_t size = info.iSize;
        // Looks the handle up again for each record, so a revoke in the middle shows as
        // GC_ERR_INVALID_HANDLE in the records that follow.
        const GC_ERROR result = GetBufferInfo(hBuffer, info.iInfoCmd, &type, info.pBuffer, &size).code();
        info.iType = type;
        info.iSize = size;
        info.iResult = result;
    }
    return {};
}

Error DataStreamImpl::GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    if (piNumChunks == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumChunks == nullptr");
    const std::shared_ptr<Buffer> buffer = find_announced_buffer(hBuffer);
    if (buffer == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "Unknown hBuffer");
    return buffer->chunk_layout(pChunkData, piNumChunks);
}

Error DataStreamImpl::GetParentDev(DEV_HANDLE* phDevice)
{
    // The handle is the address of the device's IHandleTarget part. Converting &device_ straight
    // to a void pointer could give a different address.
    if (phDevice == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phDevice == nullptr");
    *phDevice = static_cast<IHandleTarget*>(&device_);
    return {};
}

void DataStreamImpl::Close()
{
    // The stop comes before the buffers are released, so the stop hook still finds the announced
    // list intact.
    if (started_)
        StopAcquisition(ACQ_STOP_FLAGS_KILL);
    close_buffers();
    // A stream may outlive its close inside its device: its event handle ends with the close, not with it.
    std::unique_lock guard(new_buffer_event_.lock());
    new_buffer_event_.close_event();
}

void DataStreamImpl::close_buffers()
{
    // Takes over the list so that the buffers are freed after both locks are released. The input
    // queue is emptied before the swap because it holds plain pointers to them.
    std::vector<std::shared_ptr<Buffer>> released;
    {
        BothLocks locks(stream_mutex_, announced_lock_);
        discard_input_queue();
        output_queue_->discard();
        released.swap(announced_);
    }
    // A buffer that a filler still holds lives on until the filler gives it back.
}

std::shared_ptr<Buffer> DataStreamImpl::take_from_input(bool count_lost)
{
    std::shared_ptr<Buffer> buffer;
    {
        std::lock_guard lock(input_mutex_);
        // Nothing is filled beyond the count of the acquisition that ended by it.
        if (ended_by_count_)
            return nullptr;
        // An empty queue counts as a lost frame only if the caller asks for it. The test for an
        // ended acquisition comes first, so frames arriving after the last requested one are not
        // counted.
        if (input_queue_.empty()) {
            if (count_lost)
                ++lost_;
            return nullptr;
        }
        // Turns the queue's plain pointer into shared ownership, so the filler can keep the buffer
        // even if the stream closes before it is given back.
        buffer = input_queue_.back()->shared_from_this();
        input_queue_.pop_back();
        ++started_count_;
        ++pending_;
        // Set under the same lock as the removal. From here QueueBuffer() and RevokeBuffer()
        // refuse the buffer, which is why it can be reset after the lock is released.
        buffer->set_status(BufferStatus::filling);
    }
    buffer->reset();
    return buffer;
}

// Takes no stream mutex, so it suits a caller that already holds it.
std::shared_ptr<Buffer> DataStreamImpl::queue_buffer_from_input_to_filling(bool count_lost)
{
    return take_from_input(count_lost);
}

// The suffix means that the stream mutex is taken here, not that the caller holds it. The call
// waits for a running queue, flush or start operation.
std::shared_ptr<Buffer> DataStreamImpl::queue_buffer_from_input_to_filling_locked(bool count_lost)
{
    std::lock_guard lock(stream_mutex_);
    return take_from_input(count_lost);
}

void DataStreamImpl::queue_buffer_from_filling_to_output(const std::shared_ptr<Buffer>& buffer)
{
    // Held across the push, so that no close or revoke can release the buffer in between.
    std::shared_lock announced(announced_lock_);
    // Balances the increment in take_from_input() and comes before every return, so each buffer
    // given back lowers the count exactly once.
    --pending_;
    // RevokeBuffer() refuses a buffer that is being filled, so one missing from the list was
    // released by close_buffers(). It goes to no queue and is freed with its last reference.
    if (!is_announced(buffer.get())) {
        buffer->set_status(BufferStatus::announced);
        return;
    }
    // Taken before the count was reached: it waits in the input queue for the next start or stop.
    if (ended_by_count_) {
        queue_buffer_to_input(*buffer);
        return;
    }
    // The acquisition ends before the last buffer is visible, so its receiver sees it ended.
    const uint64_t delivered = ++delivered_;
    uint64_t target = num_to_acquire_;
    // With a target of 3, the third delivery makes delivered 3 and swaps the target from 3 to 0.
    // Deliveries share the announced lock and may run side by side; the exchange lets just one of
    // them end the acquisition.
    if (target != 0 && delivered == target && num_to_acquire_.compare_exchange_strong(target, 0)) {
        // Set before started_ is cleared, so the unlocked first test in StopAcquisition() does not
        // find both flags false in between.
        ended_by_count_ = true;
        started_ = false;
    }
    const std::shared_ptr<NewBufferEvent> event = new_buffer_event_.get();
    output_queue_->push(*buffer, event.get());
}

// Gives a buffer back without delivering it: neither delivered_ nor lost_ changes, and the buffer
// can be filled again.
void DataStreamImpl::queue_buffer_from_filling_to_input(const std::shared_ptr<Buffer>& buffer)
{
    std::shared_lock announced(announced_lock_);
    --pending_;
    if (!is_announced(buffer.get())) {
        buffer->set_status(BufferStatus::announced);
        return;
    }
    queue_buffer_to_input(*buffer);
}

void DataStreamImpl::queue_buffer_to_input(Buffer& buffer)
{
    // Status, reset and insertion happen under one lock. Otherwise a filler could take the buffer
    // and have its filling status overwritten.
    std::lock_guard lock(input_mutex_);
    buffer.set_status(BufferStatus::input);
    buffer.reset();
    input_queue_.push_back(&buffer);
}

// Walks the announced list without locking it, so the caller must hold announced_lock_.
void DataStreamImpl::queue_idle_buffers()
{
    for (const std::shared_ptr<Buffer>& buffer : announced_) {
        if (buffer->status() == BufferStatus::announced)
            queue_buffer_to_input(*buffer);
    }
}

void DataStreamImpl::discard_input_queue()
{
    std::lock_guard lock(input_mutex_);
    // The status is set back as well as the queue cleared; a buffer left at input could be neither
    // queued nor revoked again.
    for (Buffer* buffer : input_queue_)
        buffer->set_status(BufferStatus::announced);
    input_queue_.clear();
}

std::shared_ptr<Buffer> DataStreamImpl::find_announced_buffer(BUFFER_HANDLE handle) const
{
    // Takes the lock itself, so it must not be called with announced_lock_ held. Code that holds
    // it searches the list directly, as RevokeBuffer() does.
    std::shared_lock lock(announced_lock_);
    const auto found =
        std::find_if(announced_.begin(), announced_.end(), [handle](const auto& b) { return b->handle() == handle; });
    return found == announced_.end() ? nullptr : *found;
}

// Takes no lock; the caller holds announced_lock_, so the answer stays true until that caller
// releases it.
bool DataStreamImpl::is_announced(const Buffer* buffer) const noexcept
{
    return std::any_of(announced_.begin(), announced_.end(), [buffer](const auto& b) { return b.get() == buffer; });
}

size_t DataStreamImpl::announced_count() const
{
    std::shared_lock lock(announced_lock_);
    return announced_.size();
}

size_t DataStreamImpl::input_count() const
{
    std::lock_guard lock(input_mutex_);
    return input_queue_.size();
}

std::string DataStreamImpl::transport_layer_type() const
{
    return std::string(device_.GetParent().GetParent().GetIdentity().tl_type);
}

void DataStreamImpl::dump_announced_buffer_status(std::string_view text) const
{
    const LoggerPtr logger = buffer_trace(spdlog::level::trace);
    if (!logger)
        return;
    // Locks announced_lock_ and, through input_count(), input_mutex_, so a caller may hold the
    // stream mutex but neither of these. The list size is read directly because announced_count()
    // would lock again in the same thread.
    std::shared_lock lock(announced_lock_);
    logger->trace("{}: Dump announced={} of these input={} pending={} output={}", text, announced_.size(),
                  input_count(), pending_.load(), output_queue_->size());
    for (size_t index = 0; index < announced_.size(); ++index)
        logger->trace("  [{:3}] ptr={} status={}", index, static_cast<const void*>(announced_[index].get()),
                      static_cast<int32_t>(announced_[index]->status()));
    logger->trace("{}: Dump announced done.", text);
}

} // namespace GenTL::Producer
