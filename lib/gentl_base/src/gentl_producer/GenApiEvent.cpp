/*
 * Queues feature events as fixed-size records and decodes a record that the consumer hands back.
 * push_event_data fills one record and passes it to the inherited queue; data_info reads the ID
 * and payload from the consumer's bytes alone, so it needs neither the queue nor its mutex.
 */
#include "gentl_producer/GenApiEvent.h"

#include "gentl_producer/InfoWriters.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace GenTL::Producer {

GenApiEvent::GenApiEvent(EVENT_TYPE event_type)
    : RecordQueueEvent(event_type, GenApiEventData::data_capacity)
{
}

void GenApiEvent::push_event_data(uint64_t event_id, const void* data, size_t size, std::optional<uint64_t> timestamp,
                                  std::optional<uint64_t> value)
{
    GenApiEventData record;
    record.event_id = event_id;
    // An absent timestamp or value is stored as 0, and the present flag tells it from a real 0.
    record.timestamp = timestamp.value_or(0);
    record.timestamp_present = timestamp.has_value();
    record.value = value.value_or(0);
    record.value_present = value.has_value();
    record.data_size = data == nullptr ? 0 : std::min(size, GenApiEventData::data_capacity);
    if (record.data_size != 0)
        std::memcpy(record.data, data, record.data_size);
    push(record);
}

// The record comes back from the consumer: every read stays inside its first iInSize bytes and
// inside the record's layout, whatever its data_size field claims.
Error GenApiEvent::data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                             INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    if (iInSize < header_size)
        return Error(GC_ERR_INVALID_PARAMETER, "iInSize too small");
    const auto* record = static_cast<const uint8_t*>(pInBuffer);
    uint64_t event_id = 0;
    uint64_t data_size = 0;
    // Read with memcpy because the consumer's buffer need not be aligned for a uint64_t.
    std::memcpy(&event_id, record + offsetof(GenApiEventData, event_id), sizeof event_id);
    std::memcpy(&data_size, record + offsetof(GenApiEventData, data_size), sizeof data_size);
    // With iInSize 60 and a claimed size of 100, the minimum of 100, 600 and 12 gives 12 bytes.
    // The check against header_size above keeps the subtraction from wrapping.
    data_size = std::min<uint64_t>({data_size, GenApiEventData::data_capacity, iInSize - header_size});

    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        // Upper-case hex without a prefix: 255 gives "FF".
        return write_info_string(piType, pOutBuffer, piOutSize, fmt::format("{:X}", event_id));
    case EVENT_DATA_VALUE:
        return write_info_buffer(piType, pOutBuffer, piOutSize, record + header_size, size_t(data_size));
    case EVENT_DATA_NUMID:
        return write_info_uint64(piType, pOutBuffer, piOutSize, event_id);
    default:
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

} // namespace GenTL::Producer
