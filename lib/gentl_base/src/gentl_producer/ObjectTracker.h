#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace GenTL::Producer {

namespace Util {

// Base of every module object and buffer: counted per type while it lives, so that objects a
// consumer never released can be found. The type name must be a static text; types are told
// apart by the text's address.
class TrackedObject {
public:
    explicit TrackedObject(const char* type_name);
    TrackedObject(const TrackedObject& other);
    TrackedObject& operator=(const TrackedObject&) { return *this; } // identity stays with the object
    virtual ~TrackedObject();

    const char* type_name() const noexcept { return type_name_; }

private:
    const char* type_name_;
};

} // namespace Util

// Live objects per type in 32 slots. The mutex is a leaf: nothing else is locked or called,
// and no object is destroyed, while it is held.
class ObjectTracker {
public:
    static constexpr size_t slot_count = 32;

    // A 33rd type name is not tracked.
    void add(const char* type_name, const Util::TrackedObject* object);
    void remove(const char* type_name, const Util::TrackedObject* object);
    // Reports the live objects per named slot to the general logger at debug when there are any; returns the
    // total.
    uint64_t dump();

private:
    struct Slot {
        const char* type_name = nullptr;
        std::vector<const Util::TrackedObject*> objects;
    };
    Slot* find_slot(const char* type_name);

    std::mutex mutex_;
    std::array<Slot, slot_count> slots_;
};

} // namespace GenTL::Producer
