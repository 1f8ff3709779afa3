/*
 * Checks that a feature mask is named after its highest bit and that the mask reported for the
 * processor includes portable code.
 */
#include <img_pipe/cpu_features.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CpuFeatures, NameIsThatOfTheHighestBit)
{
    struct name_case
    {
        uint32_t flags;
        std::string name;
    };
    // 7 sets bits 0 to 2 and takes the name of bit 2; 16 lies past the named bits and 0 sets none,
    // so both are unspecified.
    const name_case cases[] = {{15, "ARMv8 NEON A64"}, {8, "ARMv8 NEON A64"}, {7, "ARMv8 NEON A32"},
                               {3, "ARMv7 NEON"},      {1, "ARM C"},          {16, "Unspecified"},
                               {0, "Unspecified"}};
    for (const auto& c : cases)
        EXPECT_EQ(img_pipe::cpu_feature_name(c.flags), c.name) << c.flags;
}

TEST(CpuFeatures, ReportsWhatTheProcessorHasAndAlwaysPortableCode)
{
    const auto features = img_pipe::get_cpu_features();
    EXPECT_NE(features & img_pipe::cpu_portable, 0u);
#if defined(__aarch64__)
    EXPECT_EQ(features, 15u);
#else
    EXPECT_EQ(features, 1u);
#endif
    EXPECT_EQ(img_pipe::get_cpu_features(), features);
}

} // namespace
