#include <pixel_convert/pwl_curve.h>

#include "StartLine.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

// Each test runs in a process of its own, so these callers are the table's first users.
TEST(PwlFloatTableConcurrency, FirstCallersAllSeeTheFilledTable)
{
    constexpr size_t callers = 8;
    std::array<const float*, callers> seen{};
    GenTL::Testing::StartLine start{callers};
    std::array<std::thread, callers> threads;
    for (size_t i = 0; i < callers; ++i) {
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            seen[i] = pixel_convert::pwl_float_table();
        });
    }
    for (auto& t : threads)
        t.join();
    for (const float* table : seen) {
        ASSERT_EQ(table, seen[0]);
        for (int code : {0, 624, 2000, 4093, 4095})
            EXPECT_EQ(table[code], pixel_convert::pwl_decompand_to_float(code)) << code;
    }
}

} // namespace
