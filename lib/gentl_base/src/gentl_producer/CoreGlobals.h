#pragma once
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/ObjectTracker.h"

#include <memory>
#include <mutex>
#include <vector>

namespace GenTL::Producer {

// The producer's process-wide record, from the first initialisation to the last GCCloseLib.
// Members are destroyed in reverse order: open systems, factory, handle map, tracker.
struct core_globals {
    ObjectTracker tracker;
    HandleMap handle_map;
    std::unique_ptr<ISystemFactory> system_factory;
    std::vector<std::shared_ptr<ISystem>> open_systems;
};

// Serialises initialisation, close and the open-system list. Taken before any module lock.
std::mutex& core_mutex();

// The record, created when none exists. Callers hold the core mutex.
std::shared_ptr<core_globals> get_core_globals();
// The record or nothing; creates nothing. Any thread, any lock. The reference keeps the record
// alive for the caller even while the last GCCloseLib drops it.
std::shared_ptr<core_globals> find_core_globals();
// Drops the process's reference; the record goes with its last user.
void destroy_core_globals();

} // namespace GenTL::Producer
