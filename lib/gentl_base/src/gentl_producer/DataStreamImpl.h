#pragma once
#include "gentl_producer/Buffer.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/NewBufferEvent.h"
#include "gentl_producer/ObjectTracker.h"
#include "gentl_producer/OutputQueue.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace GenTL::Producer {

// The generic data stream: owns the announced buffers, keeps the input queue (served newest
// first) and the output queue (delivered oldest first), counts and starts. A derived stream
// produces the images: it implements the hooks and moves buffers with the filling services.
//
// Locks, outermost first: the derived stream's frame mutex, the stream mutex, the announced lock,
// the input-queue mutex, the output-queue mutex. The stream mutex and the announced lock are
// taken together when an operation needs both.
//
// A derived stream stops its own filling in its Close and in its destructor before this part
// closes; the destructor of this part calls no hook.
// The stream is its own port, with the features of DataStreamFeatures.cpp.
class DataStreamImpl : public IDataStream, public VirtualPortImpl, public EventSourceImpl, public Util::TrackedObject {
public:
    static constexpr size_t default_buf_announce_min = 5;

    DataStreamImpl(IDevice& device, std::string id);
    ~DataStreamImpl() override;
    DataStreamImpl(const DataStreamImpl&) = delete;
    DataStreamImpl& operator=(const DataStreamImpl&) = delete;

    Error AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer) override;
    Error AllocAndAnnouceBuffer(size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer) override;
    Error FlushQueue(ACQ_QUEUE_TYPE iOperation) override;
    Error StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire) override;
    Error StopAcquisition(ACQ_STOP_FLAGS iStopFlags) override;
    Error GetInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
    Error GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer) override;
    Error RevokeBuffer(BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate) override;
    Error QueueBuffer(BUFFER_HANDLE hBuffer) override;
    Error GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                        size_t* piSize) override;
    Error GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks) override;
    Error GetParentDev(DEV_HANDLE* phDevice) override;
    Error GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                               size_t iNumInfos) override;
    std::string GetID() override { return id_; }
    // Stops a running acquisition, empties the queues and releases the buffers. Buffers being
    // filled are not freed before their filler gives them back.
    void Close() override;
    IDevice& GetParent() override { return device_; }

    // Filling services for the derived stream, called with no queue mutex held.
    bool is_acquisition_started() const noexcept { return started_.load(); }
    // The newest queued buffer, now being filled; the filler holds it until it hands it on
    // through one of the two services below. Empty when nothing is queued.
    std::shared_ptr<Buffer> queue_buffer_from_input_to_filling(bool count_lost);
    // The same under the stream mutex.
    std::shared_ptr<Buffer> queue_buffer_from_input_to_filling_locked(bool count_lost);
    // Delivers a filled buffer. A buffer that was revoked or closed away meanwhile is dropped.
    void queue_buffer_from_filling_to_output(const std::shared_ptr<Buffer>& buffer);
    // Gives a taken buffer back unfilled.
    void queue_buffer_from_filling_to_input(const std::shared_ptr<Buffer>& buffer);

protected:
    // An error when the stream's current format cannot make a frame.
    virtual Expected<size_t> payload_size() = 0;
    virtual uint64_t num_transmission_drop() { return 0; }
    virtual uint64_t num_transform_queue_overrun() { return 0; }
    // Called under the stream's locks before the stream counts as started.
    virtual Error on_start_acquisition() = 0;
    // Called with no stream lock held; returns when no frame is in progress.
    virtual void on_stop_acquisition(bool kill) = 0;
    virtual void wait_for_filling_idle() = 0;
    virtual Expected<std::shared_ptr<Buffer>> make_buffer(void* memory, size_t size, void* private_ptr);
    // Called with no stream lock held, so that it may hand buffers to a filler and take them back.
    virtual void on_buffer_queued() {}

    size_t buf_announce_min() const noexcept { return buf_announce_min_; }

    Util::XmlIdentity xml_identity() override;
    void build_register_map(Util::GenApiInterfaceBuilder& builder) override;

private:
    using BothLocks = std::scoped_lock<std::mutex, std::shared_mutex>;

    // The port's identity: the stream's ID and the transport layer of the system that owns it.
    static PortInfo stream_port_info(IDevice& device);

    Expected<BUFFER_HANDLE> announce(void* memory, size_t size, void* private_ptr, std::string_view trace_name);
    std::shared_ptr<Buffer> find_announced_buffer(BUFFER_HANDLE handle) const;
    // Callers hold the announced lock.
    bool is_announced(const Buffer* buffer) const noexcept;
    std::shared_ptr<Buffer> take_from_input(bool count_lost);
    void queue_buffer_to_input(Buffer& buffer);
    // Every buffer in no queue, in announcement order; callers hold both locks.
    void queue_idle_buffers();
    void discard_input_queue();
    void close_buffers();
    std::string transport_layer_type() const;
    Error write_queue_counts(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    void dump_announced_buffer_status(std::string_view text) const;

    size_t announced_count() const;
    size_t input_count() const;

    IDevice& device_;
    const std::string id_;

    std::mutex stream_mutex_;
    mutable std::shared_mutex announced_lock_;
    std::vector<std::shared_ptr<Buffer>> announced_;

    mutable std::mutex input_mutex_;
    std::vector<Buffer*> input_queue_;

    std::atomic<bool> started_{false};
    std::atomic<uint64_t> delivered_{0};
    std::atomic<uint64_t> lost_{0};
    std::atomic<uint64_t> num_to_acquire_{0};
    std::atomic<uint64_t> pending_{0};
    std::atomic<uint64_t> started_count_{0};
    // The acquisition reached its iNumToAcquire: nothing more is taken or delivered until the next
    // start or stop. Set by the delivery (announced lock shared), cleared under both locks.
    std::atomic<bool> ended_by_count_{false};

    // Shared with the new-buffer event, which may outlive the stream.
    const std::shared_ptr<OutputQueue> output_queue_;
    event_ptr<NewBufferEvent> new_buffer_event_;
    const size_t buf_announce_min_ = default_buf_announce_min;
};

} // namespace GenTL::Producer
