// The strict number parsers for element texts.
#include <genicam_gen/reference_text_parsers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace genicam_gen {
namespace {

// An empty expected value means that the parser must refuse the text instead of giving 0.
struct int64_case {
    std::string_view text;
    std::optional<std::int64_t> expected;
};

// Decimal numbers must fit the signed range, while hexadecimal ones may fill all 64 bits, so
// sixteen F digits give -1 and a seventeenth digit is refused. A prefix after a minus sign is not
// recognised: "-0x10" reads as -0 and stops at the x.
const int64_case int64_cases[] = {
    {"0", 0},
    {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
    {"9223372036854775808", std::nullopt},
    {"0x7fffFFFFffffFFFF", std::numeric_limits<std::int64_t>::max()},
    {"0XFFFFFFFFFFFFFFFF", -1},
    {"0x10000000000000000", std::nullopt},
    {"0x", std::nullopt},
    {"0xg", std::nullopt},
    {"12abc", 12},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"-", std::nullopt},
    {"", std::nullopt},
    {"-0x10", 0},
};

TEST(ReferenceTextParsers, Int64) {
    for (const auto& c : int64_cases) EXPECT_EQ(parse_int64(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReferenceTextParsers, Uint64) {
    EXPECT_EQ(parse_uint64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parse_uint64("18446744073709551616"), std::nullopt);
    EXPECT_EQ(parse_uint64("0x20"), 32u);
    // A sign is refused outright, so "-1" cannot wrap round to the largest value.
    EXPECT_EQ(parse_uint64("-1"), std::nullopt);
    EXPECT_EQ(parse_uint64("+1"), std::nullopt);
    EXPECT_EQ(parse_uint64("8 bytes"), 8u);
}

TEST(ReferenceTextParsers, Double) {
    // One leading plus is allowed here, unlike in the integer parsers, but a second one is
    // refused.
    EXPECT_EQ(parse_double("+2.5"), 2.5);
    EXPECT_EQ(parse_double("-1e3"), -1000.0);
    EXPECT_EQ(parse_double("3.25kg"), 3.25);
    EXPECT_EQ(parse_double("+"), std::nullopt);
    EXPECT_EQ(parse_double("++1"), std::nullopt);
    EXPECT_EQ(parse_double(" 1"), std::nullopt);
    EXPECT_EQ(parse_double("x"), std::nullopt);
    EXPECT_EQ(parse_double("1e999"), std::nullopt);
    EXPECT_TRUE(std::isinf(*parse_double("-inf")));
    EXPECT_TRUE(std::isnan(*parse_double("nan")));
}

struct lenient_case {
    std::string_view text;
    double expected;
};

constexpr double infinity = std::numeric_limits<double>::infinity();

// This form always gives a number: 0 for unreadable text, infinity of the right sign on overflow
// and 0 on underflow. "999e306" is 9.99e308, just above the largest double. "0.0001e-320" is
// 1e-324, which is less than half the smallest subnormal and rounds to 0.
const lenient_case lenient_cases[] = {
    {" \t1.5", 1.5},     {"+2.5", 2.5},       {"-0.5", -0.5},       {"1e3", 1000.0},  {"3.25kg", 3.25},
    {"0x10", 16.0},       {"-0x1p-1", -0.5},   {"x", 0.0},           {"", 0.0},        {"  ", 0.0},
    {"+", 0.0},           {"1e400", infinity}, {"-1e400", -infinity}, {"1e-400", 0.0}, {"0.0001e-320", 0.0},
    {"999e306", infinity}, {"inf", infinity},  {"--1", 0.0},        {"+-1", 0.0},
};

TEST(ReferenceTextParsers, LenientDouble) {
    for (const auto& c : lenient_cases) EXPECT_EQ(lenient_double(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReferenceTextParsers, EventId) {
    EXPECT_EQ(parse_event_id("1A2B"), 0x1A2Bu);
    EXPECT_EQ(parse_event_id("b444"), 0xB444u);
    // Reading stops at the x, so only the leading 0 counts.
    EXPECT_EQ(parse_event_id("0x1A2B"), 0u);
    EXPECT_EQ(parse_event_id("FFFFFFFFFFFFFFFF"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parse_event_id("1FFFFFFFFFFFFFFFF"), std::nullopt);
    EXPECT_EQ(parse_event_id("xyz"), std::nullopt);
    EXPECT_EQ(parse_event_id(""), std::nullopt);
}

TEST(ReferenceTextParsers, Int64List) {
    using list = std::vector<std::int64_t>;
    // Bad and empty parts are skipped without ending the list. Blanks are not trimmed, so " 2" in
    // the last case fails the strict parser and is dropped.
    EXPECT_EQ(parse_int64_list("1;2;x;0x10;"), (list{1, 2, 16}));
    EXPECT_EQ(parse_int64_list(";;-3"), list{-3});
    EXPECT_EQ(parse_int64_list(""), list{});
    EXPECT_EQ(parse_int64_list("1; 2"), list{1});
}

}  // namespace
}  // namespace genicam_gen
