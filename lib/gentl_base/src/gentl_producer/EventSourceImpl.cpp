/*
 * Opens and closes a module's events by type. Slots enter the list in their constructor and leave
 * it in their destructor, so the source must outlive them. RegisterEvent and UnregisterEvent find
 * the slot, take its lock exclusive and then change event and handle together, so two threads
 * cannot both fill one slot.
 */
#include "gentl_producer/EventSourceImpl.h"

#include "gentl_producer/HandleMap.h"

#include <algorithm>

namespace GenTL::Producer {

EventSourceImpl::event_ptr_base::event_ptr_base(EventSourceImpl& source, EVENT_TYPE event_type)
    : source_(source), event_type_(event_type)
{
    source_.slots_.push_back(this);
}

EventSourceImpl::event_ptr_base::~event_ptr_base() { std::erase(source_.slots_, this); }

void EventSourceImpl::event_ptr_base::close(IEvent& event)
{
    // The handle goes first, so no new lookup finds the event by the time its waiters wake.
    get_handle_map()->remove(static_cast<IHandleTarget*>(&event));
    event.close_by_parent();
}

EventSourceImpl::event_ptr_base* EventSourceImpl::find_slot(EVENT_TYPE event_type) const
{
    const auto found = std::find_if(slots_.begin(), slots_.end(),
                                    [event_type](const event_ptr_base* slot) { return slot->event_type() == event_type; });
    return found == slots_.end() ? nullptr : *found;
}

Error EventSourceImpl::RegisterEvent(EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    if (phEvent == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "phEvent == nullptr");
    event_ptr_base* slot = find_slot(iEventID);
    if (slot == nullptr)
        return Error(GC_ERR_NOT_IMPLEMENTED);

    EVENT_HANDLE handle = nullptr;
    {
        std::unique_lock guard(slot->lock());
        if (slot->is_empty()) {
            if (std::shared_ptr<IHandleTarget> event = slot->create_event())
                handle = get_handle_map()->add("Event", event, handle_kind_event);
        }
    }
    // Still null when the slot was already filled or the factory gave no event; *phEvent is left
    // unwritten in either case.
    if (handle == nullptr)
        return Error(GC_ERR_RESOURCE_IN_USE);
    *phEvent = handle;
    return {};
}

Error EventSourceImpl::UnregisterEvent(EVENT_TYPE iEventID)
{
    event_ptr_base* slot = find_slot(iEventID);
    if (slot == nullptr)
        return Error(GC_ERR_NOT_IMPLEMENTED);
    std::unique_lock guard(slot->lock());
    if (slot->is_empty())
        return Error(GC_ERR_NOT_INITIALIZED, "Event was not registered previously");
    slot->close_event();
    return {};
}

} // namespace GenTL::Producer
