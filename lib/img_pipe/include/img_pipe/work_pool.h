#pragma once

#include "img_pipe/sync_primitives.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace img_pipe::parallel_vexil {

// One unit of work: run(context). A task whose run is null is skipped.
struct pool_task
{
    void* context = nullptr;
    void (*run)(void* context) = nullptr;
};

// A reference-counted pool of worker threads.
struct worker_thread_pool
{
    virtual ~worker_thread_pool() = default;
    virtual void add_ref() noexcept = 0;
    // Drops one reference; the last one stops the pool, runs what is queued, joins the workers and frees the pool.
    virtual void release() noexcept = 0;
    // Queues the tasks in order; false, with nothing queued, once the pool is stopping.
    virtual bool enqueue_tasks(const pool_task* tasks, size_t count) = 0;
};

struct work_pool_config
{
    const char* name = nullptr; // prefix of the worker-thread names; null leaves the workers unnamed
    int64_t thread_count = 0;   // 0 or less: automatic
    int64_t max_threads = 0;    // cap of the automatic count; 0 or less: 16
    int32_t priority = 0;       // Windows thread priority value
    bool set_priority = false;
};

// The workers a configuration yields on a machine with the given processor count; always at least one.
int64_t pool_thread_count(const work_pool_config& config, unsigned processors) noexcept;
int64_t pool_thread_count(const work_pool_config& config) noexcept;

// The name prefix of a configuration: the name cut to 61 characters followed by ":", empty for no name.
std::string thread_name_prefix(const char* name);
// A worker's name: the prefix and the decimal digits of index mod 100.
std::string worker_thread_name(const std::string& prefix, int64_t index);

class vexils_work_pool final : public worker_thread_pool {
public:
    // Starts the workers; when a thread cannot be started, the ones already running are stopped and joined and the
    // system error is passed on.
    explicit vexils_work_pool(const work_pool_config& config);
    ~vexils_work_pool() override;
    vexils_work_pool(const vexils_work_pool&) = delete;
    vexils_work_pool& operator=(const vexils_work_pool&) = delete;

    void add_ref() noexcept override;
    void release() noexcept override;
    bool enqueue_tasks(const pool_task* tasks, size_t count) override;

    size_t worker_count() const noexcept { return threads_.size(); }
    const std::string& name_prefix() const noexcept { return thread_name_prefix_; }

private:
    void worker_loop(int64_t index, int32_t priority, bool set_priority);
    bool run_next_task();
    void stop_and_join() noexcept;

    std::atomic<int32_t> ref_count_{1};
    std::vector<std::thread> threads_;
    std::mutex queue_mutex_;
    std::vector<pool_task> queue_;
    counting_semaphore queue_semaphore_;
    std::atomic<bool> stopping_{false};
    std::string thread_name_prefix_;
};

// A new pool with one reference held by the caller.
vexils_work_pool* create_work_pool(const work_pool_config& config);

// The process-wide pool "vexils", made on first use, with one reference taken for the caller.
worker_thread_pool* get_global_work_pool();

// Replaces the process-wide pool: the old one loses the global reference, the new one (may be null) gains one.
void set_global_work_pool(worker_thread_pool* pool);

} // namespace img_pipe::parallel_vexil
