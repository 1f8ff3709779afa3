#include <pixel_convert/portable/portable_registry.h>

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

namespace {

TEST(PortableRegistryConcurrency, TwoFirstCallersBothSeeTheFilledTable)
{
    std::array<pixel_convert::conversion_backend_table, 2> seen;
    std::latch start{2};
    std::array<std::thread, 2> threads;
    for (size_t i = 0; i < threads.size(); ++i) {
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            seen[i] = pixel_convert::portable::get_portable_backend_table();
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& table : seen) {
        EXPECT_EQ(table.cpu_mask, 1u);
        EXPECT_EQ(table.table_getters.size(), 36u);
        EXPECT_EQ(table.dynamic_resolvers.size(), 3u);
        EXPECT_EQ(table.param_resolvers.size(), 2u);
    }
}

} // namespace
