#pragma once
#include <memory>
#include <mutex>

namespace GenTL::Producer {

// A shared reference that any thread may read while another replaces it. Reads copy the
// reference under a small leaf mutex; the replaced reference is released outside it, so no
// destructor runs under the lock.
template <typename T>
class SharedSlot {
public:
    std::shared_ptr<T> get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

    // Returns the previous reference; the caller decides where it goes.
    std::shared_ptr<T> exchange(std::shared_ptr<T> value)
    {
        std::lock_guard lock(mutex_);
        value_.swap(value);
        return value;
    }

    void set(std::shared_ptr<T> value) { std::shared_ptr<T> previous = exchange(std::move(value)); }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

} // namespace GenTL::Producer
