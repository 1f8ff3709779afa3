#include "gentl_producer/ObjectTracker.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/Logging.h"

#include <GenTL/GenTL_producer_ext.h>

#include <algorithm>

namespace GenTL::Producer {

namespace Util {

TrackedObject::TrackedObject(const char* type_name) : type_name_(type_name)
{
    // The local reference keeps the record alive while this thread registers.
    if (std::shared_ptr<core_globals> core = find_core_globals())
        core->tracker.add(type_name_, this);
}

TrackedObject::TrackedObject(const TrackedObject& other) : TrackedObject(other.type_name_) {}

TrackedObject::~TrackedObject()
{
    if (std::shared_ptr<core_globals> core = find_core_globals())
        core->tracker.remove(type_name_, this);
}

} // namespace Util

ObjectTracker::Slot* ObjectTracker::find_slot(const char* type_name)
{
    const auto found =
        std::find_if(slots_.begin(), slots_.end(), [type_name](const Slot& s) { return s.type_name == type_name; });
    return found == slots_.end() ? nullptr : &*found;
}

void ObjectTracker::add(const char* type_name, const Util::TrackedObject* object)
{
    if (type_name == nullptr)
        return;
    std::lock_guard lock(mutex_);
    Slot* slot = find_slot(type_name);
    if (slot == nullptr)
        slot = find_slot(nullptr);
    if (slot == nullptr)
        return;
    slot->type_name = type_name;
    slot->objects.push_back(object);
}

void ObjectTracker::remove(const char* type_name, const Util::TrackedObject* object)
{
    if (type_name == nullptr)
        return;
    std::lock_guard lock(mutex_);
    if (Slot* slot = find_slot(type_name))
        std::erase(slot->objects, object);
}

// Debug level: live objects are those of the modules and buffers the consumer holds open. Whether any are left
// once everything is closed is for the caller to judge from the count.
uint64_t ObjectTracker::dump()
{
    const LoggerPtr logger = logger_for_level(spdlog::level::debug);
    std::lock_guard lock(mutex_);
    uint64_t total = 0;
    for (const Slot& slot : slots_)
        total += slot.objects.size();
    if (total == 0 || logger == nullptr)
        return total;
    logger->debug("{} objects left alive", total);
    for (const Slot& slot : slots_) {
        if (slot.type_name != nullptr)
            logger->debug("  {}: {}", slot.type_name, slot.objects.size());
    }
    return total;
}

} // namespace GenTL::Producer

GC_IMPORT_EXPORT uint64_t GenTL::ObjectTrackerCount(void)
{
    try {
        if (std::shared_ptr<Producer::core_globals> core = Producer::find_core_globals())
            return core->tracker.dump();
    } catch (...) {
        // nothing may escape to the consumer
    }
    return 0;
}
