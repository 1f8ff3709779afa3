/*
 * Checks how free text is turned into a name of letters, digits and underscores. Other bytes
 * become underscores, and a result that does not begin with a letter gets a leading z, so "-abc"
 * turns into "_abc" and then "z_abc". Empty text stays empty.
 */
#include <genicam_gen/valid_name.h>

#include <string>

#include <gtest/gtest.h>

namespace {

struct valid_name_case {
    std::string text;
    std::string expected;
};

class ValidName : public ::testing::TestWithParam<valid_name_case> {};

TEST_P(ValidName, MakesAGenApiName) {
    EXPECT_EQ(genicam_gen::make_valid_name(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ValidName,
                         ::testing::Values(valid_name_case{"", ""}, valid_name_case{"Abc_9", "Abc_9"},
                                           valid_name_case{"9lives", "z9lives"}, valid_name_case{"a.b-c", "a_b_c"},
                                           valid_name_case{"1.0", "z1_0"}, valid_name_case{"-abc", "z_abc"},
                                           valid_name_case{"_x", "z_x"}, valid_name_case{"my model", "my_model"},
                                           valid_name_case{"3D cam", "z3D_cam"},
                                           // Each byte of a multi-byte character becomes one underscore.
                                           valid_name_case{"K\xC3\xA4se", "K__se"}));

// After one pass the text begins with a letter and holds only permitted characters, so a second
// pass must not add another z.
TEST(ValidNameIdempotence, ApplyingItTwiceChangesNothing) {
    for (const std::string text : {"9lives", "a.b-c", "-abc", "K\xC3\xA4se"}) {
        const auto once = genicam_gen::make_valid_name(text);
        EXPECT_EQ(genicam_gen::make_valid_name(once), once);
    }
}

}  // namespace
