/*
 * Keeps one stream buffer's memory, queue status and last fill description, answers info queries
 * from them, and parses trailing chunks on request. A factory adopts or allocates the memory;
 * after that, each use must run reset, then record_fill, then the queries. The status is atomic,
 * the fill is copied whole under its own mutex, and the chunk records have a second mutex that is
 * taken before the fill's. The first layout request after a fill runs the parse, and its result,
 * good or bad, stays until the next reset.
 */
#include "gentl_producer/Buffer.h"

#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/Logging.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GenTL::Producer {

// Owned memory comes from a plain array new, which promises only the default new alignment, so a
// platform with a smaller default has to fail at compile time.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= buffer_alignment, "the default allocator must align buffers");

// Initialisation follows the order of declaration in the class, and this list depends on it:
// memory_ reads the owned_memory parameter before the move, user_memory_ tests the member after
// it. Owned memory wins when both are given.
Buffer::Buffer(void* memory, size_t size, void* private_ptr, std::unique_ptr<std::byte[]> owned_memory)
    : Util::TrackedObject("Buffer"),
      memory_(owned_memory ? owned_memory.get() : memory),
      size_(size),
      private_ptr_(private_ptr),
      owned_memory_(std::move(owned_memory)),
      user_memory_(owned_memory_ == nullptr)
{
}

Buffer::~Buffer() = default;

void Buffer::set_status(BufferStatus status) noexcept
{
    status_.store(status);
    trace_log_status();
}

Error Buffer::chunk_layout(SINGLE_CHUNK_DATA*, size_t*)
{
    return Error(GC_ERR_NO_DATA, "The buffer does not contain chunk data");
}

// Carrying the image format over lets width, height and pixel format queries keep answering
// between fills, while frame ID, timestamp, filled size and the chunk flag start afresh.
void Buffer::reset()
{
    std::lock_guard lock(fill_mutex_);
    fill_ = buffer_fill{.image_format = fill_.image_format};
}

void Buffer::record_fill(const buffer_fill& fill)
{
    std::lock_guard lock(fill_mutex_);
    fill_ = fill;
}

buffer_fill Buffer::fill() const
{
    std::lock_guard lock(fill_mutex_);
    return fill_;
}

void Buffer::trace_log_status() const
{
    if (const LoggerPtr logger = logger_for_category(trace_category_buffers, spdlog::level::trace))
        logger->trace("  buf={} status={}", static_cast<const void*>(this), static_cast<int32_t>(status()));
}

Error Buffer::GetBufferInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    // Each is read once, so one answer rests on one copy; the two reads are separate, though, and
    // may belong to different moments.
    const BufferStatus current = status();
    const buffer_fill last = fill();
    const stream_image_format& image_format = last.image_format;
    switch (iInfoCmd) {
    case BUFFER_INFO_BASE: return write_info_ptr(piType, pBuffer, piSize, memory_);
    case BUFFER_INFO_SIZE: return write_info_sizet(piType, pBuffer, piSize, size_);
    case BUFFER_INFO_USER_PTR: return write_info_ptr(piType, pBuffer, piSize, private_ptr_);
    case BUFFER_INFO_TIMESTAMP: return write_info_uint64(piType, pBuffer, piSize, last.timestamp);
    case BUFFER_INFO_NEW_DATA: return write_info_bool8(piType, pBuffer, piSize, last.new_data == 1 || last.new_data == 2);
    // Input, filling and output all count as queued: a filled buffer waiting in output answers
    // true until its status returns to announced.
    case BUFFER_INFO_IS_QUEUED: return write_info_bool8(piType, pBuffer, piSize, current != BufferStatus::announced);
    case BUFFER_INFO_IS_ACQUIRING: return write_info_bool8(piType, pBuffer, piSize, current == BufferStatus::filling);
    case BUFFER_INFO_IS_INCOMPLETE: return write_info_bool8(piType, pBuffer, piSize, last.new_data == 1);
    case BUFFER_INFO_SIZE_FILLED: return write_info_sizet(piType, pBuffer, piSize, last.filled_size);
    case BUFFER_INFO_WIDTH: return write_info_sizet(piType, pBuffer, piSize, image_format.width);
    case BUFFER_INFO_HEIGHT: return write_info_sizet(piType, pBuffer, piSize, image_format.height);
    case BUFFER_INFO_XOFFSET: return write_info_sizet(piType, pBuffer, piSize, 0);
    case BUFFER_INFO_YOFFSET: return write_info_sizet(piType, pBuffer, piSize, 0);
    case BUFFER_INFO_XPADDING: return write_info_sizet(piType, pBuffer, piSize, image_format.x_padding);
    case BUFFER_INFO_YPADDING: return write_info_sizet(piType, pBuffer, piSize, 0);
    case BUFFER_INFO_FRAMEID: return write_info_uint64(piType, pBuffer, piSize, last.frame_id);
    case BUFFER_INFO_IMAGEPRESENT: return write_info_bool8(piType, pBuffer, piSize, image_format.image_size != 0);
    case BUFFER_INFO_IMAGEOFFSET: return write_info_sizet(piType, pBuffer, piSize, 0);
    case BUFFER_INFO_PAYLOADTYPE: return write_info_sizet(piType, pBuffer, piSize, PAYLOAD_TYPE_IMAGE);
    case BUFFER_INFO_PIXELFORMAT: return write_info_uint64(piType, pBuffer, piSize, image_format.pixel_format);
    case BUFFER_INFO_PIXELFORMAT_NAMESPACE:
        return write_info_uint64(piType, pBuffer, piSize, image_format.pixel_format_namespace);
    case BUFFER_INFO_DELIVERED_IMAGEHEIGHT: return write_info_sizet(piType, pBuffer, piSize, image_format.height);
    case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
        // The image is the first chunk, so a chunk parser reads the whole fill from its end.
        return write_info_sizet(piType, pBuffer, piSize, last.contains_chunk_data ? last.filled_size : 0);
    case BUFFER_INFO_CHUNKLAYOUTID: return write_info_uint64(piType, pBuffer, piSize, last.chunk_layout_id);
    case BUFFER_INFO_PIXEL_ENDIANNESS: return write_info_int32(piType, pBuffer, piSize, PIXELENDIANNESS_LITTLE);
    case BUFFER_INFO_DATA_SIZE: return write_info_sizet(piType, pBuffer, piSize, image_format.image_size);
    case BUFFER_INFO_TIMESTAMP_NS: return write_info_uint64(piType, pBuffer, piSize, last.timestamp);
    case BUFFER_INFO_DATA_LARGER_THAN_BUFFER:
        // Compares the image alone, without trailers: a 1000-byte buffer with a 1200-byte image
        // answers true, an exact fit false.
        return write_info_bool8(piType, pBuffer, piSize, size_ < image_format.image_size);
    case BUFFER_INFO_CONTAINS_CHUNKDATA: return write_info_bool8(piType, pBuffer, piSize, last.contains_chunk_data);
    default: return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

Buffer_with_trailing_chunk_data::Buffer_with_trailing_chunk_data(bool big_endian, void* memory, size_t size,
                                                                 void* private_ptr,
                                                                 std::unique_ptr<std::byte[]> owned_memory)
    : Buffer(memory, size, private_ptr, std::move(owned_memory)), big_endian_(big_endian)
{
    chunks_.reserve(8);
}

void Buffer_with_trailing_chunk_data::reset()
{
    // Under the parse lock: a parse that read the last fill finishes before the buffer can be
    // queued and written again.
    std::lock_guard lock(parse_mutex_);
    // Only this line arms a new parse. Without a reset before the fill, chunk_layout would go on
    // returning the earlier records or the earlier failure.
    parse_state_ = parse_pending;
    Buffer::reset();
}

// The parse lock is held to the end so that chunks_ cannot change between counting and copying.
// piNumChunks must not be null; with pChunkData set it holds the capacity on entry.
Error Buffer_with_trailing_chunk_data::chunk_layout(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    std::lock_guard lock(parse_mutex_);
    const buffer_fill last = fill();
    if (!last.contains_chunk_data)
        return Buffer::chunk_layout(pChunkData, piNumChunks);
    if (parse_state_ == parse_pending) {
        // A filler may claim more than the buffer holds; never read past its end.
        const size_t length = std::min(last.filled_size, size());
        // After a failure chunks_ may hold older or partial records; parse_state_ keeps them from
        // being handed out.
        const int32_t result =
            parse_trailing_chunks(static_cast<const std::byte*>(memory()), length, big_endian_, chunks_);
        constexpr int32_t parse_empty = 4;
        // A parse that succeeds but finds nothing, as with a fill of 8 bytes, becomes code 4 and
        // reports GC_ERR_NO_DATA instead of an empty list.
        parse_state_ = result != parse_ok ? result : chunks_.empty() ? parse_empty : parse_ok;
    }
    if (parse_state_ != parse_ok)
        return chunk_parse_error(parse_state_);

    const size_t count = chunks_.size();
    if (pChunkData == nullptr) {
        *piNumChunks = count;
        return {};
    }
    // The needed count is written even on failure, so the caller can enlarge its array and ask
    // again.
    if (*piNumChunks < count) {
        *piNumChunks = count;
        return Error(GC_ERR_BUFFER_TOO_SMALL);
    }
    std::copy(chunks_.begin(), chunks_.end(), pChunkData);
    *piNumChunks = count;
    return {};
}

namespace {

constexpr size_t trailer_size = 8;

uint32_t read_word(const std::byte* at, bool big_endian)
{
    uint32_t word = 0;
    // Copied, not dereferenced: a chunk length need not be a multiple of four, so an earlier
    // trailer can sit at an unaligned address.
    std::memcpy(&word, at, sizeof word);
    return big_endian ? __builtin_bswap32(word) : word;
}

struct ChunkParseFailure {
    int32_t result;
    GC_ERROR code;
    const char* message;
};

constexpr ChunkParseFailure chunk_parse_failures[] = {
    {1, GC_ERR_NOT_AVAILABLE, "Buffer chunk data looks misaligned"},
    {2, GC_ERR_NOT_AVAILABLE, "Buffer pointer is invalid"},
    {3, GC_ERR_NOT_AVAILABLE, "Failed to parse buffer chunk data"},
    {4, GC_ERR_NO_DATA, "The buffer does not contain chunk data"},
    {5, GC_ERR_ERROR, "Data not yet parsed "},
};

} // namespace

// Walks backwards, since only the last trailer has a known place. With 32 bytes holding two 8-byte
// chunks, the first pass reads the length at 28 and the ID at 24, records offset 16 and leaves 16
// bytes; the second reads at 12 and 8, records offset 0 and leaves none.
int32_t parse_trailing_chunks(const std::byte* data, size_t length, bool big_endian,
                              std::vector<SINGLE_CHUNK_DATA>& chunks)
{
    if (length % 4 != 0)
        return 1;
    if (data == nullptr)
        return 2;
    chunks.clear();
    size_t remaining = length;
    // Eight bytes or fewer at the front end the walk without an error and are not reported.
    while (remaining > trailer_size) {
        const uint32_t chunk_length = read_word(data + remaining - 4, big_endian);
        const uint32_t chunk_id = read_word(data + remaining - 8, big_endian);
        // Must come before the subtraction below: a larger length would wrap the unsigned
        // remainder and send the next reads outside the data.
        if (chunk_length > remaining - trailer_size)
            return 3;
        chunks.push_back({chunk_id, static_cast<ptrdiff_t>(remaining - trailer_size - chunk_length), chunk_length});
        remaining -= chunk_length + trailer_size;
    }
    std::reverse(chunks.begin(), chunks.end());
    return 0;
}

Error chunk_parse_error(int32_t result)
{
    if (result == 0)
        return {};
    for (const ChunkParseFailure& failure : chunk_parse_failures) {
        if (failure.result == result)
            return Error(failure.code, failure.message);
    }
    // A code missing from the table still becomes an error, so it cannot pass for success.
    return Error(GC_ERR_ERROR, "Chunk data error");
}

namespace {

// The extra arguments come last here but go first to the constructor, where big_endian stands.
// Array new returns a non-null pointer even for size 0, so an empty allocated buffer still counts
// as owned.
template <typename Made, typename... Extra>
Expected<std::shared_ptr<Buffer>> make_any_buffer(void* memory, size_t size, void* private_ptr, Extra... extra)
{
    try {
        std::unique_ptr<std::byte[]> owned;
        if (memory == nullptr)
            owned = std::make_unique_for_overwrite<std::byte[]>(size);
        return std::shared_ptr<Buffer>(
            std::make_shared<Made>(extra..., memory, size, private_ptr, std::move(owned)));
    } catch (const std::bad_alloc&) {
        return Error(GC_ERR_OUT_OF_MEMORY, "Failed to allocate {} bytes for GenTL::Buffer.", size);
    }
}

} // namespace

Expected<std::shared_ptr<Buffer>> make_buffer(void* memory, size_t size, void* private_ptr)
{
    return make_any_buffer<Buffer>(memory, size, private_ptr);
}

Expected<std::shared_ptr<Buffer>> make_buffer_with_trailing_chunk_data(bool big_endian, void* memory, size_t size,
                                                                       void* private_ptr)
{
    return make_any_buffer<Buffer_with_trailing_chunk_data>(memory, size, private_ptr, big_endian);
}

} // namespace GenTL::Producer
