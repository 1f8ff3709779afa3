/*
 * Makes and renews device records and guards their current property set with one lock. A new
 * record and a renewed one both end in run_auto_steps, so the limits hold before anyone else sees
 * the record.
 */
#include "virtual_camera/RegisteredDevice.h"

#include "virtual_camera/AutoClampSteps.h"
#include "virtual_camera/FramePacing.h"

namespace VirtualCamera {

registered_device::registered_device(const GenTL::Producer::DeviceInfo& info) : info_(info)
{
    run_auto_steps();
}

std::shared_ptr<registered_device> registered_device::renew() const
{
    auto renewed = std::make_shared<registered_device>(info_);
    // One locked copy supplies both the start set and the stored sets, so they belong to the same
    // moment. The new record is still private here, so its fields are filled without its lock.
    user_set_slots slots = user_sets();
    // Must come before the slots are moved from.
    renewed->properties_ = slots.default_start_set();
    renewed->user_sets_ = std::move(slots);
    renewed->run_auto_steps();
    return renewed;
}

void registered_device::run_auto_steps()
{
    with_properties([](device_properties& p) {
        clamp_exposure_to_auto_limits(p);
        clamp_gain_to_auto_limits(p);
    });
}

float registered_device::effective_frame_rate() const
{
    return with_properties([](const device_properties& p) { return VirtualCamera::effective_frame_rate(p); });
}

device_properties registered_device::properties() const
{
    std::lock_guard lock(properties_mutex_);
    return properties_;
}

void registered_device::set_properties(const device_properties& properties)
{
    std::lock_guard lock(properties_mutex_);
    properties_ = properties;
}

user_set_slots registered_device::user_sets() const
{
    std::lock_guard lock(properties_mutex_);
    return user_sets_;
}

} // namespace VirtualCamera
