#include "gentl_producer/HandleMap.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/ForceLink.h"
#include "gentl_producer/Logging.h"

#include <GenTL/GenTL_producer_ext.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace GenTL::Producer {

void* HandleMap::add(std::string name, const std::shared_ptr<IHandleTarget>& target, int32_t kind)
{
    void* handle = target.get();
    std::unique_lock lock(lock_);
    entries_.push_back(Entry{handle, std::move(name), target, kind});
    return handle;
}

void HandleMap::remove(const void* handle)
{
    std::optional<Entry> removed; // destroyed after the lock is released
    {
        std::unique_lock lock(lock_);
        const auto found =
            std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& e) { return e.handle == handle; });
        if (found == entries_.end())
            return;
        removed.emplace(std::move(*found));
        entries_.erase(found);
    }
}

HandleMap::Found HandleMap::lookup(const void* handle) const
{
    std::shared_lock lock(lock_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& e) { return e.handle == handle; });
    if (found == entries_.end())
        return {};
    // lock() never revives an object whose last owner is already gone.
    return Found{found->target.lock(), found->kind};
}

// Debug level: a live handle is one the consumer holds open, and a dead entry one whose object is being
// destroyed right now (its destructor removes it). Whether any are left once everything is closed is for the
// caller to judge from the count.
uint64_t HandleMap::dump_handle_map() const
{
    const LoggerPtr logger = logger_for_level(spdlog::level::debug);
    std::unique_lock lock(lock_);
    if (entries_.empty() || logger == nullptr)
        return entries_.size();
    logger->debug("{} handles left alive:", entries_.size());
    for (const Entry& entry : entries_) {
        // expired() decides without taking a share, so no destructor can run here.
        if (entry.target.expired())
            logger->debug("  {} (dead)", entry.name);
        else
            logger->debug("  {} @ {}", entry.name, fmt::ptr(entry.handle));
    }
    return entries_.size();
}

std::shared_ptr<HandleMap> get_handle_map()
{
    if (std::shared_ptr<core_globals> core = find_core_globals())
        return std::shared_ptr<HandleMap>(core, &core->handle_map);
    return std::make_shared<HandleMap>();
}

} // namespace GenTL::Producer

GC_IMPORT_EXPORT uint64_t GenTL::HandleMapCount(void)
{
    try {
        return Producer::get_handle_map()->dump_handle_map();
    } catch (...) {
        return 0; // nothing may escape to the consumer
    }
}

void GenTL::Producer::force_link_handle_map() {}
