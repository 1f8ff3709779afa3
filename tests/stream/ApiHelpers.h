/*
 * Wraps the GenTL C calls that stream tests repeat and opens the library with one fixture stream.
 * The wrappers turn out-parameters into return values and report a failed call without ending the
 * test, so a caller may go on with a zero or null value. A test calls open first, then uses the
 * stream's handle for the C API and the shared pointer for the object behind it; TearDown closes
 * both.
 */
#pragma once
#include "StreamFixture.h"

#include <GenTL/GenTL.h>
#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Short forms of the C API calls the stream tests make.
namespace StreamTest {

struct LastError {
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string text;
};

inline LastError last_error()
{
    LastError error;
    // Zeroed so that the text is an empty string when the call writes nothing.
    char text[256] = {};
    size_t size = sizeof text;
    GenTL::GCGetLastError(&error.code, text, &size);
    error.text = text;
    return error;
}

// The call's result and the last error it left, checked together.
#define EXPECT_GENTL_ERROR(call, expected_code, expected_text)   \
    do {                                                         \
        EXPECT_EQ((call), (expected_code));                      \
        const ::StreamTest::LastError error_ = ::StreamTest::last_error(); \
        EXPECT_EQ(error_.code, (expected_code));                 \
        EXPECT_EQ(error_.text, (expected_text));                 \
    } while (false)

template <typename T>
T stream_info(DS_HANDLE stream, STREAM_INFO_CMD cmd)
{
    // T has to match the size of the command's data, as sizeof T is all the call learns about the
    // destination; the data type it reports back is not checked.
    T value{};
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof value;
    EXPECT_EQ(GenTL::DSGetInfo(stream, cmd, &type, &value, &size), GC_ERR_SUCCESS);
    return value;
}

template <typename T>
T buffer_info(DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd)
{
    T value{};
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof value;
    EXPECT_EQ(GenTL::DSGetBufferInfo(stream, buffer, cmd, &type, &value, &size), GC_ERR_SUCCESS);
    return value;
}

inline std::vector<BUFFER_HANDLE> alloc_buffers(DS_HANDLE stream, size_t count, size_t size = 64)
{
    std::vector<BUFFER_HANDLE> buffers(count);
    // The private pointers count up from 1, so none is null and a test can tell the buffers apart:
    // the third one carries 3.
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(GenTL::DSAllocAndAnnounceBuffer(stream, size, reinterpret_cast<void*>(i + 1), &buffers[i]),
                  GC_ERR_SUCCESS);
    return buffers;
}

inline EVENT_HANDLE register_new_buffer_event(DS_HANDLE stream)
{
    EVENT_HANDLE event = nullptr;
    EXPECT_EQ(GenTL::GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    return event;
}

// The buffer handed out next, or nothing when the wait failed.
inline std::optional<EVENT_NEW_BUFFER_DATA> next_buffer(EVENT_HANDLE event, uint64_t timeout_ms = 0)
{
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    // With the default timeout of zero this polls and does not wait. A timeout and any other error
    // both give an empty result.
    if (GenTL::EventGetData(event, &data, &size, timeout_ms) != GC_ERR_SUCCESS)
        return std::nullopt;
    return data;
}

// The library initialised in one of its modes, with one open fixture stream.
class StreamTestBase : public testing::Test {
protected:
    void open(bool exclusive = true, bool big_endian_chunks = false)
    {
        // A failure here leaves open but not the calling test, and the stream then stays null.
        ASSERT_EQ(exclusive ? GenTL::GCInitLib() : GenTL::GCInitLibShared(), GC_ERR_SUCCESS);
        opened_ = std::make_unique<OpenedStream>();
        hStream = opened_->device.open_stream(big_endian_chunks);
        stream = opened_->stream();
    }

    // The test's own reference goes first, then the opened device, and the library last. A test
    // may close early although TearDown closes again: the resets then do nothing and the result of
    // GCCloseLib is not looked at.
    void close()
    {
        stream.reset();
        opened_.reset();
        GenTL::GCCloseLib();
    }

    void TearDown() override { close(); }

    DS_HANDLE hStream = nullptr;
    std::shared_ptr<FixtureStream> stream;

private:
    std::unique_ptr<OpenedStream> opened_;
};

} // namespace StreamTest
