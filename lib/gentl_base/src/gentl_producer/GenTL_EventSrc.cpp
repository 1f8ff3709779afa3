/*
 * Registers and unregisters events on whatever module lies behind an event-source handle, by way
 * of its IEventSource interface. The source makes the event and writes its handle to phEvent,
 * which the event exports then take.
 */
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

// Exists to be referred to, so that a static link keeps this object file.
void GenTL::Producer::force_link_event_source() {}

namespace GenTL {

using namespace Producer;

namespace {

// Every module is an event source; its kind is not consulted, only whether it is one.
Expected<std::shared_ptr<IEventSource>> lookup_event_source(EVENTSRC_HANDLE hEventSrc)
{
    return lookup_module<IEventSource>(hEventSrc, "hEventSrc");
}

} // namespace

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    return run_export(
        {"GenTL::GCRegisterEvent"},
        [&] {
            return TraceArg::join({TraceArg::address("hEventSrc", hEventSrc),
                                   TraceArg::enumerated("iEventID", iEventID, event_type_name),
                                   TraceArg::pointee_address("phEvent", phEvent)});
        },
        [&] {
            // Unsupported event types and repeated registration are not caught here; the source
            // answers for both.
            return with_module(lookup_event_source(hEventSrc),
                               [&](IEventSource& source) { return source.RegisterEvent(iEventID, phEvent); });
        },
        [&] { return TraceArg::pointee_address("phEvent", phEvent); });
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    return run_export(
        {"GenTL::GCUnregisterEvent"},
        [&] {
            return TraceArg::join({TraceArg::address("hEventSrc", hEventSrc),
                                   TraceArg::enumerated("iEventID", iEventID, event_type_name)});
        },
        [&] {
            // The source and the event type together identify the registration, so no event handle
            // is needed.
            return with_module(lookup_event_source(hEventSrc),
                               [&](IEventSource& source) { return source.UnregisterEvent(iEventID); });
        });
}

} // namespace GenTL
