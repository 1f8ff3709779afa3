#include "img_pipe/sync_primitives.h"

namespace img_pipe::parallel_vexil {

void counting_semaphore::release(int64_t units)
{
    if (units <= 0)
        return;
    {
        std::lock_guard lock{mutex_};
        count_ += units;
    }
    if (units == 1)
        available_.notify_one();
    else
        available_.notify_all();
}

void counting_semaphore::acquire()
{
    std::unique_lock lock{mutex_};
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

void countdown_latch::count_down()
{
    std::lock_guard lock{mutex_};
    if (--count_ == 0)
        reached_zero_.notify_all();
}

void countdown_latch::wait()
{
    std::unique_lock lock{mutex_};
    reached_zero_.wait(lock, [this] { return count_ <= 0; });
}

} // namespace img_pipe::parallel_vexil
