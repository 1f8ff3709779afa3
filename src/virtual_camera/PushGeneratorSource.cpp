#include "virtual_camera/PushGeneratorSource.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/GeneratorSink.h"

namespace VirtualCamera {

push_generator_source_base::~push_generator_source_base() = default;

bool push_generator_source_base::offer_buffer(const buffer_ptr& buffer)
{
    {
        std::lock_guard lock{free_mutex_};
        if (stopping_)
            return false;
        free_.push_back(buffer);
    }
    worker_wake_.notify_all();
    return true;
}

GenTL::Error push_generator_source_base::configure(const GenTL::Producer::stream_image_format& /*format*/)
{
    {
        std::lock_guard lock{free_mutex_};
        stopping_ = false;
    }
    return start_worker();
}

generator_source_base::buffer_ptr push_generator_source_base::next_frame()
{
    std::lock_guard lock{finished_mutex_};
    if (finished_.empty())
        return {};
    auto oldest = std::move(finished_.back());
    finished_.pop_back();
    return oldest;
}

void push_generator_source_base::stop()
{
    {
        std::lock_guard lock{free_mutex_};
        stopping_ = true;
    }
    worker_wake_.notify_all();
    stop_worker();
    // The worker is gone: nobody else touches the queues now.
    std::vector<buffer_ptr> unfilled;
    {
        std::lock_guard lock{free_mutex_};
        unfilled.swap(free_);
    }
    std::vector<buffer_ptr> filled;
    {
        std::lock_guard lock{finished_mutex_};
        filled.swap(finished_);
    }
    for (const auto& buffer : unfilled)
        sink().deliver_buffer(buffer);
    // Oldest first, as the acquisition thread would have delivered them: the queue holds the newest at the front.
    for (auto buffer = filled.rbegin(); buffer != filled.rend(); ++buffer)
        sink().deliver_buffer(*buffer);
}

void push_generator_source_base::request_worker_stop()
{
    {
        std::lock_guard lock{free_mutex_};
        worker_stop_ = true;
    }
    worker_wake_.notify_all();
}

void push_generator_source_base::clear_worker_stop()
{
    std::lock_guard lock{free_mutex_};
    worker_stop_ = false;
}

void push_generator_source_base::rest(std::chrono::milliseconds length)
{
    std::unique_lock lock{free_mutex_};
    worker_wake_.wait_for(lock, length, [this] { return worker_stop_.load(); });
}

generator_source_base::buffer_ptr push_generator_source_base::wait_free_buffer()
{
    std::unique_lock lock{free_mutex_};
    worker_wake_.wait(lock, [this] { return stopping_ || worker_stop_ || !free_.empty(); });
    if (stopping_ || worker_stop_ || free_.empty())
        return {};
    auto newest = std::move(free_.back());
    free_.pop_back();
    lock.unlock();
    stamp_taken_buffer(*newest);
    return newest;
}

void push_generator_source_base::push_finished_buffer(const buffer_ptr& buffer)
{
    if (auto* device = sink().device_state())
        finish_buffer(*device, *buffer);
    // Queued even while stopping: handed on at once, the last frame would overtake the older finished
    // ones that stop() delivers after the worker has ended.
    std::lock_guard lock{finished_mutex_};
    finished_.insert(finished_.begin(), buffer);
}

} // namespace VirtualCamera
