#include "virtual_camera/FrameLock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The acquisition thread lets the lock go and asks again at once: a thread that was already waiting
// must get it first, or a feature change can starve behind a camera that runs flat out.
TEST(FrameLock, AWaitingThreadGoesBeforeTheNextFrame)
{
    VirtualCamera::FrameLock lock;
    std::string order; // written under the lock
    for (int round = 0; round < 50; ++round) {
        auto frame = lock.lock_for_frame();
        std::thread change([&] {
            std::lock_guard guard{lock};
            order += 'C';
        });
        while (!lock.has_waiters())
            std::this_thread::yield();
        frame.unlock();
        frame = lock.lock_for_frame();
        order += 'F';
        frame.unlock();
        change.join();
    }
    EXPECT_EQ(order, [] {
        std::string expected;
        for (int round = 0; round < 50; ++round)
            expected += "CF";
        return expected;
    }());
}

} // namespace
