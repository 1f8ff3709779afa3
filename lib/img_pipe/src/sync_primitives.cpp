#include "img_pipe/sync_primitives.h"

#include <platform/address_wait.h>

namespace img_pipe::parallel_vexil {

void counting_semaphore::release(int64_t units)
{
    if (units <= 0)
        return;
    count_.fetch_add(units);
    releases_.fetch_add(1);
    if (units == 1)
        platform::wake_one(releases_);
    else
        platform::wake_all(releases_);
}

void counting_semaphore::acquire()
{
    while (true) {
        // Read before the count: a release after the count was found empty has changed it, so the wait returns.
        const uint32_t seen = releases_.load();
        int64_t available = count_.load();
        while (available > 0)
            if (count_.compare_exchange_weak(available, available - 1))
                return;
        platform::wait_while_equal(releases_, seen);
    }
}

void countdown_latch::count_down()
{
    if (count_.fetch_sub(1) != 1)
        return;
    reached_zero_.store(1);
    platform::wake_all(reached_zero_);
}

void countdown_latch::wait()
{
    while (reached_zero_.load() == 0)
        platform::wait_while_equal(reached_zero_, 0);
}

} // namespace img_pipe::parallel_vexil
