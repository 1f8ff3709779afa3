#pragma once
#include <condition_variable>
#include <mutex>

namespace VirtualCamera {

// The lock around the production of a frame. The acquisition thread takes it again right after it
// lets it go, and a plain mutex is not fair: a feature change could wait for ever behind a camera
// that runs flat out. Every other thread that asks goes first; the acquisition thread waits its turn.
class FrameLock {
public:
    // BasicLockable, for every thread but the acquisition thread.
    void lock()
    {
        {
            std::lock_guard gate{gate_mutex_};
            ++waiting_;
        }
        mutex_.lock();
        {
            std::lock_guard gate{gate_mutex_};
            --waiting_;
        }
        turn_.notify_all();
    }
    void unlock() { mutex_.unlock(); }

    // The acquisition thread's lock, taken once no other thread waits for it.
    std::unique_lock<std::mutex> lock_for_frame()
    {
        {
            std::unique_lock gate{gate_mutex_};
            turn_.wait(gate, [this] { return waiting_ == 0; });
        }
        return std::unique_lock{mutex_};
    }

    bool has_waiters() const
    {
        std::lock_guard gate{gate_mutex_};
        return waiting_ > 0;
    }

private:
    std::mutex mutex_;
    mutable std::mutex gate_mutex_;
    std::condition_variable turn_;
    int waiting_ = 0; // threads in lock(); guarded by gate_mutex_
};

} // namespace VirtualCamera
