#pragma once
#include "gentl_producer/HandleMap.h"
#include "util/Error.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace GenTL::Producer {

// The open children of a module (devices of an interface, streams of a device), keyed by ID.
// A child being opened holds its ID with an empty pointer, so that the mutex is never held
// while the child is made, registered, closed or dropped. Once the parent closed its children it
// takes no new ones: an open that found the parent before the close would leave a child nothing
// can reach.
template <typename Child>
class OpenChildren {
public:
    using Map = std::map<std::string, std::shared_ptr<Child>, std::less<>>;

    // Makes the child through `create`, registers its handle and keeps it. `in_use` is the answer
    // for an ID that is open or being opened; `abandon` closes a child whose parent closed its
    // children while it was made.
    template <typename Create, typename Abandon>
    Expected<void*> open(const std::string& id, Error in_use, Create&& create, Abandon&& abandon)
    {
        switch (reserve(id)) {
        case reservation::in_use: return in_use;
        case reservation::parent_closed: return Error(GC_ERR_ABORT, "The parent of '{}' was closed", id);
        case reservation::made: break;
        }
        Expected<std::shared_ptr<Child>> created = create();
        if (!created || created.value() == nullptr) {
            cancel(id);
            if (!created)
                return std::move(created).error();
            return Error(GC_ERR_ERROR, "Internal Error: nothing made for '{}'", id);
        }
        std::shared_ptr<Child> child = std::move(created).value();
        void* const handle = get_handle_map()->add(id, child);
        if (!fill(id, child)) {
            abandon(*child);
            return Error(GC_ERR_ABORT, "'{}' was closed while it was opened", id);
        }
        return handle;
    }

    // The open child with exactly this ID, or nothing.
    std::shared_ptr<Child> find(std::string_view id) const
    {
        std::lock_guard lock(mutex_);
        const auto entry = children_.find(id);
        return entry == children_.end() ? nullptr : entry->second;
    }

    // Takes this child out; a newer child under the same ID stays.
    std::shared_ptr<Child> take(std::string_view id, const Child* child)
    {
        std::lock_guard lock(mutex_);
        const auto entry = children_.find(id);
        if (entry == children_.end() || entry->second.get() != child)
            return nullptr;
        std::shared_ptr<Child> taken = std::move(entry->second);
        children_.erase(entry);
        return taken;
    }

    // Takes every child out, in ID order, for good; children being opened are abandoned.
    Map take_all()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        return std::exchange(children_, Map());
    }

private:
    enum class reservation { made, in_use, parent_closed };

    reservation reserve(const std::string& id)
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return reservation::parent_closed;
        return children_.try_emplace(id).second ? reservation::made : reservation::in_use;
    }

    void cancel(std::string_view id)
    {
        std::lock_guard lock(mutex_);
        if (const auto entry = children_.find(id); entry != children_.end() && entry->second == nullptr)
            children_.erase(entry);
    }

    bool fill(std::string_view id, const std::shared_ptr<Child>& child)
    {
        std::lock_guard lock(mutex_);
        const auto entry = children_.find(id);
        if (entry == children_.end() || entry->second != nullptr)
            return false;
        entry->second = child;
        return true;
    }

    mutable std::mutex mutex_;
    Map children_;
    bool closed_ = false;
};

} // namespace GenTL::Producer
