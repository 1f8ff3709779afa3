// Buffers: the fill description, the info answers and the chunk trailers.
#include "ApiHelpers.h"

#include <cstring>
#include <limits>
#include <tuple>

namespace StreamTest {
namespace {

using namespace GenTL;

using ChunkFields = std::tuple<uint64_t, ptrdiff_t, size_t>;

// The records are packed: compare copies of their fields.
ChunkFields fields(const SINGLE_CHUNK_DATA& c) { return {c.ChunkID, c.ChunkOffset, c.ChunkLength}; }
ChunkFields chunk(uint64_t id, ptrdiff_t offset, size_t length) { return {id, offset, length}; }

// The parameter is the byte order, true for big-endian. It goes both to the opened stream and to
// the writer of the trailers, so the two agree in each run.
class ChunkData : public StreamTestBase, public testing::WithParamInterface<bool> {
protected:
    // Announces one buffer of `size` bytes, fills it with the example trailers, then lets
    // `adjust` change the recorded fill.
    BUFFER_HANDLE filled_buffer(size_t size, void (*adjust)(buffer_fill&) = nullptr)
    {
        open(true, GetParam());
        const BUFFER_HANDLE buffer = alloc_buffers(hStream, 1, size)[0];
        EXPECT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
        const bool big_endian = GetParam();
        // The stream keeps this function and runs it later, inside fill_one, so both values are
        // captured by copy and not by reference.
        stream->set_fill([big_endian, adjust](Buffer& b) {
            write_example_chunks(b, big_endian);
            if (adjust) {
                // The example trailers must be written before this step: the adjustment starts
                // from the fill they recorded, changes one copy of it and records that copy over
                // the first.
                buffer_fill fill = b.fill();
                adjust(fill);
                b.record_fill(fill);
            }
        });
        EXPECT_TRUE(stream->fill_one());
        return buffer;
    }
};

// Worked layout: 16 image bytes, an 8-byte trailer, 8 bytes of frame ID and another 8-byte trailer
// make 40 bytes. Reading backwards, the trailer at 32 gives length 8, so its data starts at 24;
// the trailer at 16 gives length 16, so its data starts at 0.
TEST_P(ChunkData, TrailersAreReadFromTheEndInTheBuffersByteOrder)
{
    const BUFFER_HANDLE buffer = filled_buffer(64);
    size_t count = 0;
    // A null array asks only for the number of chunks.
    ASSERT_EQ(DSGetBufferChunkData(hStream, buffer, nullptr, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);

    SINGLE_CHUNK_DATA chunks[3] = {};
    // The count goes in as the capacity of the array and comes out as the number of chunks. With
    // room for one, the call fails but still reports the 2 that are needed.
    count = 1;
    EXPECT_GENTL_ERROR(DSGetBufferChunkData(hStream, buffer, chunks, &count), GC_ERR_BUFFER_TOO_SMALL,
                       "Buffer too small");
    EXPECT_EQ(count, 2u);
    count = 3;
    ASSERT_EQ(DSGetBufferChunkData(hStream, buffer, chunks, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(fields(chunks[0]), chunk(0x12340001, 0, 16));
    EXPECT_EQ(fields(chunks[1]), chunk(0x12340003, 24, 8));
    EXPECT_TRUE(buffer_info<bool8_t>(hStream, buffer, BUFFER_INFO_CONTAINS_CHUNKDATA));
    EXPECT_EQ(buffer_info<size_t>(hStream, buffer, BUFFER_INFO_SIZE_FILLED), 40u);
    // The chunks cover the whole fill, the image being the first of them.
    EXPECT_EQ(buffer_info<size_t>(hStream, buffer, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE), 40u);
}

TEST_P(ChunkData, FilledSizeBeyondTheBufferIsParsedOverTheBufferOnly)
{
    // 40 bytes hold the two trailers; a claimed 48 would read past the end.
    const BUFFER_HANDLE buffer = filled_buffer(40, [](buffer_fill& fill) { fill.filled_size = 48; });
    // The parse must start from byte 40, the end of the memory, and not from 48. The last trailer
    // is then found at 32 as usual, and both chunks are counted.
    size_t count = 0;
    ASSERT_EQ(DSGetBufferChunkData(hStream, buffer, nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
}

// One way to spoil a good fill, with the error code and text it must lead to. The adjustment is a
// plain function pointer, so its lambda cannot capture anything.
struct ChunkFailure {
    const char* name;
    void (*adjust)(buffer_fill&);
    GC_ERROR code;
    const char* text;
};

// 42 is no multiple of 4, so it is refused before any trailer is read. 36 passes that check, but
// the last 8 bytes then start at 28, and the ID 0x12340003 at 32 is read as a length, far more
// than the 28 bytes in front of it.
const ChunkFailure chunk_failures[] = {
    {"misaligned", [](buffer_fill& f) { f.filled_size = 42; }, GC_ERR_NOT_AVAILABLE,
     "Buffer chunk data looks misaligned"},
    {"empty", [](buffer_fill& f) { f.filled_size = 0; }, GC_ERR_NO_DATA, "The buffer does not contain chunk data"},
    {"no chunks", [](buffer_fill& f) { f.contains_chunk_data = false; }, GC_ERR_NO_DATA,
     "The buffer does not contain chunk data"},
    {"overlong trailer", [](buffer_fill& f) { f.filled_size = 36; }, GC_ERR_NOT_AVAILABLE,
     "Failed to parse buffer chunk data"},
};

TEST_P(ChunkData, BrokenTrailersAreRefusedUntilTheBufferIsQueuedAgain)
{
    for (const ChunkFailure& failure : chunk_failures) {
        SCOPED_TRACE(failure.name);
        const BUFFER_HANDLE buffer = filled_buffer(64, failure.adjust);
        size_t count = 0;
        // The second call must give the same error as the first: a failed parse may not leave a
        // result behind that a later call takes for a good one.
        for (int call = 0; call < 2; ++call)
            EXPECT_GENTL_ERROR(DSGetBufferChunkData(hStream, buffer, nullptr, &count), failure.code, failure.text);
        // Each case opens its own stream in filled_buffer, so the current one is closed first.
        close();
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ChunkData, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ChunkParse, IgnoresShortLeadingBytesAndAcceptsEmptyChunks)
{
    // 4 unaccounted bytes, then an empty chunk.
    const uint32_t words[3] = {0xFFFFFFFF, 0x42, 0};
    std::vector<SINGLE_CHUNK_DATA> chunks;
    // The trailer fills bytes 4 to 11, ID first and then length. Length 0 puts the chunk at offset
    // 4, and the 4 bytes left over are too few for another trailer, so parsing ends with success.
    // The words are in host order, which the false flag matches on a little-endian host.
    ASSERT_EQ(parse_trailing_chunks(reinterpret_cast<const std::byte*>(words), sizeof words, false, chunks), 0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(fields(chunks[0]), chunk(0x42, 4, 0));
    EXPECT_EQ(parse_trailing_chunks(nullptr, 8, false, chunks), 2);
    EXPECT_EQ(chunk_parse_error(2).message(), "Buffer pointer is invalid");
    EXPECT_EQ(chunk_parse_error(5).message(), "Data not yet parsed ");
    EXPECT_EQ(chunk_parse_error(9).message(), "Chunk data error");
}

TEST(PlainBuffer, HasNoChunkDataAndReportsWhatItsFillerRecorded)
{
    auto made = make_buffer(nullptr, 16, nullptr);
    ASSERT_TRUE(made);
    Buffer& buffer = **made;
    size_t count = 0;
    EXPECT_EQ(buffer.chunk_layout(nullptr, &count).code(), GC_ERR_NO_DATA);

    buffer_fill fill;
    fill.image_format.width = 4;
    fill.image_format.image_size = 32;
    fill.new_data = 1;
    buffer.record_fill(fill);
    // Inside this test the name hides the Expected result template.
    struct Expected {
        BUFFER_INFO_CMD cmd;
        uint8_t value;
    };
    for (const Expected& e : {Expected{BUFFER_INFO_DATA_LARGER_THAN_BUFFER, 1}, Expected{BUFFER_INFO_IMAGEPRESENT, 1},
                              Expected{BUFFER_INFO_IS_INCOMPLETE, 1}, Expected{BUFFER_INFO_NEW_DATA, 1}}) {
        uint8_t value = 0;
        INFO_DATATYPE type{};
        // The size is both input and output, so it is set again for each query; these answers take
        // one byte.
        size_t size = 1;
        ASSERT_EQ(buffer.GetBufferInfo(e.cmd, &type, &value, &size).code(), GC_ERR_SUCCESS);
        EXPECT_EQ(value, e.value) << e.cmd;
    }
    // A reset clears what belongs to a single fill, such as the new-data mark, but keeps the image
    // format.
    buffer.reset();
    EXPECT_EQ(buffer.fill().new_data, 0);
    EXPECT_EQ(buffer.fill().image_format.width, 4u); // the format stays
    INFO_DATATYPE type{};
    size_t size = 8;
    uint64_t unused = 0;
    EXPECT_EQ(buffer.GetBufferInfo(BUFFER_INFO_FILENAME, &type, &unused, &size).code(), GC_ERR_NOT_IMPLEMENTED);
    // Starts at 1 so that the 0 expected below can only come from the call.
    size_t chunk_payload = 1;
    size = sizeof chunk_payload;
    ASSERT_EQ(buffer.GetBufferInfo(BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE, &type, &chunk_payload, &size).code(),
              GC_ERR_SUCCESS);
    EXPECT_EQ(chunk_payload, 0u);
}

} // namespace
} // namespace StreamTest

namespace StreamTest {
namespace {

TEST(BufferAllocation, FailureIsReportedWithTheRequestedSize)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators abort instead of failing";
#else
    // On a 64-bit target this is 2^63 bytes, one more than the largest ptrdiff_t. The failure must
    // come back as an error value and not as an exception.
    const size_t huge = std::numeric_limits<size_t>::max() / 2 + 1; // beyond any allocation, 32-bit or 64-bit
    const auto made = make_buffer(nullptr, huge, nullptr);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code(), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(made.error().message(), fmt::format("Failed to allocate {} bytes for GenTL::Buffer.", huge));
#endif
}

} // namespace
} // namespace StreamTest
