#pragma once
#include "gentl_producer/DeviceInfo.h"
#include "virtual_camera/DeviceProperties.h"
#include "virtual_camera/StreamRuntimeState.h"
#include "virtual_camera/UserSets.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace VirtualCamera {

// The one record of a virtual device: its identity, its current property set, the state its
// stream shares with the frame transform, its life-cycle flags and its stored user sets.
// Feature writes change the properties on consumer threads while the acquisition thread reads
// them for every frame, so the current set and the user sets live under one property lock and
// are reached only through the accessors below; the acquisition takes one snapshot per frame.
class registered_device {
public:
    explicit registered_device(const GenTL::Producer::DeviceInfo& info);
    registered_device(const registered_device&) = delete;
    registered_device& operator=(const registered_device&) = delete;

    // A fresh record for a device renewed after a reset: same identity and user sets, current set
    // from the set that UserSetDefault names, everything else at its initial value.
    std::shared_ptr<registered_device> renew() const;

    // The automatic exposure and gain steps on the current set, as after writes of the features they follow. Runs
    // when the current set is made or replaced whole by a new record, a renewal or a user set load; a
    // configuration file's load runs them only for the values the file leaves out.
    void run_auto_steps();
    // The rate the acquisition paces at and ResultingFrameRate reads, worked out from the current set at each
    // read, so that no write of one of its inputs can leave it behind. Under the property lock, as the
    // acquisition's snapshots of each frame are.
    float effective_frame_rate() const;

    const GenTL::Producer::DeviceInfo& info() const noexcept { return info_; }

    // Set for devices made from the registry in test mode: test features and fixed counters.
    bool test_values() const noexcept { return test_values_.load(); }
    void set_test_values(bool on) noexcept { test_values_.store(on); }

    // A consistent copy of the current set.
    device_properties properties() const;
    void set_properties(const device_properties& properties);
    // Runs `access` on the current set under the property lock; keep it short, take no other lock in it.
    template <typename Access>
    decltype(auto) with_properties(Access&& access)
    {
        std::lock_guard lock(properties_mutex_);
        return std::forward<Access>(access)(properties_);
    }
    template <typename Access>
    decltype(auto) with_properties(Access&& access) const
    {
        std::lock_guard lock(properties_mutex_);
        return std::forward<Access>(access)(std::as_const(properties_));
    }

    // A consistent copy of the user sets.
    user_set_slots user_sets() const;
    // Runs `access` on the user sets and the current set together, under the property lock.
    template <typename Access>
    decltype(auto) with_user_sets(Access&& access)
    {
        std::lock_guard lock(properties_mutex_);
        return std::forward<Access>(access)(user_sets_, properties_);
    }

    stream_runtime_state& runtime() noexcept { return runtime_; }

    // Neither flag is ever cleared: a renewed device is a new record.
    bool reset_pending() const noexcept { return reset_pending_.load(); }
    bool removed() const noexcept { return removed_.load(); }
    void mark_reset_pending() noexcept { reset_pending_.store(true); }
    void mark_removed() noexcept { removed_.store(true); }
    // Neither removed nor waiting for its renewal.
    bool live() const noexcept { return !removed() && !reset_pending(); }

private:
    const GenTL::Producer::DeviceInfo info_;
    std::atomic<bool> test_values_{false};
    mutable std::mutex properties_mutex_; // guards properties_ and user_sets_
    device_properties properties_;
    stream_runtime_state runtime_;
    std::atomic<bool> reset_pending_{false};
    std::atomic<bool> removed_{false};
    user_set_slots user_sets_;
};

} // namespace VirtualCamera
