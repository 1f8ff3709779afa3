/*
 * Checks img::math's pow, exp, log, sin, cos, atan2, round and llround in two ways. Tables of
 * arguments with their expected results are compared bit for bit, so a wrong sign of zero or a
 * difference in the last place fails. The argument lists of portable_math_ranges are then walked
 * and, except for rounding, each result is measured in ulps against the C library's long double
 * function. That measure means something only where long double is accurate enough, so the
 * accuracy tests ask long_double_judges first and skip themselves otherwise. Rounding needs no
 * judge: its results are held against the definition of the nearest whole number.
 */
#include "portable_math_ranges.h"

#include <img/portable_math.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

namespace m = img::math;
namespace r = portable_math_ranges;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Equal bits (so +0 and -0 differ), or both NaN.
template <typename T>
bool same(T a, T b)
{
    // A value that differs from itself is a NaN, so the sign and payload of NaNs don't count.
    // bit_cast needs a target of T's own size, hence 64 bits for double and 32 for float.
    return (a != a && b != b) || std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(a) ==
                                     std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(b);
}

template <typename T>
std::string shown(T value)
{
    // Hexadecimal notation shows every bit of the significand, so two values an ulp apart look
    // different in a failure message; the stream's default of six digits would print them alike.
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

template <typename T>
struct power_case
{
    T x, y, expected;
};

// C's special values (NaN, infinities, signed zeros, negative bases), then exact powers: the whole results, the
// shortcuts for 1, 2, -1 and 0.5, subnormals, and the limits of the range.
constexpr power_case<double> double_powers[] = {
    {nan, 0.0, 1.0},
    {-inf, -0.0, 1.0},
    {1.0, nan, 1.0},
    {1.0, -inf, 1.0},
    {-1.0, inf, 1.0},
    {-1.0, -inf, 1.0},
    {0.0, -3.0, inf},
    {-0.0, -3.0, -inf},
    {-0.0, -2.0, inf},
    {-0.0, -0.5, inf},
    {-0.0, -inf, inf},
    {-0.0, 3.0, -0.0},
    {0.0, 3.0, 0.0},
    {-0.0, 2.0, 0.0},
    {-0.0, 0.5, 0.0},
    {-0.0, inf, 0.0},
    {0.5, -inf, inf},
    {-0.5, -inf, inf},
    {2.0, -inf, 0.0},
    {0.5, inf, 0.0},
    {-2.0, inf, inf},
    {-inf, -3.0, -0.0},
    {-inf, -2.0, 0.0},
    {-inf, -0.5, 0.0},
    {-inf, 3.0, -inf},
    {-inf, 2.0, inf},
    {-inf, 0.5, inf},
    {inf, -1.0, 0.0},
    {inf, 0.5, inf},
    {-2.0, 0.5, nan},
    {-8.0, 1.0 / 3, nan},
    {nan, 1.0, nan},
    {2.0, nan, nan},
    {0.1, 1.0, 0.1},
    {-3.7, 1.0, -3.7},
    {0.1, 2.0, 0.1 * 0.1},
    {-3.0, 3.0, -27.0},
    {-2.0, -1.0, -0.5},
    {10.0, -1.0, 0.1},
    {10.0, 2.0, 100.0},
    {-10.0, 3.0, -1000.0},
    {10.0, 22.0, 1e22},
    {3.0, 33.0, 5559060566555523.0},
    {0.5, 3.0, 0.125},
    {0.25, -0.5, 2.0},
    {4.0, 0.5, 2.0},
    {10.0, 0.5, 0x1.94c583ada5b53p+1},
    {2.0, 0.5, 0x1.6a09e667f3bcdp+0},
    {2.0, -1074.0, 0x1p-1074},
    {2.0, -1075.0, 0.0},
    {2.0, 1023.0, 0x1p1023},
    {2.0, 1024.0, inf},
    {0x1p-1060, -0.5, 0x1p530},
    {1e300, 2.0, inf},
    {-1e-300, 3.0, -0.0},
    // |y| of 2^64 and more: |y ln x| beyond 2^11 for every x but 1.
    {1.0 - 0x1p-53, 0x1p64, 0.0},
    {1.0 + 0x1p-52, 0x1p64, inf},
    {1.0 - 0x1p-53, -0x1p64, inf},
};

// The last two rows are ties. (1 + 2^-12)^2 is 1 + 2^-11 + 2^-24, half a float step above 1 +
// 2^-11, whose last bit is 0. 321^3 is 33076161, where floats are 2 apart, and goes down to
// 33076160. 2^-150 is a tie as well, between 0 and the smallest subnormal, and goes to 0.
constexpr power_case<float> float_powers[] = {
    {nan_f, 0.f, 1.f},
    {1.f, nan_f, 1.f},
    {-1.f, -inf_f, 1.f},
    {-0.f, -3.f, -inf_f},
    {-0.f, -2.f, inf_f},
    {-0.f, 3.f, -0.f},
    {-0.f, 0.5f, 0.f},
    {0.5f, -inf_f, inf_f},
    {2.f, -inf_f, 0.f},
    {-inf_f, -3.f, -0.f},
    {-inf_f, 3.f, -inf_f},
    {-inf_f, 0.5f, inf_f},
    {-2.f, 0.5f, nan_f},
    {nan_f, 1.f, nan_f},
    {0.1f, 1.f, 0.1f},
    {0.1f, 2.f, 0.1f * 0.1f},
    {10.f, -1.f, 0.1f},
    {10.f, 0.f, 1.f},
    {10.f, 1.f, 10.f},
    {10.f, 2.f, 100.f},
    {-10.f, 3.f, -1000.f},
    {3.f, 15.f, 14348907.f},
    {0.5f, 3.f, 0.125f},
    {4.f, 0.5f, 2.f},
    {2.f, 0.5f, 0x1.6a09e6p+0f},
    {2.f, -149.f, 0x1p-149f},
    {2.f, -150.f, 0.f},
    {2.f, 127.f, 0x1p127f},
    {2.f, 128.f, inf_f},
    {0x1p-148f, 0.5f, 0x1p-74f},
    {0x1p-140f, -0.5f, 0x1p70f},
    {0x1p-148f, 2.f, 0.f},
    // Exactly halfway between two floats: to the even one.
    {1.f + 0x1p-12f, 2.f, 1.f + 0x1p-11f},
    {321.f, 3.f, 0x1.f8b3cp+24f},
};

TEST(PortableMath, PowGivesCsSpecialValuesAndExactPowers)
{
    // EXPECT rather than ASSERT lets the loop go on, so one run reports each row that fails. The
    // second call of pow, in the message, is made only on failure.
    for (const auto& c : double_powers)
        EXPECT_TRUE(same(m::pow(c.x, c.y), c.expected))
            << "pow(" << shown(c.x) << ", " << shown(c.y) << ") = " << shown(m::pow(c.x, c.y)) << ", not "
            << shown(c.expected);
    for (const auto& c : float_powers)
        EXPECT_TRUE(same(m::pow(c.x, c.y), c.expected))
            << "pow(" << shown(c.x) << "f, " << shown(c.y) << "f) = " << shown(m::pow(c.x, c.y)) << ", not "
            << shown(c.expected);
}

struct float_function_case
{
    // Storing a function through this type picks its float form, and only a noexcept function
    // converts to it.
    float (*function)(float) noexcept;
    const char* name;
    float x, expected;
};

// The limits of exp sit between neighbouring rows: the largest float is about e^88.72, so 88 is
// finite and 89 is infinite; e^-103 is about 1.3 times 2^-149 and rounds to that subnormal, while
// e^-104 is below half of it and gives 0. 3.14159274f lies slightly above pi, so its sine is a
// small negative number and not 0.
const float_function_case float_functions[] = {
    {m::exp, "exp", 0.f, 1.f},
    {m::exp, "exp", -0.f, 1.f},
    {m::exp, "exp", -inf_f, 0.f},
    {m::exp, "exp", inf_f, inf_f},
    {m::exp, "exp", nan_f, nan_f},
    {m::exp, "exp", 1.f, 0x1.5bf0a8p+1f},
    {m::exp, "exp", 0x1.62e43p-1f, 2.f}, // ln 2 as a float
    {m::exp, "exp", 88.f, 0x1.f1056ep+126f},
    {m::exp, "exp", 89.f, inf_f},
    {m::exp, "exp", -103.f, 0x1p-149f},
    {m::exp, "exp", -104.f, 0.f},
    {m::log, "log", 1.f, 0.f},
    {m::log, "log", 0.f, -inf_f},
    {m::log, "log", -0.f, -inf_f},
    {m::log, "log", -1.f, nan_f},
    {m::log, "log", -inf_f, nan_f},
    {m::log, "log", inf_f, inf_f},
    {m::log, "log", nan_f, nan_f},
    {m::log, "log", 2.f, 0x1.62e43p-1f},
    {m::log, "log", 0x1p-149f, -0x1.9d1da0p+6f},
    {m::sin, "sin", 0.f, 0.f},
    {m::sin, "sin", -0.f, -0.f},
    {m::sin, "sin", 1e-30f, 1e-30f},
    {m::sin, "sin", -1e-30f, -1e-30f},
    {m::sin, "sin", inf_f, nan_f},
    {m::sin, "sin", -inf_f, nan_f},
    {m::sin, "sin", nan_f, nan_f},
    {m::sin, "sin", 3.14159274f, -0x1.777a5cp-24f},
    {m::sin, "sin", 1e22f, -0x1.77d988p-1f},
    {m::sin, "sin", 0x1p100f, -0x1.be8edap-1f},
    {m::sin, "sin", std::numeric_limits<float>::max(), -0x1.0b3366p-1f},
    {m::cos, "cos", 0.f, 1.f},
    {m::cos, "cos", -0.f, 1.f},
    {m::cos, "cos", inf_f, nan_f},
    {m::cos, "cos", nan_f, nan_f},
    {m::cos, "cos", 1.57079637f, -0x1.777a5cp-25f},
    {m::cos, "cos", 3.14159274f, -1.f},
    {m::cos, "cos", 0x1p100f, 0x1.f4eb40p-2f},
    {m::cos, "cos", std::numeric_limits<float>::max(), 0x1.b4bf2cp-1f},
};

TEST(PortableMath, FloatFunctionsGiveCsSpecialValuesAndExactResults)
{
    for (const auto& c : float_functions)
        EXPECT_TRUE(same(c.function(c.x), c.expected))
            << c.name << "(" << shown(c.x) << ") = " << shown(c.function(c.x)) << ", not " << shown(c.expected);
}

struct atan2_case
{
    // In the order of atan2's arguments: {1.0, -0.0, half_pi} is a point straight up the y axis.
    double y, x, expected;
};

// Halving changes only the exponent, so pi, its half and its quarter share their digits. Three
// quarters of pi is no such multiple and has digits of its own.
constexpr double pi = 0x1.921fb54442d18p+1;
constexpr double half_pi = 0x1.921fb54442d18p+0;
constexpr double quarter_pi = 0x1.921fb54442d18p-1;
constexpr double three_quarter_pi = 0x1.2d97c7f3321d2p+1;

// The sign of a zero y picks the side of the negative x axis: (0, -1) gives pi and (-0, -1) gives
// -pi. The rows with extreme sizes reach quotients that a double cannot hold or barely holds:
// 1e-300 / 1e300 is 1e-600, so the angle is 0, and two equal subnormals must still give a quarter
// of pi.
constexpr atan2_case atan2_cases[] = {
    {0.0, 0.0, 0.0},
    {-0.0, 0.0, -0.0},
    {0.0, -0.0, pi},
    {-0.0, -0.0, -pi},
    {0.0, -1.0, pi},
    {-0.0, -1.0, -pi},
    {0.0, 1.0, 0.0},
    {-0.0, 1.0, -0.0},
    {-1.0, 0.0, -half_pi},
    {1.0, -0.0, half_pi},
    {1.0, -inf, pi},
    {-1.0, -inf, -pi},
    {1.0, inf, 0.0},
    {-1.0, inf, -0.0},
    {inf, 1.0, half_pi},
    {-inf, -1.0, -half_pi},
    {inf, -inf, three_quarter_pi},
    {-inf, -inf, -three_quarter_pi},
    {inf, inf, quarter_pi},
    {-inf, inf, -quarter_pi},
    {nan, 1.0, nan},
    {1.0, nan, nan},
    {1.0, 1.0, quarter_pi},
    {-7.0, -7.0, -three_quarter_pi},
    {65535.0, 0.0, half_pi},
    {1.0, 1e-300, half_pi},
    {1e-300, 1e300, 0.0},
    {0x1p-1074, 1.0, 0x1p-1074},
    {-0x1p-1074, -1.0, -pi},
    {1e300, 1e300, quarter_pi},
    {0x1p-1070, 0x1p-1070, quarter_pi},
};

TEST(PortableMath, Atan2GivesCsSpecialValuesAndExactAngles)
{
    for (const auto& c : atan2_cases)
        EXPECT_TRUE(same(m::atan2(c.y, c.x), c.expected))
            << "atan2(" << shown(c.y) << ", " << shown(c.x) << ") = " << shown(m::atan2(c.y, c.x)) << ", not "
            << shown(c.expected);
}

struct round_case
{
    // Keeps the sign of a zero result, which `whole` cannot: -0.3 rounds to -0.0 here and to 0
    // there.
    double x, rounded;
    // Beyond int64_t the nearer limit is expected, so 2^63, one more than int64_max, gives
    // int64_max. NaN gives 0.
    int64_t whole;
};

constexpr int64_t int64_max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64_min = std::numeric_limits<int64_t>::min();

// 0.49999999999999994 is the double just below a half. Adding 0.5 to it gives 1.0 after rounding,
// so an implementation that adds and truncates would return 1 and fail here. From 2^52 =
// 4503599627370496 on, doubles have no fraction and must come back unchanged.
constexpr round_case round_cases[] = {
    {0.5, 1.0, 1},
    {-0.5, -1.0, -1},
    {1.5, 2.0, 2},
    {2.5, 3.0, 3},
    {-2.5, -3.0, -3},
    {0.49999999999999994, 0.0, 0},
    {-0.49999999999999994, -0.0, 0},
    {static_cast<double>(0.49999997f), 0.0, 0},
    {-0.3, -0.0, 0},
    {-0.0, -0.0, 0},
    {4503599627370495.5, 4503599627370496.0, 4503599627370496},
    {4503599627370497.0, 4503599627370497.0, 4503599627370497},
    {9223372036854774784.0, 9223372036854774784.0, 9223372036854774784},
    {0x1p63, 0x1p63, int64_max},
    {-0x1p63, -0x1p63, int64_min},
    {1e300, 1e300, int64_max},
    {-inf, -inf, int64_min},
    {nan, nan, 0},
};

TEST(PortableMath, RoundingTakesHalvesAwayFromZero)
{
    for (const auto& c : round_cases) {
        EXPECT_TRUE(same(m::round(c.x), c.rounded)) << "round(" << shown(c.x) << ") = " << shown(m::round(c.x));
        EXPECT_EQ(m::llround(c.x), c.whole) << "llround(" << shown(c.x) << ")";
    }
}

// The nearest whole number, by its definition: within a half of x, and a half away from zero.
TEST(PortableMath, RoundingGivesTheNearestWholeNumber)
{
    for (const auto& range : r::round_ranges)
        range.each([&](double x) {
            const double rounded = m::round(x);
            // Exact for a right result, which is either 0 or within a factor of two of x, so the
            // comparisons with 0.5 below are exact too.
            const double distance = rounded - x;
            // A tie is right only when the result lies farther from zero. For x = 2.5, 3 gives a
            // distance of 0.5 and passes; 2 gives -0.5 with x above 0 and fails.
            const bool nearest = (distance < 0.5 && distance > -0.5) ||
                                 (distance == 0.5 && x > 0.0) || (distance == -0.5 && x < 0.0);
            // The trip through int64_t shows that the result is whole. It is made only once
            // `nearest` holds, and the ranges keep |x| below 2^63, so the cast stays in range.
            ASSERT_TRUE(nearest && static_cast<double>(static_cast<int64_t>(rounded)) == rounded)
                << range.name << ": round(" << shown(x) << ") = " << shown(rounded);
            // Compared with ==, as llround has no negative zero: for -0.3 it gives 0, which equals
            // round's -0.0.
            ASSERT_EQ(static_cast<double>(m::llround(x)), rounded) << range.name << ": " << shown(x);
        });
}

// ---- accuracy against long double

// How far `value` is from `exact`, in units in the last place of T at `exact`.
template <typename T>
long double ulps(T value, long double exact)
{
    // A NaN on one side only is an infinite error, which fails the bound. It is settled before any
    // arithmetic, because a NaN error would compare false in worst::take and go unnoticed.
    if (exact != exact || value != value)
        return (exact != exact) == (value != value) ? 0.0L : inf;
    if (std::fabs(exact) > static_cast<long double>(std::numeric_limits<T>::max()))
        exact = exact > 0 ? inf : -inf; // beyond the type's range: its infinity
    // From here an infinity must be met by the same infinity; subtracting two of them would give
    // NaN.
    if (std::isinf(exact) || std::isinf(value))
        return static_cast<long double>(value) == exact ? 0.0L : inf;
    int exponent = 0;
    std::frexp(exact, &exponent); // |exact| in [2^(exponent - 1), 2^exponent)
    // Below the smallest normal number the spacing no longer shrinks. For double the exponent
    // stops at -1021, which gives an ulp of 2^(-1021 - 53) = 2^-1074.
    exponent = std::max(exponent, std::numeric_limits<T>::min_exponent);
    // For 1.5 as a float the exponent is 1 and the ulp 2^(1 - 24) = 2^-23.
    const long double ulp = std::ldexp(1.0L, exponent - std::numeric_limits<T>::digits);
    return std::fabs(static_cast<long double>(value) - exact) / ulp;
}

// The largest error over a range, and where.
struct worst
{
    long double error = 0;
    std::string where;

    // `at` names the arguments, only for a new largest error.
    template <typename Where>
    void take(long double e, Where at)
    {
        // Strictly greater, so the first of several equal errors is the one named, and a range
        // without error leaves `where` empty.
        if (e > error) {
            error = e;
            where = at();
        }
    }
};

// Beyond half an ulp: the rare result rounded the other way, and long double's own error.
constexpr long double accuracy_bound = 0.51L;

// Whether this C library's long double functions can judge results to a fraction of a double's ulp: they must be
// within 2^-60 at a large argument of sin and at a power near the double range's end, where some (x87 instructions
// behind a C library's long double functions) are not.
bool long_double_judges()
{
    // With no more digits than double, long double's own rounding would be as large as the error
    // to be measured.
    if (std::numeric_limits<long double>::digits <= std::numeric_limits<double>::digits)
        return false;
    // An ulp of a double is more than 2^-53 of its value, so 2^-60 is less than 1/128 of an ulp
    // and fits into the 0.01 that accuracy_bound leaves above a half. A NaN compares false and
    // counts as not near.
    const auto near = [](long double value, long double exact) {
        return std::fabs(value - exact) <= std::fabs(exact) * 0x1p-60L;
    };
    // Read at run time: the compiler would work out constant arguments' values itself, and rightly.
    volatile long double arguments[] = {0x1p100L, 0x1.d028c378ae1ap-3L, 0x1.b685604189375p+8L, 0x1.e49e0d53caa13p-847L,
                                        -0x1.7bfc0096feb4ap-1L};
    // The expected values carry 64 significant bits, more than a double has. The powers are about
    // 2^-939 and 2^628: there y ln x is in the hundreds, and its absolute error becomes the
    // result's relative error, which small powers would hide.
    return near(std::sin(arguments[0]), -0xdf476cbd60fac5f5p-64L) &&
           near(std::pow(arguments[1], arguments[2]), 0xee51ecfcf3c5e49fp-1003L) &&
           near(std::pow(arguments[3], arguments[4]), 0xf2cee5bd6a098c17p564L);
}

constexpr const char* no_judge = "this C library's long double functions are not accurate enough to judge by";

std::string shown_arguments(auto first, auto... rest)
{
    // The fold appends a comma and the text of each further argument; for a single argument the
    // pack is empty and its text stands alone.
    return (shown(first) + ... + (", " + shown(rest)));
}

// The largest error of `function` over each of `ranges`, against `exact` on the arguments in long double, is
// within the bound.
template <typename Range, std::size_t count, typename Function, typename Exact>
void expect_accurate(const char* name, const Range (&ranges)[count], Function function, Exact exact)
{
    for (const auto& range : ranges) {
        worst w;
        // range.each passes one argument or two, and the pack takes either. Widening to long
        // double is exact, so both functions see the same numbers.
        range.each([&](auto... arguments) {
            w.take(ulps(function(arguments...), exact(static_cast<long double>(arguments)...)),
                   [&] { return shown_arguments(arguments...); });
        });
        // Checked once after the walk, so a range gives one failure, at its worst arguments.
        EXPECT_LE(w.error, accuracy_bound) << name << " " << range.name << ": at " << w.where;
    }
}

TEST(PortableMathAccuracy, PowOnFloatsAndDoubles)
{
    // GTEST_SKIP returns from the function it stands in, so it has to be in the test's own body;
    // inside expect_accurate it would end only that call.
    if (!long_double_judges())
        GTEST_SKIP() << no_judge;
    const auto exact = [](long double x, long double y) { return std::pow(x, y); };
    // The lambda fixes the argument type: pow has a float and a double form, so its bare name
    // could not be deduced as Function.
    expect_accurate("pow(float)", r::float_pow_ranges, [](float x, float y) { return m::pow(x, y); }, exact);
    expect_accurate("pow(double)", r::double_pow_ranges, [](double x, double y) { return m::pow(x, y); }, exact);
}

TEST(PortableMathAccuracy, ExpLogSinAndCosOnFloats)
{
    if (!long_double_judges())
        GTEST_SKIP() << no_judge;
    expect_accurate("exp", r::exp_ranges, [](float x) { return m::exp(x); }, [](long double x) { return std::exp(x); });
    expect_accurate("log", r::log_ranges, [](float x) { return m::log(x); }, [](long double x) { return std::log(x); });
    expect_accurate("sin", r::sine_ranges, [](float x) { return m::sin(x); },
                    [](long double x) { return std::sin(x); });
    expect_accurate("cos", r::sine_ranges, [](float x) { return m::cos(x); },
                    [](long double x) { return std::cos(x); });
}

TEST(PortableMathAccuracy, Atan2)
{
    if (!long_double_judges())
        GTEST_SKIP() << no_judge;
    expect_accurate("atan2", r::atan2_ranges, [](double y, double x) { return m::atan2(y, x); },
                    [](long double y, long double x) { return std::atan2(y, x); });
}

} // namespace
