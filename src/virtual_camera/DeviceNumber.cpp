/*
 * Numbers come from one atomic counter, so concurrent callers get different ones.
 */
#include "virtual_camera/DeviceNumber.h"

#include <atomic>

namespace VirtualCamera {

uint64_t next_device_number() noexcept
{
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1);
}

} // namespace VirtualCamera
