#include <img_pipe/sync_primitives.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace img_pipe::parallel_vexil;

constexpr int rounds = 2000;

// Each round, every worker takes exactly one unit of one batch release; a release that woke fewer sleepers than
// it gave units would leave the round, and the test, hung.
TEST(CountingSemaphore, ABatchReleaseWakesASleeperPerUnit)
{
    constexpr int workers = 4;
    counting_semaphore units;
    counting_semaphore taken;
    std::vector<std::unique_ptr<counting_semaphore>> next_round;
    for (int k = 0; k < workers; ++k)
        next_round.push_back(std::make_unique<counting_semaphore>());
    std::vector<std::thread> threads;
    for (int k = 0; k < workers; ++k)
        threads.emplace_back([&, k] {
            for (int r = 0; r < rounds; ++r) {
                units.acquire();
                taken.release(1);
                next_round[k]->acquire();
            }
        });
    for (int r = 0; r < rounds; ++r) {
        units.release(workers);
        for (int k = 0; k < workers; ++k)
            taken.acquire();
        for (auto& gate : next_round)
            gate->release(1);
    }
    for (auto& thread : threads)
        thread.join();
}

// Two threads hand one unit back and forth, each asleep while the other runs: a lost wake-up hangs the test.
TEST(CountingSemaphore, SingleReleasesHandOverEveryUnit)
{
    counting_semaphore to_worker;
    counting_semaphore to_caller;
    int64_t handed = 0;
    std::thread worker{[&] {
        for (int r = 0; r < rounds; ++r) {
            to_worker.acquire();
            ++handed;
            to_caller.release(1);
        }
    }};
    for (int r = 0; r < rounds; ++r) {
        to_worker.release(1);
        to_caller.acquire();
    }
    worker.join();
    EXPECT_EQ(handed, rounds);
}

// The waiter frees each latch as soon as its wait returns, while the last counting thread may still be in
// count_down: under AddressSanitizer a count-down that touched the latch after its last decrement fails here.
TEST(CountdownLatch, ItsWaiterMayFreeItAtOnce)
{
    constexpr int counters = 2;
    counting_semaphore start;
    std::atomic<countdown_latch*> current{nullptr};
    std::vector<std::thread> threads;
    for (int k = 0; k < counters; ++k)
        threads.emplace_back([&] {
            for (int r = 0; r < rounds; ++r) {
                start.acquire();
                current.load()->count_down();
            }
        });
    for (int r = 0; r < rounds; ++r) {
        auto latch = std::make_unique<countdown_latch>(counters);
        current.store(latch.get());
        start.release(counters);
        latch->wait();
    }
    for (auto& thread : threads)
        thread.join();
}

TEST(CountdownLatch, ANonPositiveCountIsReachedAtOnce)
{
    for (const int64_t count : {0, -3}) {
        countdown_latch latch{count};
        latch.wait();
    }
}

} // namespace
