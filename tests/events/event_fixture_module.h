#pragma once
#include "gentl_producer/ErrorEvent.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace EventsTest {

using namespace GenTL;
using namespace GenTL::Producer;

// Tells a test when a waiter has looked at the queue: from then on the waiter holds the event's
// mutex until it sleeps on the condition variable, so whatever the test does next under that
// mutex (push, kill, close) comes after the waiter has started to wait.
class ObservedEvent : public GenApiEvent {
public:
    ObservedEvent() : GenApiEvent(EVENT_MODULE) {}

    int looks() const { return looks_.load(); }
    void await_look_after(int seen) const
    {
        while (looks_.load() == seen)
            looks_.wait(seen);
    }

protected:
    size_t queued_count(Lock& lock) override
    {
        ++looks_;
        looks_.notify_all();
        return GenApiEvent::queued_count(lock);
    }

private:
    std::atomic<int> looks_{0};
};

// A module that offers what the producer's modules offer and fires on demand: EVENT_MODULE and
// EVENT_ERROR, and EVENT_REMOTE_DEVICE whose factory gives no event.
class FixtureModule : public IHandleTarget, public EventSourceImpl {
public:
    void fire(uint64_t event_id, const std::vector<uint8_t>& payload = {})
    {
        if (std::shared_ptr<ObservedEvent> event = module_event_.get())
            event->push_event_data(event_id, payload.data(), payload.size());
    }

    void fire_error(const Error& error)
    {
        if (std::shared_ptr<ErrorEvent> event = error_event_.get())
            event->push_error(error);
    }

    std::shared_ptr<ObservedEvent> module_event() const { return module_event_.get(); }

private:
    event_ptr<ErrorEvent> error_event_{*this, EVENT_ERROR, [] { return std::make_shared<ErrorEvent>(); }};
    event_ptr<ObservedEvent> module_event_{*this, EVENT_MODULE, [] { return std::make_shared<ObservedEvent>(); }};
    event_ptr<GenApiEvent> no_event_{*this, EVENT_REMOTE_DEVICE, [] { return nullptr; }};
};

// A handle target that is not an event source, as the remote device port is.
class FixturePort : public IHandleTarget {};

} // namespace EventsTest
