#pragma once
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"

#include <cstdint>
#include <memory>

namespace GenTL::Producer {

inline constexpr uint16_t interface_list_changed_event_id = 0x4001;
inline constexpr uint16_t device_list_changed_event_id = 0x3001;

// Tells a registered GenApi event that a module's list changed: the payload is the 16-bit
// event ID, little-endian. Without a registered event nothing happens.
inline void fire_list_changed(const EventSourceImpl::event_ptr<GenApiEvent>& slot, uint16_t event_id)
{
    if (const std::shared_ptr<GenApiEvent> event = slot.get()) {
        const uint8_t payload[] = {static_cast<uint8_t>(event_id & 0xFF), static_cast<uint8_t>(event_id >> 8)};
        event->push_event_data(event_id, payload, sizeof payload);
    }
}

} // namespace GenTL::Producer
