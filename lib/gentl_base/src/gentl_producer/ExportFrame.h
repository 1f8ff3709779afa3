#pragma once
// The frame every GenTL export runs in: entry trace, initialisation check, the export's own
// checks and its one module call (the body), exit trace, last error, and no exception ever
// crossing the C API (an escaped exception becomes -1001 with its text).
//
// Writing an export:
//
//   GC_API GenTL::TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
//   {
//       using namespace Producer;
//       return run_export({"GenTL::TLGetNumInterfaces"},
//           [&] { return TraceArg::join({TraceArg::address("hTL", hTL),
//                                        TraceArg::pointee("piNumIfaces", piNumIfaces)}); },
//           [&] {
//               return with_module(lookup_system(hTL),
//                                  [&](ISystem& system) { return system.GetNumInterfaces(piNumIfaces); });
//           },
//           [&] { return TraceArg::pointee("piNumIfaces", piNumIfaces); });
//   }
//
// The two renderers run only when a trace gate is open. The body makes the checks in the
// export's fixed order; the strong reference from a lookup lives in the body, so the object
// outlives the call even when another thread closes it. Exports that test arguments before the
// initialisation pass `ExportRules{.check_initialized = false}` and call `check_initialized()`
// themselves at the right place.
#include "gentl_producer/CallTrace.h"
#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/LastError.h"
#include "gentl_producer/Logging.h"

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace GenTL::Producer {

struct ExportRules {
    bool check_initialized = true;
    bool trace_failure = true;   // the life-cycle exports store a failure without exit trace
    bool store_last_error = true; // GCGetLastError returns its own failure without storing it
};

struct ExportCall {
    std::string_view name; // "GenTL::" and the export's name
    ExportRules rules = {};
    std::source_location where = std::source_location::current();
};

inline auto no_trace_arguments = [] { return std::string(); };

// -1002 without message unless the library is initialised.
Error check_initialized();

// Turns a handle into the module interface the export needs: -1006 "{name} == nullptr" for a
// null handle, -1006 "Unknown {name}" when the handle map does not hold a live object of it.
template <typename Module>
Expected<std::shared_ptr<Module>> lookup_module(const void* handle, std::string_view parameter);

// The transport layer's handle check: -1006 "hTL == nullptr" or "hTL is invalid".
Expected<std::shared_ptr<ISystem>> lookup_system(TL_HANDLE hTL);

// The lookup's error, or the result of `call` on the module it found.
template <typename Module, typename Call>
Error with_module(Expected<std::shared_ptr<Module>> module, Call&& call)
{
    if (!module)
        return std::move(module).error();
    return call(**module);
}

namespace TraceArg {
// iInfoCmd, piType, pBuffer, piSize of an info query as inputs.
std::string info_query(std::string_view command, int32_t iInfoCmd, EnumNameFunction names,
                       const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize);
// "*piType", the buffer rendered by its type and "*piSize" of an answered info query.
std::string info_answer(const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize);
} // namespace TraceArg

namespace detail {
Error current_exception_error() noexcept;
} // namespace detail

template <typename Inputs, typename Body, typename Outputs>
GC_ERROR run_export(const ExportCall& call, Inputs&& inputs, Body&& body, Outputs&& outputs) noexcept
{
    Error result;
    try {
        if (const LoggerPtr logger = api_trace_entry_logger())
            trace_call_begin(*logger, call.name, inputs(), call.where);
        if (call.rules.check_initialized)
            result = check_initialized();
        if (result.ok())
            result = body();
    } catch (...) {
        result = detail::current_exception_error();
    }
    try {
        if (result.ok() || call.rules.trace_failure) {
            if (const LoggerPtr logger = api_trace_exit_logger()) {
                if (result.failed())
                    trace_call_failed(*logger, call.name, result, call.where);
                else if (logger->should_log(spdlog::level::trace))
                    trace_call_succeeded(*logger, call.name, outputs(), call.where);
            }
        }
    } catch (...) {
        // a trace that cannot be written does not change the call's result
    }
    return call.rules.store_last_error ? set_last_error_and_return(result) : result.code();
}

template <typename Inputs, typename Body>
GC_ERROR run_export(const ExportCall& call, Inputs&& inputs, Body&& body) noexcept
{
    return run_export(call, std::forward<Inputs>(inputs), std::forward<Body>(body), no_trace_arguments);
}

template <typename Module>
Expected<std::shared_ptr<Module>> lookup_module(const void* handle, std::string_view parameter)
{
    if (handle == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "{} == nullptr", parameter);
    HandleMap::Found found = get_handle_map()->lookup(handle);
    std::shared_ptr<Module> module;
    if constexpr (handle_kind_of<Module> >= 0) {
        if (found.kind == handle_kind_of<Module>)
            module = std::static_pointer_cast<Module>(std::move(found.target));
    }
    if (module == nullptr && found.target != nullptr)
        module = std::dynamic_pointer_cast<Module>(std::move(found.target));
    if (module == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "Unknown {}", parameter);
    return module;
}

} // namespace GenTL::Producer
