/*
 * Checks the path of an error through an ErrorEvent: push_error queues it, GetData hands it out as
 * a fixed record of 260 bytes, and GetDataInfo reads the code or the text from a record the caller
 * passes back. GetDataInfo works from those bytes and not from the queue, so it must respect the
 * size it is given and cannot count on a NUL in the text.
 */
#include "event_test_helpers.h"

#include "gentl_producer/ErrorEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace GenTL;
using GenTL::Producer::ErrorEvent;
using GenTL::Producer::ErrorEventData;

ErrorEventData pop(ErrorEvent& event) { return EventsTest::pop<ErrorEventData>(event); }

// Takes a plain pointer so that a test can also pass raw bytes. The 300 bytes hold the longest
// text a record can give, 256 characters and a NUL.
std::string value_text(ErrorEvent& event, const void* record, size_t in_size = sizeof(ErrorEventData))
{
    INFO_DATATYPE type = 0;
    char text[300] = {};
    size_t size = sizeof text;
    EXPECT_TRUE(event.GetDataInfo(record, in_size, EVENT_DATA_VALUE, &type, text, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    return text;
}

TEST(ErrorEventTest, DeviceLostRecord)
{
    ErrorEvent event;
    event.push_error(Error(-10000, "Device lost"));
    const ErrorEventData record = pop(event);
    // The record begins with the code as a little-endian int32_t: -10000 is 0xFFFFD8F0, stored as
    // F0 D8 FF FF.
    const uint8_t code_bytes[] = {0xF0, 0xD8, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&record, code_bytes, 4), 0);
    EXPECT_EQ(value_text(event, &record), "Device lost");

    INFO_DATATYPE type = 0;
    uint64_t numeric_id = 0;
    size_t size = sizeof numeric_id;
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_NUMID, &type, &numeric_id, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    // The code is sign-extended to 64 bits; widened as unsigned it would be 0x00000000FFFFD8F0.
    EXPECT_EQ(numeric_id, 0xFFFFFFFFFFFFD8F0u);
    int32_t id = 0;
    size = sizeof id;
    ASSERT_TRUE(event.GetDataInfo(&record, sizeof record, EVENT_DATA_ID, &type, &id, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    EXPECT_EQ(id, -10000);
    EXPECT_EQ(event.GetDataInfo(&record, sizeof record, 3, &type, &id, &size).code(), GC_ERR_NOT_IMPLEMENTED);
}

TEST(ErrorEventTest, TextIsTheMessageOrTheStandardTextCutTo255)
{
    ErrorEvent event;
    event.push_error(Error(GC_ERR_IO));
    // Queued second and popped second: errors come out in the order they were pushed. The cut to
    // 255 leaves the last of the 256 text bytes for the NUL.
    event.push_error(Error(GC_ERR_ERROR, std::string(300, 'x')));
    const ErrorEventData standard_text = pop(event);
    const ErrorEventData cut = pop(event);
    EXPECT_EQ(value_text(event, &standard_text), "IO Error");
    EXPECT_EQ(value_text(event, &cut), std::string(255, 'x'));
}

TEST(ErrorEventTest, SizesBelowTheRecordAreRefused)
{
    ErrorEvent event;
    event.push_error(Error(GC_ERR_IO));
    ErrorEventData record;
    // One byte less than a record, which is 4 bytes of code and 256 of text.
    size_t size = 259;
    const Error small = event.GetData(&record, &size, 0);
    EXPECT_EQ(small.code(), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.message(), "Buffer too small, expected 260 bytes (259 provided)");

    INFO_DATATYPE type = 0;
    int32_t id = 0;
    size = sizeof id;
    // GetData refused, so record was never filled. The size has to be checked before anything is
    // read from it.
    const Error short_record = event.GetDataInfo(&record, 259, EVENT_DATA_ID, &type, &id, &size);
    EXPECT_EQ(short_record.code(), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(short_record.message(), "Buffer too small, expected 260 bytes (259 provided)");
}

// A record passed back without a NUL: the text ends with the record, in an allocation of exactly 260
// bytes so that the address sanitizer sees any read beyond it.
TEST(ErrorEventTest, TextWithoutNulIsReadOnlyToTheEndOfTheRecord)
{
    ErrorEvent event;
    auto bytes = std::make_unique<char[]>(sizeof(ErrorEventData));
    std::memset(bytes.get(), 'y', sizeof(ErrorEventData));
    // Of the 260 bytes, the first 4 are the code, which leaves 256 characters of text, one more
    // than a pushed error can have.
    EXPECT_EQ(value_text(event, bytes.get()), std::string(256, 'y'));
}

} // namespace
