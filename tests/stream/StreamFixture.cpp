/*
 * Supplies the system, interface, device and data stream that the stream tests run on, with frames
 * made up in memory. A test moves buffers by hand, one at a time, or starts a filler thread that
 * works through the input queue. A frame is handled under frame_mutex_ from leaving the input
 * queue until it is handed on, so taking that mutex waits for the frame in progress. The filler's
 * stop and wake flags have their own work_mutex_, and stopping the filler joins its thread.
 */
#include "StreamFixture.h"

#include "gentl_producer/HandleMap.h"

#include <chrono>
#include <cstring>

namespace StreamTest {

using testing::Return;
using testing::ReturnRef;

FixtureSystem::FixtureSystem()
{
    ON_CALL(*this, GetIdentity).WillByDefault(Return(SystemIdentity{"Custom", "1.0", "Vendor", "Model", "Display"}));
}

FixtureInterface::FixtureInterface(ISystem& system)
{
    ON_CALL(*this, GetParent).WillByDefault(ReturnRef(system));
}

FixtureDevice::FixtureDevice(IInterface& iface)
{
    ON_CALL(*this, GetParent).WillByDefault(ReturnRef(iface));
}

DS_HANDLE FixtureDevice::open_stream(bool big_endian_chunks)
{
    auto made = std::make_shared<FixtureStream>(*this, big_endian_chunks);
    {
        std::lock_guard lock(mutex_);
        stream_ = made;
    }
    return get_handle_map()->add<IDataStream>("Stream0", made);
}

std::shared_ptr<FixtureStream> FixtureDevice::stream() const
{
    std::lock_guard lock(mutex_);
    return stream_;
}

Error FixtureDevice::OnDataStreamClosed(IDataStream& stream)
{
    // The handle goes first, so that it can no longer be looked up while the stream is closing.
    get_handle_map()->remove(static_cast<IHandleTarget*>(&stream));
    stream.Close();
    // Declared before the lock and therefore destroyed after it is released. If this is the last
    // reference, the stream's destructor, which may join the filler, does not run under mutex_.
    std::shared_ptr<FixtureStream> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(stream_);
    return {};
}

FixtureStream::FixtureStream(IDevice& device, bool big_endian_chunks)
    : DataStreamImpl(device, "Stream0"), big_endian_chunks_(big_endian_chunks)
{
    set_fill([this](Buffer& buffer) {
        buffer_fill fill = buffer.fill();
        fill.frame_id = ++frame_id_;
        // At most eight bytes of the frame id are written; a 4-byte buffer gets the first four and
        // reports 4 as filled.
        fill.filled_size = std::min<size_t>(buffer.size(), 8);
        fill.new_data = 2;
        std::memcpy(buffer.memory(), &fill.frame_id, fill.filled_size);
        buffer.record_fill(fill);
    });
}

// The thread uses the stream's members and must have ended before they are destroyed; destroying a
// std::thread that is still joinable would also end the program.
FixtureStream::~FixtureStream() { stop_filler(); }

void FixtureStream::Close()
{
    // With the flag off, the base closes while the filler is still running, and the thread is
    // joined by the destructor at the latest.
    if (stop_filler_on_close_)
        stop_filler();
    DataStreamImpl::Close();
}

bool FixtureStream::fill_one()
{
    std::lock_guard frame(frame_mutex_);
    const std::shared_ptr<Buffer> buffer = queue_buffer_from_input_to_filling_locked(true);
    if (buffer == nullptr)
        return false;
    fill_(*buffer);
    // Counts the buffers that left the filling state while their frame was being written.
    if (buffer->status() != BufferStatus::filling)
        ++misplaced_;
    queue_buffer_from_filling_to_output(buffer);
    return true;
}

// Takes a buffer out for filling and returns it to the input queue without a frame. The result is
// false when there was none to take.
bool FixtureStream::give_back_one()
{
    std::lock_guard frame(frame_mutex_);
    const std::shared_ptr<Buffer> buffer = queue_buffer_from_input_to_filling(false);
    if (buffer == nullptr)
        return false;
    queue_buffer_from_filling_to_input(buffer);
    return true;
}

void FixtureStream::start_filler()
{
    std::lock_guard lock(work_mutex_);
    stopping_ = false;
    filler_ = std::thread([this] { filler_loop(); });
}

void FixtureStream::stop_filler()
{
    // The thread is moved out under the lock but joined without it, because the loop needs the
    // same mutex to see stopping_ and joining under it would deadlock. A second call finds no
    // thread and returns.
    std::thread filler;
    {
        std::lock_guard lock(work_mutex_);
        stopping_ = true;
        filler.swap(filler_);
    }
    work_.notify_all();
    if (filler.joinable())
        filler.join();
}

void FixtureStream::filler_loop()
{
    for (;;) {
        while (fill_one()) {
        }
        std::unique_lock lock(work_mutex_);
        // The short limit covers buffers that reach the input queue without a queue call.
        work_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopping_ || queued_; });
        if (stopping_)
            return;
        // Cleared under the lock before the queue is drained again, so a buffer queued during the
        // draining sets it anew and the next wait ends at once.
        queued_ = false;
    }
}

void FixtureStream::on_buffer_queued()
{
    {
        std::lock_guard lock(work_mutex_);
        queued_ = true;
    }
    work_.notify_all();
}

Error FixtureStream::on_start_acquisition()
{
    ++start_calls;
    return {};
}

void FixtureStream::on_stop_acquisition(bool)
{
    ++stop_calls;
    std::lock_guard frame(frame_mutex_); // waits for the frame in progress
}

// Returns once the frame in progress is finished; it does not keep the next one from starting.
void FixtureStream::wait_for_filling_idle() { std::lock_guard frame(frame_mutex_); }

Expected<std::shared_ptr<Buffer>> FixtureStream::make_buffer(void* memory, size_t size, void* private_ptr)
{
    return make_buffer_with_trailing_chunk_data(big_endian_chunks_, memory, size, private_ptr);
}

// Lays out two chunks, each followed by its trailer of id and length: 16 data bytes, trailer, 8
// bytes of frame id, trailer. That makes 16 + 8 + 8 + 8 = 40 bytes, which the buffer must be able
// to hold. The byte order applies to the trailers alone; the frame id stays in host order.
void write_example_chunks(Buffer& buffer, bool big_endian)
{
    const auto word = [big_endian](uint32_t value) { return big_endian ? __builtin_bswap32(value) : value; };
    const uint32_t trailers[2][2] = {{word(0x12340001), word(16)}, {word(0x12340003), word(8)}};
    const uint64_t frame_id = 7;
    auto* bytes = static_cast<std::byte*>(buffer.memory());
    std::memset(bytes, 0xAB, 16);
    std::memcpy(bytes + 16, trailers[0], 8);
    std::memcpy(bytes + 24, &frame_id, 8);
    std::memcpy(bytes + 32, trailers[1], 8);
    buffer_fill fill = buffer.fill();
    fill.filled_size = 40;
    fill.contains_chunk_data = true;
    fill.new_data = 2;
    fill.image_format.image_size = 16;
    buffer.record_fill(fill);
}

} // namespace StreamTest
