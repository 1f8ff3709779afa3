/*
 * Checks the work pool through its reference count and its task queue. A task is a function
 * pointer plus an untyped `self`, so each test keeps the object behind `self` alive until the task
 * has finished. Completion is seen in two ways: a latch that the task counts down while the pool
 * lives on, or the last release, which drains the queue and joins the workers before it returns.
 * The later tests cover the process-wide pool, where every get hands out a reference that must be
 * released.
 */
#include <img_pipe/sync_primitives.h>
#include <img_pipe/transform_state.h>
#include <img_pipe/work_pool.h>

#include "ThreadName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace img_pipe::parallel_vexil;

// Drops the creator's reference at the end of a test.
struct pool_ref
{
    vexils_work_pool* pool;
    explicit pool_ref(const work_pool_config& config) : pool{create_work_pool(config)} {}
    ~pool_ref() { pool->release(); }
    vexils_work_pool* operator->() const { return pool; }
};

// Several workers may run copies of the same task at once, so the count is atomic. Tests read it
// after the last release, when no worker can still add to it.
struct counting_task
{
    std::atomic<int> runs{0};
    static void run(void* self) { ++static_cast<counting_task*>(self)->runs; }
    pool_task task() { return {this, &counting_task::run}; }
};

struct latch_task
{
    countdown_latch done;
    explicit latch_task(int count) : done{count} {}
    static void run(void* self) { static_cast<latch_task*>(self)->done.count_down(); }
    pool_task task() { return {this, &latch_task::run}; }
};

TEST(WorkPool, ThreadCountOfAConfiguration)
{
    // A positive `thread_count` wins outright, even 100 on 4 processors. Otherwise the processor
    // count decides, capped at 16 by default or at a positive `max_threads`: 32 processors give
    // 16, but 32 again with a cap of 40.
    struct row
    {
        int64_t thread_count, max_threads;
        unsigned processors;
        int64_t expected;
    };
    const row rows[] = {
        {0, 0, 32, 16},  {0, 0, 8, 8},     {0, 40, 32, 32}, {100, 0, 4, 100}, {0, 3, 8, 3},
        // No reported processors and non-positive counts still give a worker.
        {0, 0, 0, 1},    {-2, 0, 4, 4},    {0, -5, 32, 16}, {-1, -1, 0, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(pool_thread_count({nullptr, r.thread_count, r.max_threads, 0, false}, r.processors), r.expected)
            << r.thread_count << " " << r.max_threads << " " << r.processors;
}

TEST(WorkPool, NamePrefix)
{
    EXPECT_EQ(thread_name_prefix(nullptr), "");
    EXPECT_EQ(thread_name_prefix("vexils"), "vexils:");
    const std::string long_name(70, 'x');
    // 61 letters and the colon: the cut makes room for the separator instead of dropping it.
    std::string cut(62, 'x');
    cut.back() = ':';
    EXPECT_EQ(thread_name_prefix(long_name.c_str()), cut);
    EXPECT_EQ(worker_thread_name("vexils:", 3), "vexils:3");
    EXPECT_EQ(worker_thread_name("vexils:", 100), "vexils:0");
}

std::string name_of_worker(const work_pool_config& config)
{
    struct probe
    {
        std::string name;
        countdown_latch done{1};
        static void run(void* self)
        {
            auto& p = *static_cast<probe*>(self);
            p.name = current_thread_name();
            p.done.count_down();
        }
    } p;
    // Declared after `p`, so it is destroyed first: the worker is joined before the probe it
    // writes to goes away.
    pool_ref pool{config};
    const pool_task task{&p, &probe::run};
    EXPECT_TRUE(pool->enqueue_tasks(&task, 1));
    p.done.wait();
    return p.name;
}

TEST(WorkPool, WorkersCarryTheirName)
{
    EXPECT_EQ(name_of_worker({"vexils", 1, 0, 0, false}), "vexils:0");
    // The system keeps so many characters: the prefix is cut, the index stays.
    const std::string long_name(70, 'p');
    // Two characters are left for ":0"; with a limit of 15, 13 letters remain.
    std::string kept(platform::longest_thread_name - 2, 'p');
    kept += ":0";
    EXPECT_EQ(name_of_worker({long_name.c_str(), 1, 0, 0, false}), kept);
    // An unnamed worker keeps the name it inherited from the process.
    EXPECT_EQ(name_of_worker({nullptr, 1, 0, 0, false}), current_thread_name());
}

TEST(WorkPool, NonPositiveCountsStillRunTasks)
{
    pool_ref pool{{nullptr, -4, -1, 0, false}};
    EXPECT_GE(pool->worker_count(), 1u);
    latch_task t{1};
    const auto task = t.task();
    ASSERT_TRUE(pool->enqueue_tasks(&task, 1));
    t.done.wait();
}

TEST(WorkPool, EnqueueOfNoTasksSucceeds)
{
    pool_ref pool{{nullptr, 2, 0, 0, false}};
    EXPECT_TRUE(pool->enqueue_tasks(nullptr, 0));
}

TEST(WorkPool, TasksQueuedBeforeTheLastReleaseAllRun)
{
    counting_task counter;
    auto* pool = create_work_pool({nullptr, 3, 0, 0, false});
    // All 500 entries point at the one counter; with entry 17 emptied, 499 runs are expected.
    std::vector<pool_task> tasks(500, counter.task());
    tasks[17].run = nullptr; // skipped, not run
    ASSERT_TRUE(pool->enqueue_tasks(tasks.data(), tasks.size()));
    pool->release();
    EXPECT_EQ(counter.runs.load(), 499);
}

TEST(WorkPool, EnqueueAfterTheStopIsRefused)
{
    struct stop_watcher
    {
        worker_thread_pool* pool;
        std::atomic<bool> refused{false};
        static void run(void* self)
        {
            auto& w = *static_cast<stop_watcher*>(self);
            // An empty enqueue queues nothing and answers true until the pool stops, so it serves
            // as a probe. The watcher must hold no reference of its own: the release below would
            // then not be the last, and this loop would never end.
            while (w.pool->enqueue_tasks(nullptr, 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            w.refused = true;
        }
    };
    auto* pool = create_work_pool({nullptr, 1, 0, 0, false});
    stop_watcher watcher{pool};
    const pool_task task{&watcher, &stop_watcher::run};
    ASSERT_TRUE(pool->enqueue_tasks(&task, 1));
    pool->release(); // returns once the watcher saw the refusal and the worker was joined
    EXPECT_TRUE(watcher.refused.load());
}

TEST(WorkPool, AThrowingTaskLeavesTheWorkerRunning)
{
    pool_ref pool{{nullptr, 1, 0, 0, false}};
    latch_task t{1};
    // With a single worker, the second task can only run on the thread that caught the first one's
    // exception.
    const pool_task tasks[] = {{nullptr, [](void*) { throw std::runtime_error{"task failed"}; }}, t.task()};
    ASSERT_TRUE(pool->enqueue_tasks(tasks, 2));
    t.done.wait();
}

TEST(WorkPool, ReferencesKeepThePoolAlive)
{
    counting_task counter;
    auto* pool = create_work_pool({nullptr, 2, 0, 0, false});
    pool->add_ref();
    pool->release();
    const auto task = counter.task();
    EXPECT_TRUE(pool->enqueue_tasks(&task, 1));
    pool->release();
    EXPECT_EQ(counter.runs.load(), 1);
}

TEST(WorkPool, TheGlobalPoolIsSharedAndReplaceable)
{
    auto* first = get_global_work_pool();
    auto* second = get_global_work_pool();
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<vexils_work_pool*>(first)->name_prefix(), "vexils:");

    auto* own = create_work_pool({nullptr, 1, 0, 0, false});
    // The global slot takes its own reference and drops the one on the old pool, leaving `first`
    // and `second` as that pool's last two.
    set_global_work_pool(own);
    auto* third = get_global_work_pool();
    EXPECT_EQ(third, own);
    third->release();
    own->release(); // the global reference keeps it
    // The old global pool still serves the references taken before.
    counting_task counter;
    const auto task = counter.task();
    EXPECT_TRUE(first->enqueue_tasks(&task, 1));
    first->release();
    // The last reference to the old pool, so its queued task has run before the count is read.
    second->release();
    EXPECT_EQ(counter.runs.load(), 1);
    // Empties the slot so that the one-worker pool does not stay global for later tests.
    set_global_work_pool(nullptr);
}

TEST(WorkPool, AStateWithoutAConfiguredPoolTakesTheGlobalOne)
{
    auto state = img_pipe::create_transform_state({2, std::nullopt, false});
    auto* global = get_global_work_pool();
    EXPECT_EQ(state->pool.pool, global);
    EXPECT_EQ(state->pool.default_threads, 2);
    EXPECT_EQ(state->pool.active_threads, 1);
    global->release();
}

} // namespace
