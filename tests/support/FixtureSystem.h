#pragma once
#include "gentl_producer/ModuleInterfaces.h"

#include <atomic>
#include <optional>

// A system factory and system that stand in for the virtual camera in tests of the core. Tests
// that link this also get its definition of create_system_factory.
namespace GenTL::Testing {

struct FixtureOptions {
    bool factory_missing = false;               // create_system_factory gives nothing
    std::optional<Error> create_error;          // create_system fails with it
    bool get_info_throws = false;               // GetInfo throws std::runtime_error("fixture failure")
    uint32_t interface_count = 2;               // interfaces "if0", "if1", ...
};

struct FixtureCounters {
    std::atomic<int> factories_made{0};
    std::atomic<int> systems_made{0};
    std::atomic<int> interface_list_updates{0};
    std::atomic<int> close_all_interfaces{0};
};

FixtureOptions& fixture_options();
FixtureCounters& fixture_counters();

} // namespace GenTL::Testing
