/*
 * Carries the C event calls over to the IEvent object behind the event handle, using the same
 * run_export and with_module path for lookup, call and trace. EventGetData is the exception: it
 * switches off the frame's own failure trace and passes its result through traced_get_data_result,
 * which decides by error code and log level whether the failure is shown.
 */
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

// Has no effect at run time; referring to it draws this object file out of a static library.
void GenTL::Producer::force_link_event() {}

namespace GenTL {

using namespace Producer;

namespace {

// Resolves the handle to a shared_ptr, so a holder such as a waiting EventGetData shares ownership
// of the event.
Expected<std::shared_ptr<IEvent>> lookup_event(EVENT_HANDLE hEvent) { return lookup_module<IEvent>(hEvent, "hEvent"); }

// A wait ended by EventKill is routine for a consumer that stops its own waits, so it shows only at
// trace level; every other failure shows as in every export.
Error traced_get_data_result(Error result, const std::source_location& where = std::source_location::current())
{
    // Success leaves before the logger is fetched, so the usual case costs no logging work.
    if (result.ok())
        return result;
    // Without a logger nothing is traced, and the result is returned all the same.
    if (LoggerPtr logger = api_trace_exit_logger()) {
        // With the logger at debug level, GC_ERR_ABORT is skipped while GC_ERR_TIMEOUT, for
        // example, is traced; at trace level both are. The consumer receives the code either way.
        if (result.code() != GC_ERR_ABORT || logger->should_log(spdlog::level::trace))
            trace_call_failed(*logger, "GenTL::EventGetData", result, where);
    }
    return result;
}

} // namespace

// trace_failure must stay false while traced_get_data_result is used, or a failure could be traced
// twice and aborted waits would show again.
GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    return run_export(
        {"GenTL::EventGetData", {.trace_failure = false}},
        [&] {
            return TraceArg::join({TraceArg::address("hEvent", hEvent), TraceArg::address("pBuffer", pBuffer),
                                   TraceArg::pointee("piSize", piSize), TraceArg::value("iTimeout", iTimeout)});
        },
        [&] {
            // The default source_location is evaluated at this call, so the trace points here and
            // not into the helper.
            return traced_get_data_result(with_module(
                lookup_event(hEvent), [&](IEvent& event) { return event.GetData(pBuffer, piSize, iTimeout); }));
        },
        [&] { return TraceArg::join({QRV_DUMP_BUFFER(pBuffer, *piSize), TraceArg::pointee("piSize", piSize)}); });
}

// Spells its trace out by hand because it has an input and an output buffer, and info_query takes
// no names for its pointers.
GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                        INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    return run_export(
        {"GenTL::EventGetDataInfo"},
        [&] {
            return TraceArg::join({TraceArg::address("hEvent", hEvent), TraceArg::address("pInBuffer", pInBuffer),
                                   TraceArg::value("iInSize", iInSize),
                                   TraceArg::enumerated("iInfoCmd", iInfoCmd, event_data_info_cmd_name),
                                   TraceArg::pointee_enumerated("piType", piType, info_datatype_name),
                                   TraceArg::address("pOutBuffer", pOutBuffer),
                                   TraceArg::pointee("piOutSize", piOutSize)});
        },
        [&] {
            return with_module(lookup_event(hEvent), [&](IEvent& event) {
                return event.GetDataInfo(pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
            });
        },
        [&] {
            return TraceArg::join({TraceArg::pointee_enumerated("piType", piType, info_datatype_name),
                                   QRV_DUMP_VOID_PTR(pOutBuffer, piType), TraceArg::pointee("piOutSize", piOutSize)});
        });
}

GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::EventGetInfo"},
        [&] {
            return TraceArg::join({TraceArg::address("hEvent", hEvent),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, event_info_cmd_name, piType, pBuffer,
                                                        piSize)});
        },
        [&] {
            return with_module(lookup_event(hEvent),
                               [&](IEvent& event) { return event.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API EventFlush(EVENT_HANDLE hEvent)
{
    return run_export({"GenTL::EventFlush"}, [&] { return TraceArg::address("hEvent", hEvent); },
                      [&] { return with_module(lookup_event(hEvent), [](IEvent& event) { return event.Flush(); }); });
}

// Takes the event handle alone, so it is meant to be called from a thread other than the one
// waiting in EventGetData.
GC_API EventKill(EVENT_HANDLE hEvent)
{
    return run_export({"GenTL::EventKill"}, [&] { return TraceArg::address("hEvent", hEvent); },
                      [&] { return with_module(lookup_event(hEvent), [](IEvent& event) { return event.Kill(); }); });
}

} // namespace GenTL
