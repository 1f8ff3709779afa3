/*
 * Runs a virtual camera with chunk mode on and checks the trailer that follows the image in
 * delivered buffers. A test sets the chunk flags, calls start, takes a buffer with next_buffer,
 * compares the producer's chunk list with the raw bytes and the buffer infos, then hands the
 * buffer back with requeue. Flags can be set through GenApi features or by raw register writes,
 * and the tests expect both to reach the same state. The last two tests need no stream: one covers
 * an unknown selector value, the other the chunk nodes in the XML document.
 */
#include "GigEVisionChunkReader.h"
#include "RemoteDeviceFixture.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

using namespace GenTL;

namespace {

constexpr uint32_t mono8 = 0x01080001;
// Raw values for ChunkSelectorRegister, for tests that write registers instead of setting the
// feature by its entry name.
constexpr uint32_t selector_timestamp = 14;
constexpr uint32_t selector_frame_id = 25;
constexpr uint64_t image_chunk = 0x12340001;
constexpr uint64_t timestamp_chunk = 0x12340002;
constexpr uint64_t frame_id_chunk = 0x12340003;
// One byte per pixel at the size that SetUp writes, so 307200. The expected sizes below are this
// plus the trailer and hold only while SetUp and this constant agree.
constexpr size_t image_bytes = 640 * 480;

// Fixes the image format and supplies the streaming helpers. GigEVisionChunks derives from it to
// run the same steps on another kind of device.
class ChunkFeatures : public RemoteDevice {
protected:
    void SetUp() override
    {
        RemoteDevice::SetUp();
        ASSERT_EQ(write<uint32_t>("WidthRegister", 640), GC_ERR_SUCCESS);
        ASSERT_EQ(write<uint32_t>("HeightRegister", 480), GC_ERR_SUCCESS);
        ASSERT_EQ(write<uint32_t>("PixelFormatRegister", mono8), GC_ERR_SUCCESS);
    }

    // Stops the acquisition before the base class tears the device down, since the stop command
    // still needs the open port. A test that never started skips it.
    void TearDown() override
    {
        if (started_)
            execute("AcquisitionStopRegister");
        RemoteDevice::TearDown();
    }

    // Buffers are queued before the start so that the first frames have somewhere to go. A failed
    // ASSERT here leaves only this helper, and started_ then stays false, so TearDown sends no
    // stop.
    void start(std::size_t buffer_size)
    {
        queue_buffers(4, buffer_size);
        ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
        started_ = true;
    }

    // The next delivered buffer, which stays the test's until `requeue`.
    BUFFER_HANDLE next_buffer()
    {
        // Zeroed so that a wait which fails without filling it yields a null handle, which the
        // callers' ASSERT_NE then catches. The wait lasts at most 5000 ms.
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        EXPECT_EQ(gentl.EventGetData(new_buffer, &data, &size, 5000), GC_ERR_SUCCESS);
        return data.BufferHandle;
    }
    void requeue(BUFFER_HANDLE buffer) { EXPECT_EQ(gentl.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS); }

    // T must be the type the command delivers, for example size_t for BUFFER_INFO_SIZE_FILLED or
    // bool8_t for BUFFER_INFO_CONTAINS_CHUNKDATA, because sizeof T is what the producer is told it
    // may fill.
    template <typename T>
    T buffer_info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD command)
    {
        T value{};
        INFO_DATATYPE type{};
        size_t size = sizeof value;
        EXPECT_EQ(gentl.DSGetBufferInfo(stream, buffer, command, &type, &value, &size), GC_ERR_SUCCESS);
        return value;
    }

    // The chunks that DSGetBufferChunkData finds, by id.
    std::map<uint64_t, SINGLE_CHUNK_DATA> chunks_of(BUFFER_HANDLE buffer)
    {
        // Eight slots leave room beyond the three chunks expected. count goes in as the capacity
        // and comes back as the number found. Two chunks with one id would collapse into one map
        // entry, so a map of size 3 also proves three distinct ids.
        std::vector<SINGLE_CHUNK_DATA> chunks(8);
        size_t count = chunks.size();
        EXPECT_EQ(gentl.DSGetBufferChunkData(stream, buffer, chunks.data(), &count), GC_ERR_SUCCESS);
        std::map<uint64_t, SINGLE_CHUNK_DATA> by_id;
        for (size_t i = 0; i < count && i < chunks.size(); ++i)
            by_id[chunks[i].ChunkID] = chunks[i];
        return by_id;
    }

    // Reads eight bytes in host byte order at the chunk's offset from the buffer base, so it suits
    // the frame id and timestamp chunks. memcpy makes the read valid at an unaligned offset too.
    uint64_t chunk_value(BUFFER_HANDLE buffer, const SINGLE_CHUNK_DATA& chunk)
    {
        const auto* base = buffer_info<const uint8_t*>(buffer, BUFFER_INFO_BASE);
        uint64_t value = 0;
        std::memcpy(&value, base + chunk.ChunkOffset, sizeof value);
        return value;
    }

    // The selector goes first because the enable register acts on the chunk selected at that
    // moment. Being raw writes, these are not held back by the pIsLocked of the ChunkEnable node,
    // so tests can change a flag while streaming.
    void set_chunk(uint32_t selector, bool enabled)
    {
        ASSERT_EQ(write<uint32_t>("ChunkSelectorRegister", selector), GC_ERR_SUCCESS);
        ASSERT_EQ(write<uint8_t>("ChunkEnableRegister", enabled ? 1 : 0), GC_ERR_SUCCESS);
    }

    bool started_ = false;
};

// The 40 bytes are three 8-byte tags (image, timestamp, frame id) plus two 8-byte values: 24 + 16.
TEST_F(ChunkFeatures, BothChunksMakeAFortyByteTrailerThatParses)
{
    auto& camera = features();
    // std::nullopt from set means success; anything else is an error.
    ASSERT_EQ(camera.set("ChunkModeActive", "true"), std::nullopt);
    for (const char* chunk : {"Timestamp", "FrameID"}) {
        ASSERT_EQ(camera.set("ChunkSelector", chunk), std::nullopt);
        ASSERT_EQ(camera.set("ChunkEnable", "true"), std::nullopt);
    }
    // PayloadSize must already count the trailer before the start, as a consumer sizes its buffers
    // by it: 307200 + 40 = 307240.
    ASSERT_EQ(camera.get_integer("PayloadSize"), static_cast<int64_t>(image_bytes + 40));
    start(image_bytes + 40);

    BUFFER_HANDLE buffer = next_buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), image_bytes + 40);
    EXPECT_TRUE(buffer_info<bool8_t>(buffer, BUFFER_INFO_CONTAINS_CHUNKDATA));
    const auto chunks = chunks_of(buffer);
    ASSERT_EQ(chunks.size(), 3u);
    ASSERT_TRUE(chunks.contains(image_chunk) && chunks.contains(frame_id_chunk) && chunks.contains(timestamp_chunk));
    EXPECT_EQ(chunks.at(image_chunk).ChunkOffset, 0);
    EXPECT_EQ(chunks.at(image_chunk).ChunkLength, image_bytes);
    EXPECT_EQ(chunks.at(frame_id_chunk).ChunkLength, 8u);
    EXPECT_EQ(chunks.at(timestamp_chunk).ChunkLength, 8u);
    // The values inside the chunks must match what the producer reports for the same buffer, so a
    // chunk filled from another frame would show here.
    EXPECT_EQ(chunk_value(buffer, chunks.at(frame_id_chunk)), buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID));
    EXPECT_EQ(chunk_value(buffer, chunks.at(timestamp_chunk)), buffer_info<uint64_t>(buffer, BUFFER_INFO_TIMESTAMP));
    // Every chunk lies in the 40 bytes after the image, apart from the image itself.
    for (const uint64_t id : {frame_id_chunk, timestamp_chunk})
        EXPECT_GE(chunks.at(id).ChunkOffset, static_cast<ptrdiff_t>(image_bytes));
    EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE), image_bytes + 40);
    // Little-endian tags, which a GigE Vision reader does not take.
    EXPECT_FALSE(Testing::read_gige_vision_chunks(buffer_info<const uint8_t*>(buffer, BUFFER_INFO_BASE), image_bytes + 40));
    requeue(buffer);
}

// A GigE Vision device writes its chunk tags as GigE Vision does, big-endian.
class GigEVisionChunks : public ChunkFeatures {
protected:
    // The GEV device is registered before the base SetUp, whose format writes already need an open
    // device.
    void SetUp() override
    {
        Testing::BuiltProducer registry;
        registry.DoResetEnumeration("GEV");
        registry.DoAddDevices(1, nullptr);
        ChunkFeatures::SetUp();
    }
};

// Reads one buffer in two ways, with a separate GigE Vision parser over the raw bytes and with
// DSGetBufferChunkData, and expects the same ids, offsets and lengths.
TEST_F(GigEVisionChunks, TrailerParsesWithAGigEVisionReaderAndTheChunkListAgrees)
{
    auto& camera = features();
    ASSERT_EQ(camera.set("ChunkModeActive", "true"), std::nullopt);
    for (const char* chunk : {"Timestamp", "FrameID"}) {
        ASSERT_EQ(camera.set("ChunkSelector", chunk), std::nullopt);
        ASSERT_EQ(camera.set("ChunkEnable", "true"), std::nullopt);
    }
    start(image_bytes + 40);

    BUFFER_HANDLE buffer = next_buffer();
    ASSERT_NE(buffer, nullptr);
    // In GigE Vision a chunk's tag follows its data, so a parser has to start from the exact end
    // of the payload. The filled size is therefore asserted before it is passed on.
    const size_t filled = buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED);
    ASSERT_EQ(filled, image_bytes + 40);
    EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE), filled);
    const auto read = Testing::read_gige_vision_chunks(buffer_info<const uint8_t*>(buffer, BUFFER_INFO_BASE), filled);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ(read->front().id, image_chunk);
    EXPECT_EQ(read->front().offset, 0u);
    EXPECT_EQ(read->front().length, image_bytes);

    const auto listed = chunks_of(buffer);
    ASSERT_EQ(listed.size(), read->size());
    for (const Testing::GigEVisionChunk& chunk : *read) {
        ASSERT_TRUE(listed.contains(chunk.id)) << chunk.id;
        EXPECT_EQ(listed.at(chunk.id).ChunkOffset, static_cast<ptrdiff_t>(chunk.offset)) << chunk.id;
        EXPECT_EQ(listed.at(chunk.id).ChunkLength, chunk.length) << chunk.id;
    }
    // chunk_value does no byte swap, so this expects the frame id in host order even though the
    // tags are big-endian.
    EXPECT_EQ(chunk_value(buffer, listed.at(frame_id_chunk)), buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID));
    requeue(buffer);
}

// Timestamp is switched on and FrameID off, then both are read back through the selector. A single
// shared flag would hold the last write and answer "false" for both.
TEST_F(ChunkFeatures, SelectorKeepsOneFlagPerChunkAndBuffersFollowThem)
{
    ASSERT_EQ(write<uint8_t>("ChunkModeActiveRegister", 1), GC_ERR_SUCCESS);
    set_chunk(selector_timestamp, true);
    set_chunk(selector_frame_id, false);
    auto& camera = features();
    ASSERT_EQ(camera.set("ChunkSelector", "FrameID"), std::nullopt);
    EXPECT_EQ(camera.get("ChunkEnable"), "false");
    ASSERT_EQ(camera.set("ChunkSelector", "Timestamp"), std::nullopt);
    EXPECT_EQ(camera.get("ChunkEnable"), "true");

    // One chunk fewer saves its value and its tag, 8 + 8 bytes: 40 - 16 = 24.
    start(image_bytes + 24);
    BUFFER_HANDLE buffer = next_buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), image_bytes + 24);
    const auto chunks = chunks_of(buffer);
    EXPECT_TRUE(chunks.contains(timestamp_chunk));
    EXPECT_FALSE(chunks.contains(frame_id_chunk));
    requeue(buffer);
}

TEST_F(ChunkFeatures, OnlyAChangedChunkFlagChangesTheLayoutId)
{
    ASSERT_EQ(write<uint8_t>("ChunkModeActiveRegister", 1), GC_ERR_SUCCESS);
    // No flag has been written yet; both chunks start enabled, hence room for the full 40-byte
    // trailer.
    start(image_bytes + 40);
    BUFFER_HANDLE buffer = next_buffer();
    ASSERT_NE(buffer, nullptr);
    const auto first = buffer_info<uint64_t>(buffer, BUFFER_INFO_CHUNKLAYOUTID);

    // Chunk mode itself and an unchanged flag leave the layout as it is.
    ASSERT_EQ(write<uint8_t>("ChunkModeActiveRegister", 0), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint8_t>("ChunkModeActiveRegister", 1), GC_ERR_SUCCESS);
    // FrameID is already on, so this write changes nothing and the layout id must stay.
    set_chunk(selector_frame_id, true);
    requeue(buffer);
    buffer = next_buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer_info<uint64_t>(buffer, BUFFER_INFO_CHUNKLAYOUTID), first);

    set_chunk(selector_frame_id, false);
    requeue(buffer);
    // A buffer filled before the write may still come; the layout id changes once the write is seen.
    uint64_t later = first;
    // The test holds one of the four buffers during the write, so at most three can have been
    // filled before it. The fourth delivery at the latest shows the new layout.
    for (int i = 0; i < 4 && later == first; ++i) {
        buffer = next_buffer();
        ASSERT_NE(buffer, nullptr);
        // Read before the requeue, after which the producer may fill the buffer again.
        later = buffer_info<uint64_t>(buffer, BUFFER_INFO_CHUNKLAYOUTID);
        requeue(buffer);
    }
    // One changed flag moves the id by exactly one; the earlier writes must not have added to it.
    EXPECT_EQ(later, first + 1);
}

// The selector register itself stores any of these raw values, here 3, and reads it back. The
// refusal comes from ChunkEnableRegister, for reads and writes alike, because no chunk belongs to
// that selector.
TEST_F(ChunkFeatures, UnknownRawSelectorMakesChunkEnableRefuse)
{
    ASSERT_EQ(write<uint32_t>("ChunkSelectorRegister", 3), GC_ERR_SUCCESS);
    uint32_t selector = 0;
    ASSERT_EQ(read("ChunkSelectorRegister", selector), GC_ERR_SUCCESS);
    EXPECT_EQ(selector, 3u);
    uint8_t enabled = 0;
    EXPECT_EQ(read("ChunkEnableRegister", enabled), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(write<uint8_t>("ChunkEnableRegister", 1), GC_ERR_INVALID_PARAMETER);
    // Nothing changed: both known chunks keep their flags.
    for (const uint32_t known : {selector_timestamp, selector_frame_id}) {
        ASSERT_EQ(write<uint32_t>("ChunkSelectorRegister", known), GC_ERR_SUCCESS);
        ASSERT_EQ(read("ChunkEnableRegister", enabled), GC_ERR_SUCCESS);
        EXPECT_EQ(enabled, 1);
    }
}

TEST_F(ChunkFeatures, DocumentHoldsTheChunkNodesForAChunkAdapter)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    // A name without a match gives an empty pugixml node, whose child_value is an empty string, so
    // the comparisons below fail normally instead of crashing.
    const auto node = [&](const char* name) { return xml.select_node(("//*[@Name='" + std::string(name) + "']").c_str()).node(); };
    const std::map<std::string, uint64_t> ports{
        {"PortChunkImage", image_chunk}, {"PortChunkTimeStamp", timestamp_chunk}, {"PortChunkFrameID", frame_id_chunk}};
    // ChunkID is written as hexadecimal digits without a prefix.
    for (const auto& [port, id] : ports) {
        ASSERT_TRUE(node(port.c_str())) << port;
        // Base 16 is given explicitly because the text has no prefix: "12340001" becomes
        // 0x12340001.
        EXPECT_EQ(std::stoull(node(port.c_str()).child_value("ChunkID"), nullptr, 16), id) << port;
    }
    // ChunkImage's length is readable outside a chunk buffer: a register of the device itself.
    EXPECT_STREQ(node("ChunkImageSize").child_value("pPort"), "Device");
    EXPECT_STREQ(node("ChunkImageSize").child_value("Cachable"), "NoCache");
    EXPECT_STREQ(node("ChunkImage").child_value("pLength"), "ChunkImageSize");
    EXPECT_STREQ(node("ChunkImage").child_value("pPort"), "PortChunkImage");
    for (const char* chunk_node : {"ChunkImage", "ChunkTimestamp", "ChunkFrameID", "ChunkTimestampRegister",
                                   "ChunkFrameIDRegister"})
        EXPECT_STREQ(node(chunk_node).child_value("pIsAvailable"), "ChunkModeActive") << chunk_node;
    // The value path runs from the feature to its register and from there to the chunk port, which
    // a chunk adapter connects to the buffer.
    EXPECT_STREQ(node("ChunkTimestamp").child_value("pValue"), "ChunkTimestampRegister");
    EXPECT_STREQ(node("ChunkFrameID").child_value("pValue"), "ChunkFrameIDRegister");
    EXPECT_STREQ(node("ChunkTimestampRegister").child_value("pPort"), "PortChunkTimeStamp");
    EXPECT_STREQ(node("ChunkFrameIDRegister").child_value("Length"), "8");
    EXPECT_STREQ(node("ChunkFrameIDRegister").child_value("AccessMode"), "RO");
    EXPECT_STREQ(node("ChunkEnable").child_value("pIsLocked"), "TLParamsLocked");
    EXPECT_STREQ(node("ChunkModeActive").child_value("pIsLocked"), "TLParamsLocked");
    // Between PayloadSize and TriggerMode in the document.
    const auto position = [&](const char* name) {
        int index = 0;
        for (const pugi::xml_node child : xml.document_element().children()) {
            if (std::string(child.attribute("Name").value()) == name)
                return index;
            ++index;
        }
        return -1;
    };
    EXPECT_LT(position("PayloadSize"), position("PortChunkImage"));
    EXPECT_LT(position("ChunkFrameID"), position("TriggerMode"));
}

} // namespace
