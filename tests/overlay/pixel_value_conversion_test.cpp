/*
 * Checks two float-to-byte conversions side by side on ordinary values, edges and values that are
 * not finite. Rounding takes 0.5 up to 1 and yields 0 once no 32-bit integer fits, whereas
 * truncation drops the fraction and clamps, so 3.0e9 gives 0 and 255. Not-a-number gives 0 in
 * both.
 */
#include <img/pixel_value_conversion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using img_filter::round_to_u8;
using img_filter::truncate_to_u8;

struct conversion_case
{
    float value;
    int rounded;
    int truncated;
};

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(PixelValueConversion, ClampsEveryFloatIntoAByte)
{
    const conversion_case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0, 0},
        // Rounding has no 32-bit result for these: 0. Truncation saturates.
        {inf, 0, 255},
        {-inf, 0, 0},
        {3.0e9f, 0, 255}, // beyond the 32-bit range
        {2147483648.0f, 0, 255},
        {2147483520.0f, 255, 255}, // the largest float below 2^31
        {-3.0e9f, 0, 0},
        {std::numeric_limits<float>::max(), 0, 255},
        {-0.0f, 0, 0},
        {-0.4f, 0, 0},
        {0.49999997f, 0, 0}, // adding 0.5 would round this up
        {0.5f, 1, 0},
        {127.4f, 127, 127},
        {254.5f, 255, 254},
        {254.9f, 255, 254},
        {255.0f, 255, 255},
        {255.6f, 255, 255},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(round_to_u8(c.value), c.rounded) << c.value;
        EXPECT_EQ(truncate_to_u8(c.value), c.truncated) << c.value;
    }
}

} // namespace
