#pragma once
#include "gentl_producer/ModuleInterfaces.h"
#include "util/Error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace GenTL::Producer {

// A module's events: one slot per event type the module offers. The module owns its slots as
// members; each slot links itself into the module's source when it is constructed.
class EventSourceImpl : public IEventSource {
public:
    class event_ptr_base;
    template <typename T>
    class event_ptr;

    EventSourceImpl() = default;
    EventSourceImpl(const EventSourceImpl&) = delete;
    EventSourceImpl& operator=(const EventSourceImpl&) = delete;

    Error RegisterEvent(EVENT_TYPE iEventID, EVENT_HANDLE* phEvent) override;
    Error UnregisterEvent(EVENT_TYPE iEventID) override;

private:
    event_ptr_base* find_slot(EVENT_TYPE event_type) const;

    std::vector<event_ptr_base*> slots_;
};

// The slot of one event type. Its lock is taken exclusive to register and close the event, and
// shared by firing threads only while they copy the event pointer.
class EventSourceImpl::event_ptr_base {
public:
    event_ptr_base(EventSourceImpl& source, EVENT_TYPE event_type);
    virtual ~event_ptr_base();
    event_ptr_base(const event_ptr_base&) = delete;
    event_ptr_base& operator=(const event_ptr_base&) = delete;

    EVENT_TYPE event_type() const noexcept { return event_type_; }
    std::shared_mutex& lock() const noexcept { return lock_; }

    // The callers below hold the lock exclusive.
    virtual bool is_empty() const = 0;
    // Keeps a new event; empty when the factory gives none.
    virtual std::shared_ptr<IHandleTarget> create_event() = 0;
    // Takes the event out, drops its handle and closes it, so that its waiters wake.
    virtual void close_event() = 0;

protected:
    // Removes the event's handle and wakes whoever waits in it.
    static void close(IEvent& event);

private:
    EventSourceImpl& source_;
    mutable std::shared_mutex lock_;
    const EVENT_TYPE event_type_;
};

template <typename T>
class EventSourceImpl::event_ptr final : public event_ptr_base {
public:
    using factory_function = std::function<std::shared_ptr<T>()>;

    event_ptr(EventSourceImpl& source, EVENT_TYPE event_type, factory_function factory)
        : event_ptr_base(source, event_type), factory_(std::move(factory))
    {
    }

    ~event_ptr() override
    {
        std::unique_lock guard(lock());
        close_event();
    }

    // The registered event for firing, or nothing; the caller pushes after the lock is released.
    std::shared_ptr<T> get() const
    {
        std::shared_lock guard(lock());
        return event_;
    }

    bool is_empty() const override { return event_ == nullptr; }

    std::shared_ptr<IHandleTarget> create_event() override
    {
        event_ = factory_ ? factory_() : nullptr;
        return std::static_pointer_cast<IEvent>(event_);
    }

    void close_event() override
    {
        const std::shared_ptr<T> event = std::exchange(event_, nullptr);
        if (event)
            close(*event);
    }

private:
    std::shared_ptr<T> event_;
    factory_function factory_;
};

} // namespace GenTL::Producer
