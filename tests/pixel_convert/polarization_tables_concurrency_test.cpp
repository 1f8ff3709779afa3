/*
 * Converts one patterned "P180" image to "ADI1" on four threads at once and compares each result
 * byte for byte with values worked out beforehand on the main thread. The threads meet at a start
 * line so that their conversions overlap, and the results are read after all have been joined.
 */
#include "backend_convert.h"

#include <pixel_convert/portable/polarization_conversions.h>

#include "StartLine.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace pixel_convert_test {
namespace {

// The 8-bit tables are built by whichever conversion comes first; callers that arrive together must all see
// them complete. Each test runs in a process of its own, so these are the first uses.
TEST(PolarizationTables, ConcurrentFirstConversionsAgree)
{
    constexpr int32_t width = 64, height = 32;
    test_image src("P180", width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            src.row(y)[x] = static_cast<uint8_t>(x * 37 + y * 11);

    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < height / 2; ++y)
        for (int32_t x = 0; x < width / 2; ++x) {
            // A 2 x 2 cell holds 90 and 45 degrees above 135 and 0. The first cell is 0, 37, 11,
            // 48, so s1 = 48, s2 = 26 and the third output byte is (48 + 0 + 1) >> 1 = 24.
            const int i90 = src.line(2 * y)[2 * x], i45 = src.line(2 * y)[2 * x + 1];
            const int i135 = src.line(2 * y + 1)[2 * x], i0 = src.line(2 * y + 1)[2 * x + 1];
            const int s1 = i0 - i90, s2 = i45 - i135;
            expected.insert(expected.end(),
                            {pixel_convert::portable::pol_angle8(s1, s2),
                             pixel_convert::portable::pol_degree8(pixel_convert::portable::pol_magnitude8(s1, s2),
                                                                  i0 + i90),
                             static_cast<uint8_t>((i0 + i90 + 1) >> 1), uint8_t{0}});
        }

    constexpr size_t thread_count = 4;
    std::vector<test_image> results(thread_count, test_image("ADI1", width / 2, height / 2));
    GenTL::Testing::StartLine start{thread_count};
    std::array<std::thread, thread_count> threads;
    for (size_t i = 0; i < thread_count; ++i)
        threads[i] = std::thread([&, i] {
            // Copied before the wait, so that nothing but the conversion follows the release.
            test_image own_src = src;
            start.arrive_and_wait();
            convert_by_backend(results[i], own_src);
        });
    for (auto& t : threads)
        t.join();
    for (auto& result : results) {
        std::vector<uint8_t> seen;
        for (int32_t y = 0; y < height / 2; ++y)
            seen.insert(seen.end(), result.line(y).begin(), result.line(y).end());
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
} // namespace pixel_convert_test
