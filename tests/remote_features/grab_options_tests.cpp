#include "GrabOptions.h"

#include <gtest/gtest.h>

using qrv_grab::parse_options;

namespace {

TEST(GrabOptions, ReadsThePathFeatureValuesAndFramesToSave)
{
    const auto parsed = parse_options({"producer.cti", "--set", "Width=640", "--set", "PixelFormat=Mono8",
                                       "--frames", "100", "--save", "first,last,7", "--png-prefix", "out/f"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& o = *parsed.options;
    EXPECT_EQ(o.producer_path, "producer.cti");
    EXPECT_EQ(o.feature_actions,
              (std::vector<qrv_grab::feature_action>{{"Width", "640"}, {"PixelFormat", "Mono8"}}));
    EXPECT_EQ(o.frames, 100u);
    EXPECT_EQ(o.saved_frames, (std::set<uint64_t>{0, 7, 99}));
    EXPECT_EQ(o.png_prefix, "out/f");
}

TEST(GrabOptions, CommandsRunInOrderWithTheValuesSet)
{
    const auto parsed = parse_options({"--set", "UserSetSelector=UserSet1", "--execute", "UserSetLoad", "--set",
                                       "Width=64"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->feature_actions,
              (std::vector<qrv_grab::feature_action>{
                  {"UserSetSelector", "UserSet1"}, {"UserSetLoad", std::nullopt}, {"Width", "64"}}));
}

TEST(GrabOptions, LastFrameFollowsTheFrameCountWhereverItIsGiven)
{
    const auto parsed = parse_options({"--save", "last", "--frames", "5"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->saved_frames, (std::set<uint64_t>{4}));
}

struct refused_case {
    const char* name;
    std::vector<std::string> args;
};

class RefusedGrabOptions : public testing::TestWithParam<refused_case> {};

TEST_P(RefusedGrabOptions, SayWhatIsWrong)
{
    const auto parsed = parse_options(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGrabOptions,
    testing::Values(refused_case{"UnknownOption", {"--fast"}}, refused_case{"MissingValue", {"--frames"}},
                    refused_case{"SetWithoutValue", {"--set", "Width"}}, refused_case{"SetWithoutName", {"--set", "=3"}},
                    refused_case{"NotANumber", {"--frames", "ten"}}, refused_case{"NoFrames", {"--frames", "0"}},
                    refused_case{"BadFrameList", {"--save", "first,middle"}},
                    refused_case{"ExecuteWithoutName", {"--execute", ""}},
                    refused_case{"TwoProducers", {"a.cti", "b.cti"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
