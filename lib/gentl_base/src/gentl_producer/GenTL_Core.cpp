#include "gentl_producer/GenTL_Core.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/TransportLayerInfo.h"

#include <GenTL/GenTL_producer_ext.h>

#include <algorithm>
#include <atomic>

namespace GenTL::Producer {

namespace {

std::atomic<int32_t> init_count{0};
std::atomic<bool> exclusive_mode{false};
std::atomic<bool> relaxed_minimum{false};

Error missing_factory()
{
    return Error(GC_ERR_ERROR, "Internal Error: g_pSystemFactory == nullptr");
}

// The record's factory, made on first need. Callers hold the core mutex.
ISystemFactory* get_system_factory(core_globals& core)
{
    if (core.system_factory == nullptr)
        core.system_factory = create_system_factory();
    return core.system_factory.get();
}

void* handle_of(ISystem& system)
{
    return static_cast<IHandleTarget*>(&system);
}

// The last GCCloseLib's close of every open system, in list order. Caller holds the core mutex.
void close_all_systems(core_globals& core)
{
    for (const std::shared_ptr<ISystem>& system : core.open_systems) {
        system->CloseAllInterfaces();
        core.handle_map.remove(handle_of(*system));
    }
    core.open_systems.clear();
}

// One more initialisation, exclusive or shared, once the factory exists. Caller holds the core mutex.
Error start_library(bool exclusive)
{
    const std::shared_ptr<core_globals> core = get_core_globals();
    if (get_system_factory(*core) == nullptr)
        return missing_factory();
    ++init_count;
    if (exclusive)
        exclusive_mode = true;
    relaxed_minimum = exclusive;
    return {};
}

// Whether one more system may open now. Caller holds the core mutex.
Error check_system_can_open()
{
    if (!is_initialized()) // a GCCloseLib came between the export's check and here
        return Error(GC_ERR_NOT_INITIALIZED);
    if (exclusive_mode.load() && !get_core_globals()->open_systems.empty())
        return Error(GC_ERR_RESOURCE_IN_USE, "Module already opened");
    return {};
}

// GCInitLib and GCInitLibShared store a failure without an exit trace and need no initialisation.
constexpr ExportRules life_cycle_rules{.check_initialized = false, .trace_failure = false};

} // namespace

// Without a transport layer linked in there is no factory, and initialisation is refused. The
// producer module links the virtual camera's definition, which takes the place of this one.
[[gnu::weak]] std::unique_ptr<ISystemFactory> create_system_factory()
{
    return nullptr;
}

bool is_initialized() noexcept
{
    return init_count.load() > 0;
}

bool relaxed_announce_minimum() noexcept
{
    return relaxed_minimum.load();
}

Error tl_open(TL_HANDLE* phTL)
{
    std::shared_ptr<core_globals> core; // keeps the factory alive while the setup is read without the mutex
    ISystemFactory* factory = nullptr;
    {
        std::lock_guard lock(core_mutex());
        if (Error refused = check_system_can_open(); refused.failed())
            return refused;
        core = get_core_globals();
        factory = get_system_factory(*core);
        if (factory == nullptr)
            return missing_factory();
    }
    std::unique_ptr<SystemSetup> setup = factory->read_system_setup();
    std::lock_guard lock(core_mutex());
    if (find_core_globals() != core) // the last GCCloseLib came while the setup was read
        return Error(GC_ERR_NOT_INITIALIZED);
    if (Error refused = check_system_can_open(); refused.failed())
        return refused;
    Expected<std::shared_ptr<ISystem>> created = factory->create_system(std::move(setup));
    if (!created)
        return std::move(created).error();
    std::shared_ptr<ISystem> system = std::move(created).value();
    if (system == nullptr)
        return Error(GC_ERR_ERROR, "Internal Error: system == nullptr");
    core->open_systems.push_back(system);
    *phTL = core->handle_map.add("system", system);
    system->UpdateInterfaceList(nullptr, 0); // a system whose first update fails still opens
    return {};
}

Error tl_close(ISystem& system)
{
    system.CloseAllInterfaces();
    std::vector<std::shared_ptr<ISystem>> closed; // released after the core mutex
    {
        std::lock_guard lock(core_mutex());
        const std::shared_ptr<core_globals> core = find_core_globals();
        if (core == nullptr) // the last GCCloseLib has closed it already
            return {};
        auto& systems = core->open_systems;
        const auto first = std::partition(systems.begin(), systems.end(),
                                          [&](const std::shared_ptr<ISystem>& s) { return s.get() != &system; });
        closed.assign(std::make_move_iterator(first), std::make_move_iterator(systems.end()));
        systems.erase(first, systems.end());
        core->handle_map.remove(handle_of(system));
    }
    return {};
}

std::vector<std::shared_ptr<ISystem>> get_open_systems()
{
    std::lock_guard lock(core_mutex());
    return get_core_globals()->open_systems;
}

} // namespace GenTL::Producer

namespace GenTL {

using namespace Producer;

GC_API GCInitLib(void)
{
    return run_export({"GenTL::GCInitLib", life_cycle_rules}, no_trace_arguments, []() -> Error {
        std::lock_guard lock(core_mutex());
        if (init_count.load() > 0)
            return Error(GC_ERR_RESOURCE_IN_USE, "GCInitLib called twice");
        return start_library(true);
    });
}

GC_API GCInitLibShared(void)
{
    return run_export({"GenTL::GCInitLibShared", life_cycle_rules}, no_trace_arguments, []() -> Error {
        std::lock_guard lock(core_mutex());
        if (exclusive_mode.load())
            return Error(GC_ERR_RESOURCE_IN_USE, "GCInitLib has been called, initialized in exclusive mode");
        return start_library(false);
    });
}

GC_API GCCloseLib(void)
{
    return run_export({"GenTL::GCCloseLib", life_cycle_rules}, no_trace_arguments, []() -> Error {
        std::lock_guard lock(core_mutex());
        if (init_count.load() == 0)
            return Error(GC_ERR_NOT_INITIALIZED);
        if (--init_count > 0)
            return {};
        exclusive_mode = false;
        // Threads still inside an export keep their own reference to the record.
        if (const std::shared_ptr<core_globals> core = find_core_globals()) {
            close_all_systems(*core);
            destroy_core_globals();
        }
        return {};
    });
}

GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::GCGetInfo"},
        [&] { return TraceArg::info_query("iInfoCmd", iInfoCmd, tl_info_cmd_name, piType, pBuffer, piSize); },
        [&]() -> Error {
            std::lock_guard lock(core_mutex());
            if (!is_initialized())
                return Error(GC_ERR_NOT_INITIALIZED);
            const std::shared_ptr<core_globals> core = get_core_globals();
            ISystemFactory* factory = get_system_factory(*core);
            if (factory == nullptr)
                return missing_factory();
            return get_tl_info(factory->transport_layer_info(), iInfoCmd, piType, pBuffer, piSize);
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    return run_export(
        {"GenTL::GCGetLastError", ExportRules{.store_last_error = false}},
        [&] {
            return TraceArg::join({TraceArg::pointee_enumerated("piErrorCode", piErrorCode, gc_error_name),
                                   TraceArg::address("static_cast<void*>(sErrText)", sErrText),
                                   TraceArg::pointee("piSize", piSize)});
        },
        [&] { return get_last_error(piErrorCode, sErrText, piSize); },
        [&] {
            return TraceArg::join({TraceArg::pointee_enumerated("piErrorCode", piErrorCode, gc_error_name),
                                   TraceArg::text("sErrText", sErrText), TraceArg::pointee("piSize", piSize)});
        });
}

} // namespace GenTL
