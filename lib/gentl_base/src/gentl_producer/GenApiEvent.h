#pragma once
#include "gentl_producer/RecordQueueEvent.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace GenTL::Producer {

// One GenApi feature event as it is queued and as EventGetData hands it out (little-endian).
struct GenApiEventData {
    static constexpr size_t data_capacity = 600;

    uint64_t event_id = 0;
    uint64_t timestamp = 0;
    uint8_t timestamp_present = 0;
    uint8_t padding_1[7] = {};
    uint64_t value = 0;
    uint8_t value_present = 0;
    uint8_t padding_2[7] = {};
    uint64_t data_size = 0;
    uint8_t data[data_capacity] = {};
};
static_assert(sizeof(GenApiEventData) == 648);
static_assert(offsetof(GenApiEventData, data_size) == 40);
static_assert(offsetof(GenApiEventData, data) == 48);

// The EVENT_MODULE and EVENT_REMOTE_DEVICE event: list changes and the device's test events.
class GenApiEvent : public RecordQueueEvent<GenApiEventData> {
public:
    static constexpr size_t header_size = offsetof(GenApiEventData, data);

    explicit GenApiEvent(EVENT_TYPE event_type);

    // A full queue drops the notification silently; a payload beyond 600 bytes is cut.
    void push_event_data(uint64_t event_id, const void* data, size_t size, std::optional<uint64_t> timestamp = {},
                         std::optional<uint64_t> value = {});

protected:
    Error data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                    void* pOutBuffer, size_t* piOutSize) override;
};

} // namespace GenTL::Producer
