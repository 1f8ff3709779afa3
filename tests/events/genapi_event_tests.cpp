/*
 * Checks the queue of GenApiEvent and the way it decodes records, without a producer library
 * around it. Records go in through push_event_data and come out through pop, and the consumer then
 * hands them back to GetDataInfo to have the id or payload extracted. Some tests build the record
 * by hand instead, since GetDataInfo works on the bytes it is passed. The sizes used throughout
 * follow from a record of 648 bytes: a header of 48 and 600 of data.
 */
#include "event_test_helpers.h"

#include "gentl_producer/GenApiEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace GenTL;
using GenTL::Producer::GenApiEvent;
using GenTL::Producer::GenApiEventData;

GenApiEventData pop(GenApiEvent& event) { return EventsTest::pop<GenApiEventData>(event); }
uint64_t info_value(GenApiEvent& event, EVENT_INFO_CMD cmd) { return EventsTest::info<uint64_t>(event, cmd); }

// Starts at 1 and wraps after 255, so byte 255 is 0 and byte 256 is 1 again. No byte near the
// start is zero, which keeps payload apart from zero fill.
std::vector<uint8_t> counting_bytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// The bytes of a record the consumer hands back, in an allocation of exactly iInSize bytes, so that
// the address sanitizer sees any read beyond it.
std::unique_ptr<uint8_t[]> passed_back(const GenApiEventData& record, size_t iInSize)
{
    // make_unique zeroes the array, so when iInSize exceeds the record, as with 2000, the bytes
    // after the first 648 are zero and not indeterminate.
    auto bytes = std::make_unique<uint8_t[]>(iInSize);
    std::memcpy(bytes.get(), &record, std::min(iInSize, sizeof record));
    return bytes;
}

TEST(GenApiEventTest, QueueHoldsAtMostOneThousandRecords)
{
    GenApiEvent event(EVENT_MODULE);
    // Pushes ids 0 to 1000, one more than fits. The newest record is the one dropped: id 0 is
    // still at the front below, and the fired count stays at 1000 because a dropped record is not
    // counted.
    for (uint64_t id = 0; id < 1001; ++id)
        event.push_event_data(id, nullptr, 0);
    EXPECT_EQ(info_value(event, EVENT_NUM_IN_QUEUE), 1000u);
    EXPECT_EQ(info_value(event, EVENT_NUM_FIRED), 1000u);
    EXPECT_EQ(pop(event).event_id, 0u);
    // The pop freed one place, so this record is accepted: the queue is back at 1000 and the fired
    // count rises to 1001.
    event.push_event_data(1001, nullptr, 0);
    EXPECT_EQ(info_value(event, EVENT_NUM_IN_QUEUE), 1000u);
    EXPECT_EQ(info_value(event, EVENT_NUM_FIRED), 1001u);
}

TEST(GenApiEventTest, RecordCarriesPayloadAndOptionalValues)
{
    GenApiEvent event(EVENT_REMOTE_DEVICE);
    const std::vector<uint8_t> payload = counting_bytes(700);
    // 700 bytes exceed the data area, so the record keeps the first 600 and reports 600, not the
    // length offered. The two pushes each leave out a different optional value, so the two present
    // flags are seen both set and clear.
    event.push_event_data(0xB444, payload.data(), payload.size(), 123456789u, std::nullopt);
    event.push_event_data(0xC555, payload.data(), 2, std::nullopt, 42u);

    const GenApiEventData cut = pop(event);
    EXPECT_EQ(cut.event_id, 0xB444u);
    EXPECT_EQ(cut.timestamp, 123456789u);
    EXPECT_EQ(cut.timestamp_present, 1);
    EXPECT_EQ(cut.value_present, 0);
    EXPECT_EQ(cut.data_size, 600u);
    EXPECT_EQ(std::memcmp(cut.data, payload.data(), 600), 0);

    const GenApiEventData small = pop(event);
    EXPECT_EQ(small.timestamp_present, 0);
    EXPECT_EQ(small.value, 42u);
    EXPECT_EQ(small.value_present, 1);
    EXPECT_EQ(small.data_size, 2u);
    // The bytes behind a short payload must be zero, so nothing left over from the longer record
    // before it reaches the consumer.
    for (size_t i = 2; i < GenApiEventData::data_capacity; ++i)
        ASSERT_EQ(small.data[i], 0) << i;
}

TEST(GenApiEventTest, DataInfoDecodesIdAndPayload)
{
    GenApiEvent event(EVENT_MODULE);
    const uint8_t list_changed[] = {0x01, 0x30};
    event.push_event_data(0x3001, list_changed, sizeof list_changed);
    const GenApiEventData record = pop(event);

    INFO_DATATYPE type = 0;
    size_t size = 0;
    // A null buffer asks for the size alone: four digits and the terminator make 5.
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_ID, &type, nullptr, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, 5u);
    char id[16] = {};
    size = sizeof id;
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_ID, &type, id, &size).ok());
    EXPECT_STREQ(id, "3001");

    uint64_t numeric_id = 0;
    size = sizeof numeric_id;
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_NUMID, &type, &numeric_id, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    // 12289 is 0x3001 in decimal.
    EXPECT_EQ(numeric_id, 12289u);

    uint8_t value[8] = {};
    size = sizeof value;
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_VALUE, &type, value, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    // The call replaces the capacity of 8 with the length of the payload, 2.
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(value[0], 0x01);
    EXPECT_EQ(value[1], 0x30);

    EXPECT_EQ(event.GetDataInfo(&record, sizeof record, EVENT_DATA_CUSTOM_ID, &type, value, &size).code(),
              GC_ERR_NOT_IMPLEMENTED);
}

TEST(GenApiEventTest, DataIdIsUpperCaseHexWithoutLeadingZeros)
{
    GenApiEvent event(EVENT_MODULE);
    // Zero must still give one digit, and the largest id gives 16 digits, which with the
    // terminator need 17 of the 32 bytes in the buffer.
    for (const auto& [event_id, text] : {std::pair<uint64_t, std::string>{0, "0"}, {0xB444, "B444"},
                                         {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"}}) {
        GenApiEventData record;
        record.event_id = event_id;
        INFO_DATATYPE type = 0;
        char id[32] = {};
        size_t size = sizeof id;
        ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_ID, &type, id, &size).ok());
        EXPECT_EQ(std::string(id), text);
    }
}

TEST(GenApiEventTest, DataInfoReadsNoFurtherThanThePassedRecord)
{
    GenApiEvent event(EVENT_MODULE);
    // The answer is the smallest of three figures: the claimed size, the 600 bytes a record can
    // hold, and in_size less the 48-byte header. With in_size 58 only 10 bytes remain; with 100
    // there are 52, but the record claims 20. UINT64_MAX would wrap around if the header size were
    // added to it.
    struct Case {
        size_t in_size;
        uint64_t claimed_data_size;
        size_t answered_size;
    } cases[] = {
        {648, 600, 600},
        {648, 5000, 600},
        {648, UINT64_MAX, 600},
        {2000, 5000, 600},
        {58, 600, 10},
        {48, 600, 0},
        {100, 20, 20},
    };
    for (const Case& c : cases) {
        GenApiEventData record;
        record.event_id = 0xB444;
        record.data_size = c.claimed_data_size;
        const std::vector<uint8_t> payload = counting_bytes(GenApiEventData::data_capacity);
        std::memcpy(record.data, payload.data(), payload.size());
        const auto bytes = passed_back(record, c.in_size);

        INFO_DATATYPE type = 0;
        size_t size = 0;
        ASSERT_TRUE(event.GetDataInfo(bytes.get(), c.in_size, EVENT_DATA_VALUE, &type, nullptr, &size).ok());
        EXPECT_EQ(size, c.answered_size) << c.in_size << " " << c.claimed_data_size;
        // Larger than the longest answer, so the output buffer never limits the result; only the
        // passed record does.
        std::vector<uint8_t> value(1000, 0);
        size = value.size();
        ASSERT_TRUE(event.GetDataInfo(bytes.get(), c.in_size, EVENT_DATA_VALUE, &type, value.data(), &size).ok());
        EXPECT_EQ(std::memcmp(value.data(), payload.data(), c.answered_size), 0);
    }
}

TEST(GenApiEventTest, DataInfoRefusals)
{
    GenApiEvent event(EVENT_MODULE);
    const GenApiEventData record;
    // One byte short of the 48-byte header. Even the id is refused then, while 48 bytes with no
    // data are accepted in the test above.
    const auto header_short = passed_back(record, 47);
    INFO_DATATYPE type = 0;
    size_t size = 8;
    uint64_t out = 0;
    struct Case {
        const void* in;
        size_t in_size;
        INFO_DATATYPE* type;
        size_t* size;
        GC_ERROR code;
        std::string message;
    } cases[] = {
        {nullptr, 648, &type, &size, GC_ERR_INVALID_PARAMETER, "pInBuffer == nullptr"},
        {&record, 648, nullptr, &size, GC_ERR_INVALID_PARAMETER, "piType == nullptr"},
        {&record, 648, &type, nullptr, GC_ERR_INVALID_PARAMETER, "piOutSize == nullptr"},
        {header_short.get(), 47, &type, &size, GC_ERR_INVALID_PARAMETER, "iInSize too small"},
        {&record, 0, &type, &size, GC_ERR_INVALID_PARAMETER, "iInSize too small"},
    };
    for (const Case& c : cases) {
        // The numeric id is asked for with an output of matching size, so the one bad argument in
        // each row is the only reason to refuse.
        const Error error = event.GetDataInfo(c.in, c.in_size, EVENT_DATA_NUMID, c.type, &out, c.size);
        EXPECT_EQ(error.code(), c.code) << c.message;
        EXPECT_EQ(error.message(), c.message);
    }
}

} // namespace
