/*
 * Checks two lookups on a format code and one decoding curve against fixed expectations. Each
 * table row drives one parameterized run, which passes the same code to packing_class_of and
 * bayer_phase_of because the two can report different phases for one format. The curve is then
 * sampled at chosen codes, first as integers and then through its float variant.
 */
#include "conversion_test_support.h"

#include <pixel_convert/packing_class.h>
#include <pixel_convert/pwl_curve.h>

#include <gtest/gtest.h>

namespace pixel_convert_test {
namespace {

using pixel_convert::bayer_phase_of;
using pixel_convert::packing_class_of;

struct packing_case
{
    std::string_view name;
    uint32_t packing_class;
    bool is_mono;
    uint32_t packing_phase;
    // Kept apart from packing_phase because colour formats can differ too: BA81 expects 3 from the
    // packing class but 0 here.
    int32_t bayer_phase;
};

class PackingClass : public testing::TestWithParam<packing_case>
{};

TEST_P(PackingClass, ClassMonoAndPhases)
{
    const auto c = GetParam();
    const auto info = packing_class_of(fourcc(c.name));
    EXPECT_EQ(info.packing_class, c.packing_class) << c.name;
    EXPECT_EQ(info.is_mono, c.is_mono) << c.name;
    EXPECT_EQ(info.bayer_phase, c.packing_phase) << c.name;
    EXPECT_EQ(bayer_phase_of(fourcc(c.name)), c.bayer_phase) << c.name;
}

// Mono and unlisted formats: phase 3 for the packing class, 1 for bayer_phase_of.
INSTANTIATE_TEST_SUITE_P(
    Formats, PackingClass,
    testing::Values(packing_case{"BG10", 0, false, 0, 0}, packing_case{"GB10", 0, false, 1, 1},
                    packing_case{"BA10", 0, false, 2, 2}, packing_case{"RG10", 0, false, 3, 3},
                    packing_case{"Y10 ", 0, true, 3, 1}, packing_case{"GRAP", 1, false, 2, 2},
                    packing_case{"Y10P", 1, true, 3, 1}, packing_case{"BGAp", 2, false, 0, 0},
                    packing_case{"Y10p", 2, true, 3, 1}, packing_case{"RG12", 3, false, 3, 3},
                    packing_case{"Y12 ", 3, true, 3, 1}, packing_case{"GBDP", 4, false, 1, 1},
                    packing_case{"Y1DP", 4, true, 3, 1}, packing_case{"GRCP", 5, false, 2, 2},
                    packing_case{"Y12P", 5, true, 3, 1}, packing_case{"RGCp", 6, false, 3, 3},
                    packing_case{"Y12p", 6, true, 3, 1}, packing_case{"Y16 ", 7, false, 3, 1},
                    packing_case{"BA81", 7, false, 3, 0}, packing_case{"GRBG", 7, false, 3, 2},
                    packing_case{"RGf0", 7, false, 3, 3}, packing_case{"BAf0", 7, false, 3, 2},
                    packing_case{"PWL2", 7, false, 3, 3}, packing_case{"BGR3", 7, false, 3, 1},
                    packing_case{"Y800", 7, false, 3, 1}));

TEST(PwlCurve, CodesOnEachSegment)
{
    // Neighbouring codes expose the slopes: 240 to 624 gains 384 over 384 codes, or 1 a code,
    // while 1028 to 1029 adds 4. Codes 4094 and 4095 share 16777215, the largest 24-bit value.
    const std::pair<int, uint32_t> codes[] = {{0, 0},         {240, 0},          {624, 384},
                                              {1028, 1596},   {1029, 1600},      {2000, 128258},
                                              {4093, 16767534}, {4094, 16777215}, {4095, 16777215}};
    for (auto [code, linear] : codes)
        EXPECT_EQ(pixel_convert::pwl_decompand(code), linear) << code;
    // The factor is 2 to the power -24, so the top value becomes 1 - 2^-24, which a float holds
    // exactly and which stays below 1.
    EXPECT_EQ(pixel_convert::pwl_decompand_to_float(4095), 16777215.f * 5.9604645e-8f);
    EXPECT_LT(pixel_convert::pwl_decompand_to_float(4095), 1.f);
    EXPECT_EQ(pixel_convert::pwl_decompand_to_float(0), 0.f);
}

} // namespace
} // namespace pixel_convert_test
