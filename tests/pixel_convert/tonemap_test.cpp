/*
 * Checks tone mapping from its small parts up to its kernels. An image and a tonemap_state give
 * tonemapping_factors; the factors build a tonemap_curve, whose sigma values and lookup tables the
 * mono and Bayer kernels use. The curve keeps its tables between calls, so several tests hand one
 * curve different factors or look at its validity flags. The 16-bit Bayer kernel works in place
 * and is compared with a slow rule that reads a separate copy of the samples.
 */
#include "conversion_test_support.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/tonemap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The first value is taken as it is, and the second moves the result by a fifth of the difference:
// 1 + 0.2 x (2 - 1) = 1.2. NaN and infinity return the current value and leave count at 2, so they
// never enter the history.
TEST(Tonemap, SmootherFollowsRawValuesUntilTheMedianIsFull)
{
    value_smoother s;
    EXPECT_FLOAT_EQ(smooth_value(s, 1.f), 1.f);
    EXPECT_FLOAT_EQ(smooth_value(s, 2.f), 1.2f);
    EXPECT_FLOAT_EQ(smooth_value(s, nan), 1.2f);
    EXPECT_FLOAT_EQ(smooth_value(s, inf), 1.2f);
    EXPECT_EQ(s.count, 2u);
}

TEST(Tonemap, SmootherTakesTheMedianOf21)
{
    value_smoother s;
    // Once 21 ones are in, the 100 can displace only one of them. The middle of twenty ones and
    // one 100 is still 1, so the smoothed value has nothing to follow.
    for (int i = 0; i < 21; ++i)
        smooth_value(s, 1.f);
    const float before = s.value;
    smooth_value(s, 100.f); // one outlier does not move the median
    EXPECT_FLOAT_EQ(s.value, before);
}

// The result indexes arrays of 65536 entries, so every input has to land in 0 to 65535. NaN needs
// a defined result of its own, because it compares false with both bounds and converting it to an
// integer is undefined.
TEST(Tonemap, IndexIsClampedForValuesOutsideTheRange)
{
    EXPECT_EQ(tonemap_index(0.f), 0u);
    EXPECT_EQ(tonemap_index(1.f), 65535u);
    EXPECT_EQ(tonemap_index(-3.f), 0u);
    EXPECT_EQ(tonemap_index(7.f), 65535u);
    EXPECT_EQ(tonemap_index(inf), 65535u);
    EXPECT_EQ(tonemap_index(nan), 0u);
}

TEST(Tonemap, LogTableIsBuiltOnce)
{
    const float* table = tonemap_log_table();
    // Equal pointers mean that the second call hands out the same storage. Index 65535 belongs to
    // the value 1, so the last entry is the logarithm of 1 plus a small constant.
    EXPECT_EQ(table, tonemap_log_table());
    EXPECT_FLOAT_EQ(table[65535], std::log(1.f + 2.3e-5f));
}

// A curve that maps every v to v / (v + sigma) with sigma = 1 (exponent 0 makes powf give 1).
std::unique_ptr<tonemap_curve> unit_sigma_curve(tonemapping_factors& f)
{
    auto curve = std::make_unique<tonemap_curve>();
    // Exponent is the fourth value; scale 1 and offset 0 leave the mapped value as it is. The
    // caller gets f back and can change scale or offset without disturbing sigma.
    f = {0.f, 0.f, 0.5f, 0.f, 1.f, 0.f};
    update_tonemap_curve(*curve, f);
    EXPECT_FLOAT_EQ(curve->sigma[1234], 1.f);
    return curve;
}

TEST(Tonemap, EightBitTablesScaleBy256And255)
{
    tonemapping_factors f;
    auto curve = unit_sigma_curve(f);
    // Mapped value of 255 is 255 / 510 = 0.5; scale and offset chosen so that it becomes 0.998.
    f.scale = 1.f;
    // The mapped 255 becomes 0.5 + 0.498 = 0.998. Times 256 that is 255.49 and gives 255, times
    // 255 it is 254.49 and gives 254, so swapped scales would show.
    f.offset = 0.498f;
    EXPECT_EQ(get_tonemap_lut_mono8(*curve, f)[255], 255);
    EXPECT_EQ(curve->table_valid[table_mono8], 1);
    EXPECT_EQ(get_tonemap_lut_bayer8(*curve, f)[256 * 255 + 255], 254);
    // Building the Bayer table clears the mono flag, so a mono table fetched earlier no longer
    // counts as current and has to be requested again.
    EXPECT_EQ(curve->table_valid[table_mono8], 0);
    EXPECT_EQ(curve->table_valid[table_bayer8], 1);
}

TEST(Tonemap, TablesSaturateInsteadOfOverflowing)
{
    tonemapping_factors f;
    auto curve = unit_sigma_curve(f);
    // The product with 65535 is still a finite float but far beyond 16 bits. It must be clamped
    // before the conversion, since converting an out-of-range float to an integer is undefined.
    f.scale = 1e30f;
    f.offset = -0.1f;
    const uint16_t* t16 = get_tonemap_lut_16(*curve, f);
    EXPECT_EQ(t16[0], 0); // 0 / 0 is NaN
    EXPECT_EQ(t16[65535], 65535);
    f.scale = -1e30f;
    // Clearing the flag forces a rebuild, whatever the getter concludes from comparing the
    // factors.
    curve->table_valid[table_16] = 0;
    EXPECT_EQ(get_tonemap_lut_16(*curve, f)[65535], 0);
}

// A curve that served other factors gives the tables a new curve gives: the integer tables fold the gain and the
// offset in, so a change of either alone rebuilds them, as a change of a curve parameter does.
struct table_getter
{
    const char* name;
    std::vector<uint8_t> (*bytes)(tonemap_curve& curve, const tonemapping_factors& f);
};

// Copies the table out, because a later request to the same curve may overwrite it. Comparing
// bytes makes the float table match bit for bit. Entries counts elements, not bytes, and must not
// exceed the real table, or the copy reads past its end.
template <typename T, const T* (*Get)(tonemap_curve&, const tonemapping_factors&) noexcept, size_t Entries>
std::vector<uint8_t> table_bytes(tonemap_curve& curve, const tonemapping_factors& f)
{
    const auto* table = reinterpret_cast<const uint8_t*>(Get(curve, f));
    return {table, table + Entries * sizeof(T)};
}

const table_getter table_getters[] = {
    {"mono 8-bit", table_bytes<uint8_t, get_tonemap_lut_mono8, 256>},
    {"16-bit", table_bytes<uint16_t, get_tonemap_lut_16, 65536>},
    {"8-bit Bayer", table_bytes<uint8_t, get_tonemap_lut_bayer8, 65536>},
    {"float", table_bytes<float, get_tonemap_lut_float, 65536>},
};

TEST(Tonemap, TablesFollowEveryFactorTheyAreBuiltWith)
{
    const tonemapping_factors first{1.f, 0.5f, 0.4f, 0.5f, 1.f, 0.f};
    const std::pair<const char*, float tonemapping_factors::*> changes[] = {
        {"exposure", &tonemapping_factors::exposure}, {"intensity", &tonemapping_factors::intensity},
        {"anchor", &tonemapping_factors::anchor},     {"exponent", &tonemapping_factors::exponent},
        {"scale", &tonemapping_factors::scale},       {"offset", &tonemapping_factors::offset}};
    for (const auto& getter : table_getters)
        for (const auto& [factor, member] : changes) {
            auto f = first;
            f.*member += 0.3f;
            auto served = std::make_unique<tonemap_curve>();
            // Fills the curve with the tables for first, so that a stale table would differ from
            // the one the fresh curve builds for f.
            getter.bytes(*served, first);
            auto fresh = std::make_unique<tonemap_curve>();
            EXPECT_TRUE(getter.bytes(*served, f) == getter.bytes(*fresh, f)) << getter.name << ", " << factor;
            EXPECT_TRUE(getter.bytes(*served, first) == getter.bytes(*fresh, first)) << getter.name << ", " << factor;
        }
}

// A new curve holds no curve: factors equal to the values its fields start with build one too (exponent 0 gives
// sigma 1 everywhere).
TEST(Tonemap, ANewCurveIsBuiltForAnyFactors)
{
    auto curve = std::make_unique<tonemap_curve>();
    update_tonemap_curve(*curve, tonemapping_factors{});
    EXPECT_EQ(curve->sigma[0], 1.f);
    EXPECT_EQ(curve->sigma[40000], 1.f);
}

TEST(Tonemap, FactorsOfTooSmallOrUniformImagesAreZero)
{
    auto state = std::make_unique<tonemap_state>();
    // The first two sizes carry a ramp, so only their width of 4 or height of 3 can cause the
    // zeros. The third is large enough but has the value 90 everywhere, which leaves no range to
    // stretch.
    for (auto [w, h, ramp] : {std::tuple{4, 64, true}, {64, 3, true}, {64, 64, false}}) {
        test_image image("Y800", w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                image.row(y)[x] = static_cast<uint8_t>(ramp ? (x * 4 + y) & 0xFF : 90);
        const auto f = calc_tonemapping_factors(image.descriptor(), *state, 0.f, 0.5f);
        EXPECT_EQ(f.scale, 0.f) << w << "x" << h;
        EXPECT_EQ(f.exponent, 0.f) << w << "x" << h;
    }
}

TEST(Tonemap, AutomaticFactorsStretchTheMappedRange)
{
    auto state = std::make_unique<tonemap_state>();
    test_image image("Y800", 64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            image.row(y)[x] = static_cast<uint8_t>(x * 4);
    // Exposure 20 is limited to 8 and intensity 3 to 1. The second call passes those limits
    // directly, so both calls work with the same parameters and the shared state sees the same
    // image twice.
    const auto f = calc_tonemapping_factors(image.descriptor(), *state, 20.f, 3.f);
    EXPECT_EQ(f.exposure, 8.f);
    EXPECT_EQ(f.intensity, 1.f);
    EXPECT_GT(f.scale, 0.f);
    EXPECT_GT(f.exponent, 0.29f);
    EXPECT_TRUE(state->initialized);
    const auto again = calc_tonemapping_factors(image.descriptor(), *state, 8.f, 1.f);
    EXPECT_FLOAT_EQ(again.exponent, f.exponent); // constant statistics keep the smoothed exponent
}

TEST(Tonemap, ManualParametersAreClamped)
{
    tonemapping_factors f;
    // The order is anchor, exponent, scale, offset. The first three lie outside their limits and
    // are pulled to 1, 0 and 1000; the offset is within its range and passes through.
    const float in[4] = {2.f, -1.f, 5000.f, -0.25f};
    clamp_tonemap_params(f, in);
    EXPECT_EQ(f.anchor, 1.f);
    EXPECT_EQ(f.exponent, 0.f);
    EXPECT_EQ(f.scale, 1000.f);
    EXPECT_EQ(f.offset, -0.25f);
}

// A 16-bit Bayer kernel computed sample by sample from the unchanged input, the rule the kernel must meet.
uint16_t expected_bayer16(const std::vector<uint16_t>& in, int32_t w, int32_t h, int32_t x, int32_t y, bool even_a,
                          const float* sigma, const tonemapping_factors& f)
{
    const auto at = [&](int32_t cx, int32_t cy) { return in[static_cast<size_t>(cy * w + cx)]; };
    // The partner row is the one below, or the one above for the last row, so h must be at least
    // 2.
    const int32_t py = y + 1 < h ? y + 1 : h - 2;
    const bool a_row = (y % 2 == 0) == even_a;
    int32_t nb = x + 1 < w ? at(x + 1, y) : at(x - 1, y);
    // Picks the partner column that supplies the missing colour. In an a_row, x = 0 takes column 0
    // and x = 1 takes column 2; in the other rows both take column 1. With an even width the three
    // samples are one red, one green and one blue.
    int32_t pc = x + 1 < w ? x + ((x % 2 == 1) == a_row ? 1 : 0) : (a_row ? w - 2 : w - 1);
    const int32_t sum = at(x, y) + nb + at(pc, py);
    const float lum = static_cast<float>(sum) * 1.5259022e-5f * 0.33333334f;
    const float v = static_cast<float>(at(x, y)) * 1.5259022e-5f;
    // The results are compared for equality, so the order of the float operations matters here.
    // The cast after the clamp truncates.
    const float r = v / (sigma[tonemap_index(lum)] + v) * (f.scale * 65535.f) + f.offset * 65535.f;
    return static_cast<uint16_t>(std::clamp(r, 0.f, 65535.f));
}

TEST(Tonemap, BayerKernelReadsUnchangedInputEverywhere)
{
    for (auto [name, even_a] : {std::pair{"GB16", true}, {"RG16", false}})
        for (auto [w, h] : {std::pair{5, 2}, {6, 5}, {2, 3}}) {
            test_image image(name, w, h, 4);
            // The kernel overwrites the image, while the rule needs the original neighbours to the
            // right and in the partner row.
            std::vector<uint16_t> in;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    in.push_back(static_cast<uint16_t>((x * 7919 + y * 104729) % 65536));
                    image.set_u16(x, y, 0, in.back());
                }
            auto curve = std::make_unique<tonemap_curve>();
            const tonemapping_factors f{0.5f, 0.3f, 0.4f, 0.8f, 1.3f, -0.1f};
            std::vector<uint8_t> scratch(static_cast<size_t>(tonemap_line_buffer_size(image.descriptor())));
            // The kernel also builds the curve, and the rule then reads the same sigma. The
            // comparison therefore covers sample selection and arithmetic, not the values of the
            // curve.
            tonemap_bayer16(image.descriptor(), f, *curve, scratch.data(), scratch.size());
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    EXPECT_EQ(image.u16(x, y), expected_bayer16(in, w, h, x, y, even_a, curve->sigma, f))
                        << name << " " << w << "x" << h << " at " << x << "," << y;
            EXPECT_TRUE(image.guard_intact());
        }
}

TEST(Tonemap, BayerKernelsNeedTheirScratch)
{
    test_image image("RGGB", 8, 4);
    image.row(1)[1] = 77;
    auto curve = std::make_unique<tonemap_curve>();
    const tonemapping_factors f{0.f, 0.5f, 0.5f, 1.f, 1.f, 0.f};
    // One byte less than required must leave the image untouched, and so must a null pointer that
    // comes with a generous size.
    std::vector<uint8_t> scratch(static_cast<size_t>(tonemap_line_buffer_size(image.descriptor())) - 1);
    tonemap_bayer8(image.descriptor(), f, *curve, scratch.data(), scratch.size());
    tonemap_bayer8(image.descriptor(), f, *curve, nullptr, 1000);
    EXPECT_EQ(image.row(1)[1], 77);
}

TEST(Tonemap, FloatBayerOutsideTheRangeStaysInTheTables)
{
    test_image image("RGf0", 4, 2);
    const float samples[] = {nan, inf, -inf, 3.f, 0.5f, -2.f, 1e30f, 0.25f};
    for (int32_t i = 0; i < 8; ++i)
        std::memcpy(image.row(i / 4) + 4 * (i % 4), &samples[i], 4);
    auto curve = std::make_unique<tonemap_curve>();
    const tonemapping_factors f{0.f, 0.5f, 0.5f, 1.f, 1.f, 0.f};
    std::vector<uint8_t> scratch(static_cast<size_t>(tonemap_line_buffer_size(image.descriptor())));
    tonemap_bayer_float(image.descriptor(), f, *curve, scratch.data(), scratch.size());
    float out;
    // Reads back column 1 of row 1, whose input was -2. Its neighbours are 0.5 and 1e30, and the
    // row above holds NaN and infinities, so the luminance index has to be clamped too.
    std::memcpy(&out, image.row(1) + 4, 4);
    EXPECT_GE(out, 0.f);
    EXPECT_LE(out, 1.f);
}

TEST(Tonemap, MonoKernelMapsThroughItsTable)
{
    test_image image("Y800", 3, 2, 1);
    image.row(0)[0] = 255;
    tonemapping_factors f;
    auto curve = unit_sigma_curve(f);
    // The mono kernel accepts a null scratch buffer of size 0, unlike the Bayer kernels.
    tonemap_mono8(image.descriptor(), f, *curve, nullptr, 0);
    EXPECT_EQ(image.row(0)[0], 128); // 0.5 x 256
    EXPECT_EQ(image.row(1)[2], 0);
    EXPECT_TRUE(image.guard_intact());
}

} // namespace
} // namespace pixel_convert_test
