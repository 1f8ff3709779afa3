// The work pool when the system refuses a thread: an address-space limit, which only Linux sets this way.
#include <img_pipe/work_pool.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace {

using namespace img_pipe::parallel_vexil;

int64_t mapped_bytes()
{
    std::ifstream statm{"/proc/self/statm"};
    int64_t pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// Two workers fit under the address-space limit, the third cannot get its stack.
[[noreturn]] void start_pool_beyond_the_address_space()
{
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    const auto stack_bytes = static_cast<int64_t>(stack.rlim_cur == RLIM_INFINITY ? 8 << 20 : stack.rlim_cur);
    const rlimit limit{static_cast<rlim_t>(mapped_bytes() + 5 * stack_bytes / 2),
                       static_cast<rlim_t>(mapped_bytes() + 5 * stack_bytes / 2)};
    setrlimit(RLIMIT_AS, &limit);
    try {
        auto* pool = create_work_pool({"failing", 64, 0, 0, false});
        pool->release();
        std::_Exit(2);
    } catch (const std::system_error&) {
        std::_Exit(0);
    }
    std::_Exit(3);
}

TEST(WorkPoolDeathTest, AFailedThreadStartJoinsTheStartedWorkersAndReportsTheError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer runtimes reserve more address space than the limit leaves";
#endif
#if defined(QRV_TESTS_UNDER_EMULATOR)
    GTEST_SKIP() << "the death test executes the test binary again, which only the emulator can run";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_pool_beyond_the_address_space(), ::testing::ExitedWithCode(0), "");
}

} // namespace
