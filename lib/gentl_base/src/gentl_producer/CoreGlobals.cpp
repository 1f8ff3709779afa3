#include "gentl_producer/CoreGlobals.h"

#include "gentl_producer/SharedSlot.h"

namespace GenTL::Producer {

namespace {

SharedSlot<core_globals>& core_slot()
{
    // Never destroyed: objects that outlive static destruction still ask for the record.
    static auto* slot = new SharedSlot<core_globals>;
    return *slot;
}

} // namespace

std::mutex& core_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<core_globals> get_core_globals()
{
    if (std::shared_ptr<core_globals> core = core_slot().get())
        return core;
    auto core = std::make_shared<core_globals>();
    core_slot().set(core);
    return core;
}

std::shared_ptr<core_globals> find_core_globals()
{
    return core_slot().get();
}

void destroy_core_globals()
{
    core_slot().set(nullptr);
}

} // namespace GenTL::Producer
