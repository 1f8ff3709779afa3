/*
 * Checks the lookup tables that a transform state keeps in its lut context: gamma tables and white
 * balance tables. The context is made with the state or on first use, and its tables are rebuilt
 * in place when a request differs from the one they were built for. To tell a rebuild from a
 * reuse, tests plant a wrong value in a table, repeat the request and see whether the value
 * survives. The remaining tests work out single entries, with attention to rounding and to gammas
 * and gains out of range.
 */
#include <img/portable_math.h>
#include <img_pipe/lut_context.h>
#include <img_pipe/transform_state.h>
#include <pixel_convert/pwl_curve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

namespace {

using namespace img_pipe;

// With lut_now false the state starts without a context, and the first request for tables has to
// create it.
transform_state_ptr make_state(bool lut_now = false)
{
    transform_state_config config;
    config.thread_count = 1;
    config.pool = nullptr;
    config.create_lut_context_now = lut_now;
    return create_transform_state(config);
}

TEST(LutContext, StartsWithNothingBuilt)
{
    auto lazy = make_state();
    EXPECT_EQ(lazy->lut, nullptr);
    auto state = make_state(true);
    ASSERT_NE(state->lut, nullptr);
    const auto& context = *state->lut;
    EXPECT_FALSE(context.gamma_built);
    EXPECT_FALSE(context.tonemap.initialized);
    EXPECT_FALSE(context.tonemap.curve.built);
    for (const uint8_t valid : context.tonemap.curve.table_valid)
        EXPECT_EQ(valid, 0);
    EXPECT_FALSE(context.whitebalance.built);
    EXPECT_EQ(context.empia_samples.count, 0);
    // An existing context is returned, not replaced, so pointers to it stay good.
    EXPECT_EQ(&get_or_create_lut_context(*state), state->lut.get());
}

// Any gamma a caller asks for gets its own tables, on a new state and after others, the values the context
// starts with and -1 among them.
TEST(LutContext, EveryGammaGetsItsTables)
{
    const float gammas[] = {-1.f, 1.f, 2.f, -1.0001f, 0.f};
    auto expected = std::make_unique<functions::gamma_table_pair>();
    // This state lives through the loop and always holds the previous gamma's tables, while a
    // fresh one is made for each gamma.
    auto served = make_state();
    for (const float g : gammas) {
        build_gamma_lut(*expected, g);
        const auto matches = [&](const functions::gamma_table_pair* tables) {
            return std::equal(std::begin(tables->table8), std::end(tables->table8), std::begin(expected->table8)) &&
                   std::equal(std::begin(tables->table16), std::end(tables->table16), std::begin(expected->table16));
        };
        auto fresh = make_state();
        EXPECT_TRUE(matches(get_lut_context(*fresh, g))) << "gamma " << g << " on a new state";
        EXPECT_TRUE(matches(get_lut_context(*served, g))) << "gamma " << g << " after others";
    }
}

TEST(LutContext, GammaTablesAreBuiltOnlyWhenTheGammaChanges)
{
    auto state = make_state();
    auto* tables = const_cast<functions::gamma_table_pair*>(get_lut_context(*state, 2.f));
    ASSERT_NE(tables, nullptr);
    // 128 * 128 / 255 is 64.25, truncated to 64. With gamma 0.5 below, the entry is 180.67,
    // truncated to 180.
    EXPECT_EQ(tables->table8[128], static_cast<uint8_t>(img::math::pow(128.f / 255.f, 2.f) * 255.f));
    tables->table8[128] = 7; // a rebuild would overwrite it
    EXPECT_EQ(get_lut_context(*state, 2.f), tables);
    EXPECT_EQ(tables->table8[128], 7);
    get_lut_context(*state, 0.5f);
    // Read through the earlier pointer: the new gamma's tables overwrite the old ones in the same
    // place.
    EXPECT_EQ(tables->table8[128], static_cast<uint8_t>(img::math::pow(128.f / 255.f, 0.5f) * 255.f));
    EXPECT_EQ(state->lut->gamma, 0.5f);
}

TEST(LutContext, GammaOneIsTheIdentityScaledTo65280)
{
    auto tables = std::make_unique<functions::gamma_table_pair>();
    build_gamma_lut(*tables, 1.f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(tables->table8[i], i);
    EXPECT_EQ(tables->table16[0], 0);
    // The index is divided by 65536 and scaled by 65280: 256 gives exactly 255, and 65535 gives
    // 65279.004, truncated to 65279.
    EXPECT_EQ(tables->table16[256], 255);
    EXPECT_EQ(tables->table16[65535], 65279);
}

// Gammas a caller can pass unchecked saturate instead of converting out-of-range floats.
TEST(LutContext, GammaOutsideTheRangeSaturates)
{
    auto tables = std::make_unique<functions::gamma_table_pair>();
    build_gamma_lut(*tables, std::numeric_limits<float>::quiet_NaN());
    // A NaN result becomes 0 in both tables.
    EXPECT_EQ(tables->table8[0], 0);
    EXPECT_EQ(tables->table8[200], 0);
    EXPECT_EQ(tables->table16[40000], 0);
    build_gamma_lut(*tables, 0.f);
    // Any base to the power 0 is 1, so every entry reaches full scale, 65280 in the 16-bit table.
    EXPECT_EQ(tables->table8[0], 255);
    EXPECT_EQ(tables->table16[1000], 65280);
    build_gamma_lut(*tables, -2.f);
    EXPECT_EQ(tables->table8[0], 255); // pow(0, -2) is infinite
    // (255 / 100)^2 * 255 is about 1658, which is held at 255.
    EXPECT_EQ(tables->table8[100], 255);
    EXPECT_EQ(tables->table16[0], 65535);
    EXPECT_EQ(tables->table16[65535], 65281); // (65536 / 65535)^2 x 65280
}

TEST(LutContext, WhiteBalanceTablesFollowTheCurveGainsAndGain)
{
    auto state = make_state();
    const whitebalance_params neutral{};
    const auto* tables = get_whitebalance_tables(*state, 0.f, neutral);
    ASSERT_NE(tables, nullptr);
    EXPECT_FALSE(tables->wb_cached.enable);
    // Without gains, each of the four channels holds the plain decompanded curve, from code 0 at 0
    // to code 4095 at 255, rounded to nearest by adding 0.5.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tables->wb_lut[k][0], 0);
        EXPECT_EQ(tables->wb_lut[k][4095], 255);
        EXPECT_EQ(tables->wb_lut[k][2000],
                  static_cast<uint8_t>(pixel_convert::pwl_decompand_to_float(2000) * 255.f + 0.5f));
    }
    // Gains are clamped to [0, 4]; a NaN gain is neutral rather than an undefined conversion.
    const whitebalance_params wb{.enable = true,
                                 .gains = {10.f, 0.5f, std::numeric_limits<float>::quiet_NaN(), -3.f}};
    get_whitebalance_tables(*state, 6.f, wb);
    // The cache keeps the cleaned gains: 10 becomes 4, NaN becomes 1 and -3 becomes 0.
    EXPECT_EQ(tables->wb_cached.gains[0], 4.f);
    EXPECT_EQ(tables->wb_cached.gains[2], 1.f);
    EXPECT_EQ(tables->wb_cached.gains[3], 0.f);
    EXPECT_EQ(tables->wb_gain_db, 6.f);
    // 6 dB is a factor of 10^0.3, about 1.995, applied on top of each channel's gain.
    const float f = img::math::pow(10.f, 6.f / 20.f);
    const float linear = pixel_convert::pwl_decompand_to_float(2000);
    // The product is capped at 255 before the cast, because converting a larger float to uint8_t
    // is undefined.
    EXPECT_EQ(tables->wb_lut[0][2000], static_cast<uint8_t>(std::min(4.f * linear * f * 255.f + 0.5f, 255.f)));
    EXPECT_EQ(tables->wb_lut[1][2000], static_cast<uint8_t>(0.5f * linear * f * 255.f + 0.5f));
    EXPECT_EQ(tables->wb_lut[3][4095], 0);
    EXPECT_EQ(tables->wb_lut[0][4095], 255);
    // The same request again leaves the tables alone.
    auto& writable = state->lut->whitebalance;
    writable.wb_lut[1][2000] = 99;
    // These are the earlier gains as they stand after clamping. They match the cached ones
    // although the caller's numbers differ, so the planted 99 survives.
    const whitebalance_params same{.enable = true, .gains = {4.f, 0.5f, 1.f, 0.f}};
    get_whitebalance_tables(*state, 6.f, same);
    EXPECT_EQ(tables->wb_lut[1][2000], 99);
}

} // namespace
