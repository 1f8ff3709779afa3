/*
 * Supplies the core with a system factory and a system whose answers come from one shared set of
 * options and whose calls are tallied in one shared set of counters. A test sets the options
 * first; create_system_factory then yields a factory or nothing, and the factory's create_system
 * yields a system or the chosen error. Both sets last as long as the process, so values set by one
 * test are still there for the next.
 */
#include "FixtureSystem.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/InfoWriters.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/ObjectTracker.h"

#include <fmt/format.h>

#include <stdexcept>

namespace GenTL::Testing {

FixtureOptions& fixture_options()
{
    // Built on first use, so it is ready even when another static object asks for it during
    // start-up.
    static FixtureOptions options;
    return options;
}

FixtureCounters& fixture_counters()
{
    static FixtureCounters counters;
    return counters;
}

namespace {

using namespace Producer;

// Interfaces exist here only as a count and as IDs; opening one or asking for its info answers
// GC_ERR_NOT_IMPLEMENTED.
class FixtureSystem final : public ISystem, public Util::TrackedObject {
public:
    FixtureSystem() : TrackedObject("FixtureSystem") { ++fixture_counters().systems_made; }

    Error GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override
    {
        // Thrown before any output is written, so the caller's buffer and size are as they were.
        if (fixture_options().get_info_throws)
            throw std::runtime_error("fixture failure");
        return get_tl_info(producer_tl_info(), iInfoCmd, piType, pBuffer, piSize);
    }
    Error GetNumInterfaces(uint32_t* piNumIfaces) override
    {
        if (piNumIfaces == nullptr)
            return Error(GC_ERR_INVALID_PARAMETER, "piNumIfaces == nullptr");
        *piNumIfaces = fixture_options().interface_count;
        return {};
    }
    Error GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize) override
    {
        // With the default count of 2, indices 0 and 1 give "if0" and "if1", and 2 is refused.
        if (iIndex >= fixture_options().interface_count)
            return Error(GC_ERR_INVALID_INDEX, "iIndex >= numIfaces");
        return write_string_value(sID, piSize, fmt::format("if{}", iIndex));
    }
    Error GetInterfaceInfo(const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
    Error OpenInterface(const char*, IF_HANDLE*) override { return Error(GC_ERR_NOT_IMPLEMENTED); }
    Error UpdateInterfaceList(bool8_t* pbChanged, uint64_t) override
    {
        // Counted before the pointer is looked at, so a call with a null pbChanged counts too.
        ++fixture_counters().interface_list_updates;
        if (pbChanged != nullptr)
            *pbChanged = true;
        return {};
    }
    void CloseAllInterfaces() override { ++fixture_counters().close_all_interfaces; }
    Error OnInterfaceClosed(IInterface&) override { return {}; }
    SystemIdentity GetIdentity() override { return {}; }
};

class FixtureFactory final : public ISystemFactory {
public:
    FixtureFactory() { ++fixture_counters().factories_made; }
    const TransportLayerInfo& transport_layer_info() override { return producer_tl_info(); }
    Expected<std::shared_ptr<ISystem>> create_system(std::unique_ptr<SystemSetup>) override
    {
        // The error is checked first, so a refused creation leaves systems_made unchanged.
        if (fixture_options().create_error)
            return *fixture_options().create_error;
        return std::shared_ptr<ISystem>(std::make_shared<FixtureSystem>());
    }
    void reserved_hook() override {}
};

} // namespace

} // namespace GenTL::Testing

std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    // Logging is set up before the option is checked, so it is also in place when no factory is
    // returned.
    init_logging("VirtualCamera");
    if (Testing::fixture_options().factory_missing)
        return nullptr;
    return std::make_unique<Testing::FixtureFactory>();
}
