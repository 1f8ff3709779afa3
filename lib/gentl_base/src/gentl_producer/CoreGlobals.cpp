#include "gentl_producer/CoreGlobals.h"

#include "gentl_producer/SharedSlot.h"

#include <new>

namespace GenTL::Producer {

namespace {

SharedSlot<core_globals>& core_slot()
{
    // Never destroyed, and not on the heap either: objects that outlive static destruction still
    // ask for the record, and an unloaded library leaves nothing behind.
    using Slot = SharedSlot<core_globals>;
    alignas(Slot) static unsigned char storage[sizeof(Slot)];
    static Slot* const slot = new (storage) Slot;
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
