#include <img/row_levels.h>
#include <img/test_pattern.h>

#include "StartLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Each test runs in a process of its own, so these callers make the first choice of the rows' level together.
TEST(RowLevelsConcurrency, FirstCallersAllRunTheProcessorsHighestLevel)
{
    constexpr size_t callers = 8;
    std::array<img::row_level, callers> seen{};
    std::array<std::vector<uint8_t>, callers> rows;
    GenTL::Testing::StartLine start{callers};
    std::array<std::thread, callers> threads;
    for (size_t i = 0; i < callers; ++i) {
        threads[i] = std::thread([&, i] {
            rows[i].resize(1000);
            start.arrive_and_wait();
            // A Mono8 pattern row is a row of several levels.
            img::fill_test_pattern(rows[i].data(), 1000, 1, 1000, 0x01080001, 5);
            seen[i] = img::row_level_in_use();
        });
    }
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < callers; ++i) {
        EXPECT_EQ(seen[i], img::processor_row_levels().back()) << i;
        EXPECT_EQ(rows[i], rows[0]) << i;
    }
}

} // namespace
