#pragma once
#include "gentl_producer/RecordQueueEvent.h"

#include <cstddef>
#include <cstdint>

namespace GenTL::Producer {

// One error as EventGetData hands it out: the code and its NUL-terminated text.
struct ErrorEventData {
    static constexpr size_t text_capacity = 256;

    int32_t code = 0;
    char text[text_capacity] = {};
};
static_assert(sizeof(ErrorEventData) == 260);

// The device's EVENT_ERROR event.
class ErrorEvent : public RecordQueueEvent<ErrorEventData> {
public:
    ErrorEvent();

    // The error's text is cut to 255 characters; a full queue drops the error silently.
    void push_error(const Error& error);

protected:
    Error data_info(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                    void* pOutBuffer, size_t* piOutSize) override;
};

} // namespace GenTL::Producer
