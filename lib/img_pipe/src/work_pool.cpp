#include "img_pipe/work_pool.h"

#include <platform/thread.h>

#include <algorithm>

namespace img_pipe::parallel_vexil {
namespace {

constexpr int64_t default_max_threads = 16;
constexpr size_t max_prefix_characters = 61;
constexpr size_t reserved_tasks = 64;
// The system cuts a thread name at its longest; cut the prefix instead, so that the index stays readable.
std::string fitted_thread_name(const std::string& name)
{
    if (name.size() <= platform::longest_thread_name)
        return name;
    const auto colon = name.rfind(':');
    const std::string suffix = colon == std::string::npos ? std::string{} : name.substr(colon);
    return name.substr(0, platform::longest_thread_name - suffix.size()) + suffix;
}

platform::thread_priority os_priority(int32_t priority) noexcept
{
    if (priority >= 2)
        return platform::thread_priority::highest;
    return priority == 1 ? platform::thread_priority::above_normal : platform::thread_priority::normal;
}

void run_task(const pool_task& task) noexcept
{
    if (task.run == nullptr)
        return;
    // A throwing task must not end its worker.
    try {
        task.run(task.context);
    } catch (...) {
    }
}

struct global_pool_slot
{
    std::mutex mutex;
    worker_thread_pool* pool = nullptr;

    ~global_pool_slot()
    {
        if (pool != nullptr)
            pool->release();
    }
};

global_pool_slot& global_slot()
{
    static global_pool_slot slot;
    return slot;
}

} // namespace

int64_t pool_thread_count(const work_pool_config& config, unsigned processors) noexcept
{
    if (config.thread_count > 0)
        return config.thread_count;
    const int64_t available = std::max<int64_t>(1, processors);
    const int64_t cap = config.max_threads > 0 ? config.max_threads : default_max_threads;
    return std::min(available, cap);
}

int64_t pool_thread_count(const work_pool_config& config) noexcept
{
    return pool_thread_count(config, platform::processor_count());
}

std::string thread_name_prefix(const char* name)
{
    if (name == nullptr)
        return {};
    std::string prefix{name};
    if (prefix.size() > max_prefix_characters)
        prefix.resize(max_prefix_characters);
    return prefix + ':';
}

std::string worker_thread_name(const std::string& prefix, int64_t index)
{
    return prefix + std::to_string(index % 100);
}

vexils_work_pool::vexils_work_pool(const work_pool_config& config)
    : thread_name_prefix_{thread_name_prefix(config.name)}
{
    const int64_t count = pool_thread_count(config);
    queue_.reserve(reserved_tasks);
    threads_.reserve(static_cast<size_t>(count));
    // The workers see the members as initialized here: starting a thread synchronizes with its first step.
    try {
        for (int64_t i = 0; i < count; ++i)
            threads_.emplace_back([this, i, priority = config.priority, set = config.set_priority] {
                worker_loop(i, priority, set);
            });
    } catch (...) {
        stop_and_join();
        throw;
    }
}

vexils_work_pool::~vexils_work_pool()
{
    stop_and_join();
}

void vexils_work_pool::add_ref() noexcept
{
    ref_count_.fetch_add(1);
}

void vexils_work_pool::release() noexcept
{
    if (ref_count_.fetch_sub(1) == 1)
        delete this;
}

bool vexils_work_pool::enqueue_tasks(const pool_task* tasks, size_t count)
{
    {
        std::lock_guard lock{queue_mutex_};
        if (stopping_.load(std::memory_order_acquire))
            return false;
        queue_.insert(queue_.end(), tasks, tasks + count);
    }
    queue_semaphore_.release(static_cast<int64_t>(count));
    return true;
}

bool vexils_work_pool::run_next_task()
{
    pool_task task;
    {
        std::lock_guard lock{queue_mutex_};
        if (queue_.empty())
            return false;
        task = queue_.front();
        queue_.erase(queue_.begin());
    }
    run_task(task);
    return true;
}

void vexils_work_pool::worker_loop(int64_t index, int32_t priority, bool set_priority)
{
    if (!thread_name_prefix_.empty())
        platform::set_current_thread_name(fitted_thread_name(worker_thread_name(thread_name_prefix_, index)));
    if (set_priority)
        platform::set_current_thread_priority(os_priority(priority));
    while (true) {
        queue_semaphore_.acquire();
        if (stopping_.load(std::memory_order_acquire))
            break;
        run_next_task();
    }
    // Tasks queued before the stop still run.
    while (run_next_task()) {
    }
}

void vexils_work_pool::stop_and_join() noexcept
{
    {
        // Under the queue lock, so that no enqueue can slip in between its check and its append.
        std::lock_guard lock{queue_mutex_};
        stopping_.store(true);
    }
    // No fence needed: each worker's next acquire locks the semaphore's mutex after this release, which follows
    // the store, so the load after it sees the stop; each worker then leaves with one of these units.
    queue_semaphore_.release(static_cast<int64_t>(threads_.size()));
    for (auto& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

vexils_work_pool* create_work_pool(const work_pool_config& config)
{
    return new vexils_work_pool{config};
}

worker_thread_pool* get_global_work_pool()
{
    auto& slot = global_slot();
    std::lock_guard lock{slot.mutex};
    if (slot.pool == nullptr)
        slot.pool = create_work_pool({"vexils", 0, 0, 0, false});
    slot.pool->add_ref();
    return slot.pool;
}

void set_global_work_pool(worker_thread_pool* pool)
{
    auto& slot = global_slot();
    std::lock_guard lock{slot.mutex};
    if (pool != nullptr)
        pool->add_ref();
    if (slot.pool != nullptr)
        slot.pool->release();
    slot.pool = pool;
}

} // namespace img_pipe::parallel_vexil
