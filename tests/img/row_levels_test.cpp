#include <img/row_levels.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using img::row_level;

constexpr row_level every_level[] = {row_level::baseline, row_level::ssse3, row_level::avx2, row_level::x86_64_v4};

bool processor_has(row_level level)
{
    const auto levels = img::processor_row_levels();
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

// Rows start at the processor's highest level; a test may put any of its levels in use, and no other.
TEST(RowLevels, RowsRunAtTheHighestLevelAndOnlyTheProcessorsLevelsCanBeUsed)
{
    const auto levels = img::processor_row_levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), row_level::baseline);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(img::row_level_in_use(), levels.back());
    for (const row_level level : every_level) {
        const row_level before = img::row_level_in_use();
        const std::string name = img::row_level_name(level);
        EXPECT_EQ(img::use_row_level(level), processor_has(level)) << name;
        EXPECT_EQ(img::row_level_in_use(), processor_has(level) ? level : before) << name;
    }
    img::use_row_level(levels.back());
}

#if IMG_ROW_LEVELS
// Each level the compiler's processor detection reports is one the rows may use: a level lost here would leave
// every row slower with every result the same.
TEST(RowLevels, TheProcessorsLevelsAreThoseItReports)
{
    __builtin_cpu_init();
    EXPECT_EQ(processor_has(row_level::ssse3), __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(processor_has(row_level::avx2), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(processor_has(row_level::x86_64_v4), __builtin_cpu_supports("x86-64-v4") != 0);
}
#endif

} // namespace
