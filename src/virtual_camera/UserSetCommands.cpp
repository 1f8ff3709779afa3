/*
 * Carries out the load, save and default-choice commands on the stored property sets of one
 * device. Each one checks its arguments before it touches the sets inside with_user_sets, so a
 * refused call changes nothing. Loading goes on to the stream, which takes the set's trigger mode
 * and reopens its image source.
 */
#include "virtual_camera/UserSetCommands.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/RegisteredDevice.h"

namespace VirtualCamera {

namespace {

// Takes int64_t so that a uint32_t selector and an int32_t value both arrive unchanged: 4294967295
// stays too large and -1 stays negative, and both are refused.
bool is_user_set(int64_t value) noexcept
{
    return value >= 0 && value < static_cast<int64_t>(user_set_count);
}

GenTL::Error invalid_selector()
{
    return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "Invalid UserSet selected.");
}

} // namespace

GenTL::Error user_set_load(uint32_t selector, registered_device& state, DataStream& stream)
{
    if (stream.is_acquisition_started())
        return GenTL::Error(GenTL::GC_ERR_BUSY, "Invalid state.");
    if (!is_user_set(selector))
        return invalid_selector();
    // The mode is handed out of the callback, so the stream is called only after with_user_sets
    // has returned.
    const bool trigger_mode = state.with_user_sets([selector](user_set_slots& sets, device_properties& current) {
        current = sets.user_sets[selector];
        return current.TriggerMode;
    });
    // Has to follow the copy, so that the steps meet the loaded values.
    state.run_auto_steps();
    // The loaded set's trigger mode takes effect, so TriggerMode and the frames agree.
    stream.set_trigger_mode(trigger_mode);
    return stream.reopen_image_source();
}

GenTL::Error user_set_save(uint32_t selector, registered_device& state)
{
    if (!is_user_set(selector))
        return invalid_selector();
    // Element 0 must keep the defaults, because start_set_index falls back to it.
    if (selector == user_set_default)
        return GenTL::Error(GenTL::GC_ERR_ACCESS_DENIED, "UserSetDefault is not overwrite able.");
    state.with_user_sets([selector](user_set_slots& sets, device_properties& current) {
        sets.user_sets_dirty = true;
        sets.user_sets[selector] = current;
    });
    return {};
}

GenTL::Error set_user_set_default(registered_device& state, int32_t value)
{
    if (!is_user_set(value))
        return GenTL::Error(GenTL::GC_ERR_INVALID_VALUE);
    state.with_user_sets([value](user_set_slots& sets, device_properties&) { sets.UserSetDefault = value; });
    return {};
}

} // namespace VirtualCamera
