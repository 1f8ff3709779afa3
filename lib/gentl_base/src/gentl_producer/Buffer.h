#pragma once
#include "gentl_producer/ObjectTracker.h"
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace GenTL::Producer {

// Alignment of the memory a buffer allocates itself (STREAM_INFO_BUF_ALIGNMENT).
inline constexpr size_t buffer_alignment = 16;

// Where a buffer is: mirrors the queue that holds it. Written under the mutex of that queue.
enum class BufferStatus : int32_t {
    announced = 0, // in no queue, also after delivery to the consumer
    input = 1,
    filling = 2,
    output = 3,
};

// What the filler wrote into the buffer.
struct stream_image_format {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x_padding = 0;
    uint32_t pixel_format = 0; // PFNC code
    uint32_t pixel_format_namespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    uint32_t reserved = 0;
    uint64_t image_size = 0; // bytes
};

// The description of the last fill, written by the filler in one piece.
struct buffer_fill {
    stream_image_format image_format;
    uint64_t frame_id = 0;
    uint64_t timestamp = 0; // nanoseconds
    uint64_t chunk_layout_id = 0;
    size_t filled_size = 0; // chunk trailers included
    bool contains_chunk_data = false;
    uint8_t new_data = 0; // 0 none, 1 incomplete, 2 complete
};

// One announced buffer: consumer memory or its own, and the description of the last fill. Its
// address is the GenTL buffer handle. The fill description is written by the thread that fills
// the buffer while its status is `filling`; info queries may read it at any time, so it has a
// small lock of its own.
class Buffer : public Util::TrackedObject, public std::enable_shared_from_this<Buffer> {
public:
    Buffer(void* memory, size_t size, void* private_ptr, std::unique_ptr<std::byte[]> owned_memory);
    ~Buffer() override;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    BUFFER_HANDLE handle() noexcept { return this; }
    void* memory() const noexcept { return memory_; }
    size_t size() const noexcept { return size_; }
    void* private_ptr() const noexcept { return private_ptr_; }
    bool user_memory() const noexcept { return user_memory_; }

    BufferStatus status() const noexcept { return status_.load(); }
    // Callers hold the mutex of the queue the buffer enters or leaves.
    void set_status(BufferStatus status) noexcept;

    // The chunk records of the last fill; -1008 for a buffer without chunk trailers.
    virtual Error chunk_layout(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
    // Forgets the previous fill before the buffer is queued or taken for filling; the image
    // format stays.
    virtual void reset();

    void record_fill(const buffer_fill& fill);
    buffer_fill fill() const;

    // Every BUFFER_INFO_CMD except BUFFER_INFO_TLTYPE, which the stream answers.
    Error GetBufferInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const;

    void trace_log_status() const;

private:
    std::atomic<BufferStatus> status_{BufferStatus::announced};
    void* const memory_;
    const size_t size_;
    void* const private_ptr_;
    const std::unique_ptr<std::byte[]> owned_memory_;
    const bool user_memory_;
    mutable std::mutex fill_mutex_; // a leaf
    buffer_fill fill_;
};

// A buffer whose payload may end with chunk trailers: each chunk's data followed by its 32-bit
// ID and 32-bit length, read from the end of the filled part in the byte order fixed here.
class Buffer_with_trailing_chunk_data : public Buffer {
public:
    Buffer_with_trailing_chunk_data(bool big_endian, void* memory, size_t size, void* private_ptr,
                                    std::unique_ptr<std::byte[]> owned_memory);

    Error chunk_layout(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks) override;
    void reset() override;

private:
    static constexpr int32_t parse_ok = 0;
    static constexpr int32_t parse_failed = 3;
    static constexpr int32_t parse_pending = 5;

    std::mutex parse_mutex_;
    std::vector<SINGLE_CHUNK_DATA> chunks_;
    int32_t parse_state_ = parse_failed;
    const bool big_endian_;
};

// Trailer parse over `length` bytes from `data`; 0 on success, else the failure code that
// `chunk_parse_error` turns into an error.
int32_t parse_trailing_chunks(const std::byte* data, size_t length, bool big_endian,
                              std::vector<SINGLE_CHUNK_DATA>& chunks);
Error chunk_parse_error(int32_t result);

// Without memory the buffer allocates `size` bytes itself, 16-byte aligned and not cleared.
Expected<std::shared_ptr<Buffer>> make_buffer(void* memory, size_t size, void* private_ptr);
Expected<std::shared_ptr<Buffer>> make_buffer_with_trailing_chunk_data(bool big_endian, void* memory, size_t size,
                                                                       void* private_ptr);

} // namespace GenTL::Producer
