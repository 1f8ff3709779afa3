/*
 * Checks that a warning limit admits the first few warnings of a kind and then only counts them,
 * keeping a separate tally for each kind.
 */
#include "virtual_camera/WarningLimit.h"

#include <gtest/gtest.h>

namespace {

TEST(WarningLimit, PrintsTheFirstFewOfEachKindAndCountsTheRest)
{
    VirtualCamera::warning_limit limit(3);
    int printed_keys = 0;
    for (int i = 0; i < 10'000; ++i)
        printed_keys += limit.admit("unknown keys") ? 1 : 0;
    EXPECT_EQ(printed_keys, 3);
    EXPECT_TRUE(limit.admit("missing sources"));
    // Of 10,000 calls 3 were admitted, which leaves 9,997; "missing sources" stayed within its
    // limit and so adds no line.
    EXPECT_EQ(limit.omitted(), std::vector<std::string>{"and 9,997 more unknown keys"});
}

TEST(WarningLimit, SaysNothingWhileNoKindPassesItsLimit)
{
    VirtualCamera::warning_limit limit;
    for (std::size_t i = 0; i < VirtualCamera::warning_limit::shown_per_kind; ++i)
        EXPECT_TRUE(limit.admit("skipped images"));
    EXPECT_TRUE(limit.omitted().empty());
    EXPECT_FALSE(limit.admit("skipped images"));
    EXPECT_EQ(limit.omitted(), std::vector<std::string>{"and 1 more skipped images"});
}

} // namespace
