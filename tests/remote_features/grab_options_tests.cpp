/*
 * Checks, with no camera or producer loaded, the text side of the grab tool: how parse_options
 * turns arguments into options or one error text, and how the FeatureText helpers word a refused
 * feature value. The parser's result holds either options or an error, so the accepting tests
 * assert the options before reading them and the refusing ones compare the error word for word.
 * The helpers return nullopt when they have no objection, except missing_feature, whose callers
 * here already know that the name is absent. A change of wording in either unit has to be made
 * here too.
 */
#include "FeatureText.h"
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
    // Frames are counted from zero: of 100 frames "first" is 0 and "last" is 99. The set orders
    // them, so 7 lies between them although it was given after both.
    EXPECT_EQ(o.saved_frames, (std::set<uint64_t>{0, 7, 99}));
    EXPECT_EQ(o.png_prefix, "out/f");
}

TEST(GrabOptions, CommandsRunInOrderWithTheValuesSet)
{
    // Values and commands share one list because their order matters: the selector has to be set
    // before the load it applies to, and Width after the load, which could otherwise replace it. A
    // command is the entry whose value is nullopt.
    const auto parsed = parse_options({"--set", "UserSetSelector=UserSet1", "--execute", "UserSetLoad", "--set",
                                       "Width=64"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->feature_actions,
              (std::vector<qrv_grab::feature_action>{
                  {"UserSetSelector", "UserSet1"}, {"UserSetLoad", std::nullopt}, {"Width", "64"}}));
}

TEST(GrabOptions, LastFrameFollowsTheFrameCountWhereverItIsGiven)
{
    // "last" comes before the count it depends on, so it can only be resolved once all arguments
    // are read: 5 frames make it 4.
    const auto parsed = parse_options({"--save", "last", "--frames", "5"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->saved_frames, (std::set<uint64_t>{4}));
}

TEST(GrabOptions, APrefixIsTakenWithFramesToSaveGivenAfterIt)
{
    // The counterpart of the row APrefixWithoutFramesToSave below: whether a prefix has frames to
    // save is decided after the last argument, not when --png-prefix is met.
    const auto parsed = parse_options({"--png-prefix", "out/f", "--save", "0"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->png_prefix_given);
    EXPECT_FALSE(parse_options({"--save", "0"}).options->png_prefix_given);
}

TEST(GrabOptions, AProducerPathThatStartsWithADashIsGivenWithItsFolder)
{
    // A leading dash marks an option, so a bare -x.cti would be refused as unknown; the folder in
    // front makes it a path.
    const auto parsed = parse_options({"./-x.cti", "--frames", "1"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->producer_path, "./-x.cti");
}

struct refused_case {
    const char* name;
    std::vector<std::string> args;
    // The whole message, compared for equality and not searched for a part.
    const char* error;
};

class RefusedGrabOptions : public testing::TestWithParam<refused_case> {};

TEST_P(RefusedGrabOptions, SayWhatIsWrongInTheUsersWords)
{
    const auto parsed = parse_options(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// A guess is offered for a misspelt option with two dashes, as --frame for --frames, but not for
// one with a single dash, even -frames. The timeout 4294967297 is 2^32 + 1, which would become 1
// if it were cut to 32 bits, so it must be refused and not narrowed. An item missing from a frame
// list, in the middle or after a closing comma, spoils the whole list. The row names become test
// names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGrabOptions,
    testing::Values(
        refused_case{"UnknownOption", {"--fast"}, "unknown option --fast"},
        refused_case{"NearAnOption", {"--frame", "5"}, "unknown option --frame; did you mean --frames?"},
        refused_case{"NearTheVersion", {"--verison"}, "unknown option --verison; did you mean --version?"},
        refused_case{"AShortOptionGetsNoGuess", {"-frames"}, "unknown option -frames"},
        refused_case{"UnknownShortOption", {"-x"}, "unknown option -x"},
        refused_case{"UnknownOptionAfterThePath", {"p.cti", "-v"}, "unknown option -v"},
        refused_case{"ADashAlone", {"-"}, "unknown option -"},
        refused_case{"MissingValue", {"--frames"}, "--frames needs a value"},
        refused_case{"SetWithoutEquals", {"--set", "Width", "640"}, "--set Width: the '=' is missing (--set Feature=Value)"},
        refused_case{"SetWithoutName", {"--set", "=3"}, "--set =3: the feature's name is missing (--set Feature=Value)"},
        refused_case{"SetAnEmptyValue", {"--set", "Height=48", "--set", "Width="}, "--set Width=: no value for Width"},
        refused_case{"NotANumber", {"--frames", "ten"}, "bad value for --frames: ten"},
        refused_case{"NoFrames", {"--frames", "0"}, "--frames must be at least 1"},
        refused_case{"NoBuffers", {"--buffers", "0"}, "--buffers must be at least 1"},
        refused_case{"ATimeoutBeyondItsType", {"--timeout", "4294967297"}, "bad value for --timeout: 4294967297"},
        refused_case{"APrefixWithoutFramesToSave", {"--png-prefix", "out/f"},
                     "--png-prefix out/f saves nothing: --save chooses the frames"},
        refused_case{"BadFrameList", {"--save", "first,middle"}, "bad value for --save: first,middle"},
        refused_case{"EmptyFrameList", {"--save", ""}, "bad value for --save: \"\""},
        refused_case{"EmptyItemInTheFrameList", {"--save", "1,,2"}, "bad value for --save: 1,,2"},
        refused_case{"FrameListEndingInAComma", {"--save", "1,"}, "bad value for --save: 1,"},
        refused_case{"ExecuteWithoutName", {"--execute", ""}, "bad value for --execute: \"\""},
        refused_case{"EmptyPrefix", {"--png-prefix", ""}, "bad value for --png-prefix: \"\""},
        refused_case{"TwoProducers", {"a.cti", "b.cti"}, "more than one producer path: b.cti"},
        refused_case{"EmptyProducerPath", {""}, "the producer path is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

struct float_case {
    double value;
    const char* text;
};

TEST(FeatureText, FloatsTakeTheFewestDigitsThatGiveTheirValue)
{
    // The first 29.97 is the nearest float widened to double; it must read as the short decimal a
    // user would write, not as 29.969999313354492. 16777217 is 2^24 + 1, which no float holds, so
    // shortening by way of float alone would turn it into 16777216. Large round values such as 1e8
    // are written out, while 1e20 and 1e-7 keep an exponent.
    const float_case cases[] = {
        {4e6, "4000000"},          {1e8, "100000000"},         {29.969999313354492, "29.97"}, // 29.97 as a float
        {29.97, "29.97"},          {0.1, "0.1"},               {-2.5, "-2.5"},
        {0.0, "0"},                {16777217.0, "16777217"},   {0.0001, "0.0001"},
        {1e-7, "1e-07"},           {1e20, "1e+20"},
    };
    for (const float_case& c : cases)
        EXPECT_EQ(qrv_grab::float_text(c.value), c.text) << c.value;
}

TEST(FeatureText, AValueOutsideTheLimitsNamesTheLimitAndAnotherTextIsLeftToTheEvaluator)
{
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "0", int64_t{16}, int64_t{8192}), "Width is at least 16");
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "9000", int64_t{16}, int64_t{8192}), "Width is at most 8192");
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "64", int64_t{16}, int64_t{8192}), std::nullopt);
    // Hexadecimal 64 would be within the limits, but the helper judges only texts it reads as
    // decimal numbers; nullopt here means no objection, not that the value is valid.
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "0x40", int64_t{16}, int64_t{8192}), std::nullopt);
    // The limit 4e6 is shown as 4000000, in the same form float_text gives.
    EXPECT_EQ(qrv_grab::limit_refusal("ExposureTime", "1e8", 10.0, 4e6), "ExposureTime is at most 4000000");
    EXPECT_EQ(qrv_grab::limit_refusal("Gain", "abc", 0.0, 48.0), std::nullopt);
}

// A number the type cannot hold is named by the limit it passes, not by the type's largest value.
TEST(FeatureText, ANumberBeyondTheTypeNamesTheLimitItPasses)
{
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "99999999999999999999", int64_t{16}, int64_t{8192}),
              "Width is at most 8192");
    EXPECT_EQ(qrv_grab::limit_refusal("Width", "-99999999999999999999", int64_t{16}, int64_t{8192}),
              "Width is at least 16");
    // One more than INT64_MAX, with limits that span the whole type. Clamping the number to the
    // type would make it equal to the upper limit and let it pass, so the overflow itself has to
    // count as beyond the limit.
    EXPECT_EQ(qrv_grab::limit_refusal("Counter", "9223372036854775808", INT64_MIN, INT64_MAX),
              "Counter is at most 9223372036854775807");
    EXPECT_EQ(qrv_grab::limit_refusal("ExposureTime", "1e999", 10.0, 4e6), "ExposureTime is at most 4000000");
    EXPECT_EQ(qrv_grab::limit_refusal("ExposureTime", "-1e999", 10.0, 4e6), "ExposureTime is at least 10");
    // Too small for a double, this number counts as practically zero: below the lower limit 10
    // here, but inside -1 to 1 in the next check. Running out of range is therefore not a refusal
    // by itself; the direction decides.
    EXPECT_EQ(qrv_grab::limit_refusal("ExposureTime", "1e-999", 10.0, 4e6), "ExposureTime is at least 10");
    EXPECT_EQ(qrv_grab::limit_refusal("Offset", "1e-999", -1.0, 1.0), std::nullopt);
}

TEST(FeatureText, ABooleanTakesTrueFalseOneOrZero)
{
    // Letter case does not matter, but the whole text has to match: "truex" below begins with an
    // accepted word and is still refused.
    for (const char* taken : {"true", "false", "1", "0", "True", "FALSE"})
        EXPECT_EQ(qrv_grab::boolean_refusal("ReverseX", taken), std::nullopt) << taken;
    for (const char* refused : {"yes", "on", "2", "", "truex"})
        EXPECT_EQ(qrv_grab::boolean_refusal("ReverseX", refused),
                  "ReverseX takes true, false, 1 or 0, not " + std::string(refused));
}

TEST(FeatureText, AMissingFeatureNamesTheNearestThatCouldBeMeant)
{
    // Widht has two letters swapped and is near enough to Width for a guess; Colour is near none
    // of the names, so the message ends without one.
    const std::vector<std::string> values{"Width", "Height", "ExposureTime"};
    EXPECT_EQ(qrv_grab::missing_feature("Widht", values), "no feature named Widht; did you mean Width?");
    EXPECT_EQ(qrv_grab::missing_feature("Colour", values), "no feature named Colour");
    EXPECT_EQ(qrv_grab::missing_feature("UserSetSav", {"UserSetLoad", "UserSetSave"}),
              "no feature named UserSetSav; did you mean UserSetSave?");
    // The name comes from the user and goes to a terminal, so the escape byte is shown as the four
    // characters \x1b.
    EXPECT_EQ(qrv_grab::missing_feature("x\x1b", values), "no feature named x\\x1b");
}

TEST(FeatureText, AValueThatIsNoEntryNamesTheNearestOrTheFewEntries)
{
    // Entries are case-sensitive: "off" is refused, yet is near enough to get Off as the guess.
    // With nothing near, a short list is spelled out, while the nine entries below are only
    // counted, which keeps the message to one short line.
    const std::vector<std::string> few{"Off", "Continuous"};
    EXPECT_EQ(qrv_grab::entry_refusal("ExposureAuto", "Off", few), std::nullopt);
    EXPECT_EQ(qrv_grab::entry_refusal("ExposureAuto", "off", few), "ExposureAuto has no entry off; did you mean Off?");
    EXPECT_EQ(qrv_grab::entry_refusal("ExposureAuto", "Never", few),
              "ExposureAuto has no entry Never; its entries are Off, Continuous");
    const std::vector<std::string> many{"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8", "I9"};
    EXPECT_EQ(qrv_grab::entry_refusal("Letter", "Zebra", many), "Letter has no entry Zebra among its 9 entries");
    EXPECT_EQ(qrv_grab::entry_refusal("Letter", "x\ny", many), "Letter has no entry x\\ny among its 9 entries");
}

} // namespace
