#pragma once
#include "gentl_producer/ErrorEvent.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace EventsTest {

using namespace GenTL;
using namespace GenTL::Producer;

// A module that offers what the producer's modules offer and fires on demand: EVENT_MODULE and
// EVENT_ERROR, and EVENT_REMOTE_DEVICE whose factory gives no event.
class FixtureModule : public IHandleTarget, public EventSourceImpl {
public:
    void fire(uint64_t event_id, const std::vector<uint8_t>& payload = {})
    {
        if (std::shared_ptr<GenApiEvent> event = module_event_.get())
            event->push_event_data(event_id, payload.data(), payload.size());
    }

    void fire_error(const Error& error)
    {
        if (std::shared_ptr<ErrorEvent> event = error_event_.get())
            event->push_error(error);
    }

private:
    event_ptr<ErrorEvent> error_event_{*this, EVENT_ERROR, [] { return std::make_shared<ErrorEvent>(); }};
    event_ptr<GenApiEvent> module_event_{*this, EVENT_MODULE,
                                         [] { return std::make_shared<GenApiEvent>(EVENT_MODULE); }};
    event_ptr<GenApiEvent> no_event_{*this, EVENT_REMOTE_DEVICE, [] { return nullptr; }};
};

// A handle target that is not an event source, as the remote device port is.
class FixturePort : public IHandleTarget {};

} // namespace EventsTest
