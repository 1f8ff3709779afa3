// The timer the acquisition thread sleeps to its deadlines with.
#include <platform/precise_timer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(PreciseTimer, ASleepEndsNoEarlierThanItsDeadline)
{
    platform::precise_timer timer;
    for (const auto length : {0ms, 1ms, 5ms, 20ms}) {
        const auto deadline = steady_clock::now() + length;
        timer.sleep_until(deadline);
        EXPECT_GE(steady_clock::now(), deadline) << length.count() << " ms";
    }
}

// A sleep of an hour ends when another thread wakes it; a hang fails the test by its time-out.
TEST(PreciseTimer, AWakeEndsTheSleepUnderWay)
{
    platform::precise_timer timer;
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        timer.wake();
    });
    timer.sleep_until(steady_clock::now() + 1h);
    waker.join();
}

TEST(PreciseTimer, AWakeBeforeTheSleepEndsTheNextOneAtOnceAndOnlyIt)
{
    platform::precise_timer timer;
    timer.wake();
    timer.sleep_until(steady_clock::now() + 1h);
    const auto deadline = steady_clock::now() + 5ms;
    timer.sleep_until(deadline);
    EXPECT_GE(steady_clock::now(), deadline);
}

} // namespace
