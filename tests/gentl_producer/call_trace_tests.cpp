/*
 * Pins down the exact text that the call trace produces for arguments, buffers and enumeration
 * values. The dump functions take a label written like a call expression, pick the argument name
 * out of it and render the memory behind a pointer according to a type id or a size. The TraceArg
 * functions render single arguments and join them, and for enumerations they take one of the name
 * functions, which return an empty text for values they do not know. Results are compared as whole
 * strings, so blanks and punctuation count as well.
 */
#include "gentl_producer/CallTrace.h"
#include "gentl_producer/EnumNames.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace GenTL::Producer {
namespace {

// The value is passed on by address and read back according to the type id, so T must have the
// size and layout which that id stands for. The label imitates a stringified call, from which the
// name pBuffer is taken.
template <typename T>
std::string dump_value(INFO_DATATYPE type, T value)
{
    return Debug::dump_void_ptr("Debug::dump_void_ptr(pBuffer, piType)", &value, &type);
}

TEST(DumpVoidPtr, NullTypeSaysSo)
{
    int value = 0;
    // The macro builds the label from its own arguments, which is why the text shows "&value" here
    // and "pBuffer" in the direct call below.
    EXPECT_EQ(QRV_DUMP_VOID_PTR(&value, static_cast<INFO_DATATYPE*>(nullptr)), "&value = <no type>");
    EXPECT_EQ(Debug::dump_void_ptr("Debug::dump_void_ptr(pBuffer, piType)", &value, nullptr), "pBuffer = <no type>");
}

TEST(DumpVoidPtr, ValuesByType)
{
    struct Case {
        std::string rendered;
        std::string expected;
    };
    // INFO_DATATYPE_HCY_SIZET3 covers three size_t values in a row, so this case passes an array
    // directly instead of going through dump_value.
    const size_t sizes[3] = {1, 2, 3};
    INFO_DATATYPE sizet3 = INFO_DATATYPE_HCY_SIZET3;
    const std::vector<Case> cases{
        {dump_value<int16_t>(INFO_DATATYPE_INT16, -2), "*(int16_t*) pBuffer = -2"},
        {dump_value<uint16_t>(INFO_DATATYPE_UINT16, 2), "*(uint16_t*) pBuffer = 2"},
        {dump_value<int32_t>(INFO_DATATYPE_INT32, -3), "*(int32_t*) pBuffer = -3"},
        {dump_value<uint32_t>(INFO_DATATYPE_UINT32, 5), "*(uint32_t*) pBuffer = 5"},
        {dump_value<int64_t>(INFO_DATATYPE_INT64, -7), "*(int64_t*) pBuffer = -7"},
        {dump_value<uint64_t>(INFO_DATATYPE_UINT64, 8), "*(uint64_t*) pBuffer = 8"},
        {dump_value<double>(INFO_DATATYPE_FLOAT64, 1.5), "*(double*) pBuffer = 1.5"},
        {dump_value<void*>(INFO_DATATYPE_PTR, reinterpret_cast<void*>(0x1234)), "*(void**) pBuffer = 0x1234"},
        {dump_value<uint8_t>(INFO_DATATYPE_BOOL8, 1), "*(bool*) pBuffer = true"},
        {dump_value<size_t>(INFO_DATATYPE_SIZET, 12), "*(size_t*) pBuffer = 12"},
        {dump_value<ptrdiff_t>(INFO_DATATYPE_PTRDIFF, -14), "*(ptrdiff_t*) pBuffer = -14"},
        {Debug::dump_void_ptr("Debug::dump_void_ptr(pBuffer, piType)", sizes, &sizet3),
         "pBuffer = [0]: 1, [1]: 2 [2]: 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rendered, c.expected);
}

TEST(DumpVoidPtr, AddressesTextsAndUnknownTypes)
{
    const char text[] = "two\nlines";
    // A made-up address that must not be read. The types used with it below may only print the
    // pointer itself; following it would most likely crash the test.
    const void* address = reinterpret_cast<const void*>(0xabc0);
    auto dump = [](const void* buffer, INFO_DATATYPE type) {
        return Debug::dump_void_ptr("Debug::dump_void_ptr(pBuffer, piType)", buffer, &type);
    };
    EXPECT_EQ(dump(address, INFO_DATATYPE_UNKNOWN), "pBuffer = 0xabc0");
    EXPECT_EQ(dump(address, INFO_DATATYPE_STRINGLIST), "pBuffer = 0xabc0");
    EXPECT_EQ(dump(address, INFO_DATATYPE_BUFFER), "pBuffer = 0xabc0");
    // The line break stays in the output as it is, whereas TraceArg::text cuts the text at the
    // first break.
    EXPECT_EQ(dump(text, INFO_DATATYPE_STRING), "(char*)pBuffer = \"two\nlines\"");
    // A null string has its own wording and keeps the cast in its label, while the other null
    // buffers print `<null>` after the bare name.
    EXPECT_EQ(dump(nullptr, INFO_DATATYPE_STRING), "(char*)pBuffer = <nullptr>");
    EXPECT_EQ(dump(nullptr, INFO_DATATYPE_UINT32), "pBuffer = <null>");
    EXPECT_EQ(dump(nullptr, INFO_DATATYPE_HCY_SIZET3), "pBuffer = <null>");
    // For an id outside the enumeration the size of the data is unknown, so the output gives the
    // id and the address only.
    EXPECT_EQ(dump(address, 77), "(unknown type id=77)pBuffer = 0xabc0");
}

TEST(DumpBuffer, LongBuffersShowSixteenBytes)
{
    // Twenty bytes holding 0 to 19 exceed the limit of sixteen. The output ends at 0f with dots,
    // and the last four bytes, 10 to 13 in hexadecimal, are left out.
    std::array<uint8_t, 20> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Debug::dump_buffer("Debug::dump_buffer(pBuffer, *piSize)", bytes.data(), bytes.size()),
              "pBuffer = <000102030405060708090a0b0c0d0e0f... > Bytes");
}

TEST(DumpBuffer, FourAndEightBytesAddTheirValue)
{
    // The bytes appear in memory order, so the expected texts hold on a little-endian host:
    // 0x12345678 is stored as 78 56 34 12. The number in brackets shows the value in its usual
    // reading order.
    const uint32_t u32 = 0x12345678;
    const uint64_t u64 = 0x1122334455667788;
    EXPECT_EQ(Debug::dump_buffer("Debug::dump_buffer(pBuffer, *piSize)", &u32, 4),
              "pBuffer = <78563412> Bytes (u32 0x12345678)");
    EXPECT_EQ(Debug::dump_buffer("Debug::dump_buffer(pBuffer, *piSize)", &u64, 8),
              "pBuffer = <8877665544332211> Bytes (u64 0x1122334455667788)");
    // The size passed in decides, not the type of the variable: two bytes of the same number print
    // without a value part.
    EXPECT_EQ(Debug::dump_buffer("Debug::dump_buffer(pBuffer, *piSize)", &u64, 2), "pBuffer = <8877> Bytes");
    EXPECT_EQ(Debug::dump_buffer("Debug::dump_buffer(pBuffer, *piSize)", nullptr, 4), "pBuffer = <null>");
}

TEST(DumpHex, NameKeepsItsBlanks)
{
    const uint64_t iAddress = 0xF0000000;
    EXPECT_EQ(QRV_DUMP_HEX(iAddress), " iAddress  = 0xf0000000");
}

TEST(TraceArg, RenderingRules)
{
    const uint32_t count = 3;
    // The handle is an invented number that is only printed, never followed.
    void* handle = reinterpret_cast<void*>(0x40);
    const INFO_DATATYPE type = INFO_DATATYPE_STRING;
    struct Case {
        std::string rendered;
        std::string expected;
    };
    // Text arguments stop at the first line break and show "(...)" for the rest, which keeps a
    // trace entry on one line. An enumeration value without a name falls back to its number, as 99
    // does. The pointee functions put a star before the name when they read through the pointer,
    // and drop it for null. That null case names its type explicitly because nullptr gives the
    // template nothing to deduce from.
    const std::vector<Case> cases{
        {TraceArg::address("hTL", handle), "hTL = 0x40"},
        {TraceArg::address("hTL", nullptr), "hTL = <null>"},
        {TraceArg::value("iIndex", 7u), "iIndex = 7"},
        {TraceArg::value("bFlag", true), "bFlag = true"},
        {TraceArg::text("sIfaceID", "if0\r\nrest"), "sIfaceID = \"if0 (...)\""},
        {TraceArg::text("sIfaceID", nullptr), "sIfaceID = <null>"},
        {TraceArg::enumerated("iInfoCmd", TL_INFO_VENDOR, tl_info_cmd_name), "iInfoCmd = TL_INFO_VENDOR"},
        {TraceArg::enumerated("iInfoCmd", 99, tl_info_cmd_name), "iInfoCmd = 99"},
        {TraceArg::pointee("piNumIfaces", &count), "*piNumIfaces = 3"},
        {TraceArg::pointee<uint32_t>("piNumIfaces", nullptr), "piNumIfaces = <null>"},
        {TraceArg::pointee_address("phTL", &handle), "*phTL = 0x40"},
        {TraceArg::pointee_enumerated("piType", &type, info_datatype_name), "*piType = INFO_DATATYPE_STRING"},
        {TraceArg::address("static_cast<void*>(sID)", handle), "static_cast<void*>(sID) = 0x40"},
        {TraceArg::join({"a = 1", "b = 2"}), "a = 1, b = 2"},
        {TraceArg::join({}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rendered, c.expected);
}

struct EnumTable {
    // Must return an empty text for an unknown value; the range checks rely on that.
    EnumNameFunction names;
    // The first and last values are both inside the range, and every value between them needs a
    // name.
    int32_t first;
    int32_t last;
    std::vector<std::pair<int32_t, std::string_view>> samples;
};

// Every enumeration names exactly its standard range and its custom identifier.
TEST(EnumNames, StandardRangesAndNothingElse)
{
    // The samples pin down the exact names at chosen points, mostly the end of the range and the
    // identifiers from 1000 on. Two tables go beyond a single custom identifier:
    // info_datatype_name also knows 1001, and stream_info_cmd_name uses 1000 to 1002 for names of
    // its own.
    const std::vector<EnumTable> tables{
        {acq_queue_type_name, 0, 4, {{0, "ACQ_QUEUE_INPUT_TO_OUTPUT"}, {4, "ACQ_QUEUE_ALL_DISCARD"}, {1000, "ACQ_QUEUE_CUSTOM_ID"}}},
        {acq_start_flags_name, 0, 0, {{0, "ACQ_START_FLAGS_DEFAULT"}, {1000, "ACQ_START_FLAGS_CUSTOM_ID"}}},
        {acq_stop_flags_name, 0, 1, {{1, "ACQ_STOP_FLAGS_KILL"}, {1000, "ACQ_STOP_FLAGS_CUSTOM_ID"}}},
        {buffer_info_cmd_name, 0, 31, {{0, "BUFFER_INFO_BASE"}, {31, "BUFFER_INFO_IS_COMPOSITE"}, {1000, "BUFFER_INFO_CUSTOM_ID"}}},
        {buffer_part_info_cmd_name, 0, 13, {{13, "BUFFER_PART_INFO_DATA_PURPOSE_ID"}, {1000, "BUFFER_PART_INFO_CUSTOM_ID"}}},
        {device_access_flags_name, 0, 4, {{4, "DEVICE_ACCESS_EXCLUSIVE"}, {1000, "DEVICE_ACCESS_CUSTOM_ID"}}},
        {device_access_status_name, 0, 6, {{6, "DEVICE_ACCESS_STATUS_OPEN_READONLY"}, {1000, "DEVICE_ACCESS_STATUS_CUSTOM_ID"}}},
        {device_info_cmd_name, 0, 9, {{9, "DEVICE_INFO_TIMESTAMP_FREQUENCY"}, {1000, "DEVICE_INFO_CUSTOM_ID"}}},
        {event_data_info_cmd_name, 0, 2, {{2, "EVENT_DATA_NUMID"}, {1000, "EVENT_DATA_CUSTOM_ID"}}},
        {event_info_cmd_name, 0, 4, {{0, "EVENT_EVENT_TYPE"}, {4, "EVENT_INFO_DATA_SIZE_MAX"}, {1000, "EVENT_INFO_CUSTOM_ID"}}},
        {event_type_name, 0, 5, {{5, "EVENT_MODULE"}, {1000, "EVENT_CUSTOM_ID"}}},
        {flow_info_cmd_name, 0, 0, {{0, "FLOW_INFO_SIZE"}, {1000, "FLOW_INFO_CUSTOM_ID"}}},
        {info_datatype_name, 0, 14, {{14, "INFO_DATATYPE_PTRDIFF"}, {1000, "INFO_DATATYPE_CUSTOM_ID"}, {1001, "INFO_DATATYPE_HCY_SIZET3"}}},
        {interface_info_cmd_name, 0, 2, {{2, "INTERFACE_INFO_TLTYPE"}, {1000, "INTERFACE_INFO_CUSTOM_ID"}}},
        {port_info_cmd_name, 0, 12, {{12, "PORT_INFO_PORTNAME"}, {1000, "PORT_INFO_CUSTOM_ID"}}},
        {segment_info_cmd_name, 0, 4, {{4, "SEGMENT_INFO_DATA_SIZE"}, {1000, "SEGMENT_INFO_CUSTOM_ID"}}},
        {stream_info_cmd_name, 0, 15,
         {{15, "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR"}, {1000, "STREAM_INFO_HCY_NUM_TRANSMISSION_DROP"},
          {1001, "STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY"}, {1002, "STREAM_INFO_HCY_NUM_TRANSFORM_QUEUE_OVERRUN"}}},
        {tl_info_cmd_name, 0, 10, {{10, "TL_INFO_GENTL_VER_MINOR"}, {1000, "TL_INFO_CUSTOM_ID"}}},
        {url_info_cmd_name, 0, 10, {{10, "URL_INFO_FILENAME"}, {1000, "URL_INFO_CUSTOM_ID"}}},
    };
    // Checks each range without gaps, then the neighbours on both sides and 999, the value just
    // below the custom identifiers. The first sample labels the failure messages, so a table must
    // not have an empty sample list.
    for (const EnumTable& table : tables) {
        for (int32_t value = table.first; value <= table.last; ++value)
            EXPECT_FALSE(table.names(value).empty()) << table.samples.front().second << " " << value;
        EXPECT_TRUE(table.names(table.first - 1).empty()) << table.samples.front().second;
        EXPECT_TRUE(table.names(table.last + 1).empty()) << table.samples.front().second;
        EXPECT_TRUE(table.names(999).empty()) << table.samples.front().second;
        for (const auto& [value, name] : table.samples)
            EXPECT_EQ(table.names(value), name);
    }
}

TEST(EnumNames, ErrorCodes)
{
    EXPECT_EQ(gc_error_name(0), "GC_ERR_SUCCESS");
    // Error codes count downwards: -1001 to -1023 must all have names, while -1000 and -1024 on
    // either side must not. The custom code stands apart at -10000.
    for (int32_t code = -1001; code >= -1023; --code)
        EXPECT_FALSE(gc_error_name(code).empty()) << code;
    EXPECT_EQ(gc_error_name(-1023), "GC_ERR_AMBIGUOUS");
    EXPECT_EQ(gc_error_name(-10000), "GC_ERR_CUSTOM_ID");
    EXPECT_TRUE(gc_error_name(-1000).empty());
    EXPECT_TRUE(gc_error_name(-1024).empty());
    EXPECT_TRUE(gc_error_name(1).empty());
    // The first values after the additional identifiers of these two enumerations, which the table
    // test does not reach.
    EXPECT_TRUE(stream_info_cmd_name(1003).empty());
    EXPECT_TRUE(info_datatype_name(1002).empty());
}

} // namespace
} // namespace GenTL::Producer
