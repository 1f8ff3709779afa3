/*
 * Turns errors into fixed-size event records and reads such records back for the consumer.
 * push_error copies code and text into a record and queues it; data_info later extracts one value
 * from the bytes that the consumer passes in.
 */
#include "gentl_producer/ErrorEvent.h"

#include "gentl_producer/InfoWriters.h"

#include <fmt/format.h>

#include <cstring>
#include <string_view>

namespace GenTL::Producer {

ErrorEvent::ErrorEvent() : RecordQueueEvent(EVENT_ERROR, ErrorEventData::text_capacity) {}

void ErrorEvent::push_error(const Error& error)
{
    ErrorEventData record;
    record.code = error.code();
    // Writes at most one character less than the capacity, so the terminator set through
    // written.out still fits. Longer texts are cut off.
    const auto written = fmt::format_to_n(record.text, ErrorEventData::text_capacity - 1, "{}", error.text());
    *written.out = '\0';
    push(record);
}

// The record comes back from the consumer, so its text may lack a NUL: it is never read beyond the
// text field.
Error ErrorEvent::data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                            void* pOutBuffer, size_t* piOutSize)
{
    // Must precede any read, as the code and text below are taken at fixed offsets within
    // record_size bytes.
    if (iInSize < record_size)
        return Error(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small, expected {} bytes ({} provided)", record_size, iInSize);
    const auto* record = static_cast<const char*>(pInBuffer);
    int32_t code = 0;
    // Copied bytewise because the consumer's buffer need not be aligned for an integer.
    std::memcpy(&code, record + offsetof(ErrorEventData, code), sizeof code);
    const char* text = record + offsetof(ErrorEventData, text);

    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        return write_info_int32(piType, pOutBuffer, piOutSize, code);
    case EVENT_DATA_VALUE:
        return write_info_string(piType, pOutBuffer, piOutSize,
                                 std::string_view(text, strnlen(text, ErrorEventData::text_capacity)));
    case EVENT_DATA_NUMID:
        // The signed code is widened before it becomes unsigned, so -1002 is reported as
        // 18446744073709550614, and converting that back to a signed 64-bit number restores -1002.
        return write_info_uint64(piType, pOutBuffer, piOutSize, uint64_t(int64_t(code)));
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

} // namespace GenTL::Producer
