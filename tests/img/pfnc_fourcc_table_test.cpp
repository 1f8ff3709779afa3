/*
 * Pins the mapping between PFNC codes and FourCCs, and the names and strings built for FourCCs.
 * The order of the table matters: rows with a code come before rows whose code is 0, and both
 * lookups give the first match, so a row inserted ahead of another with the same key changes
 * results. The counts in the first test have to change along with the table.
 */
#include <img/fourcc.h>
#include <img/fourcc_names.h>
#include <img/pfnc_fourcc_table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using img::make_fourcc;

TEST(PfncFourccTable, CodedRowsComeFirstAndFourCCsAreDistinctButOne)
{
    const auto& table = img::pfnc_fourcc_table;
    // The index of the first row with code 0 is also the number of coded rows before it; the check
    // after it shows that no coded row follows.
    const auto first_uncoded = std::ranges::find(table, 0u, &img::pfnc_fourcc_row::pfnc);
    EXPECT_EQ(first_uncoded - table.begin(), 76);
    EXPECT_TRUE(std::all_of(first_uncoded, table.end(), [](const auto& row) { return row.pfnc == 0; }));

    // The set drops repeats, so 92 counts distinct FourCCs and not rows.
    std::set<uint32_t> fourccs;
    for (const auto& row : table)
        fourccs.insert(row.fourcc);
    EXPECT_EQ(fourccs.size(), 92u);
}

struct mapping_case
{
    uint32_t pfnc;
    uint32_t fourcc;
};

class PfncToFourcc : public testing::TestWithParam<mapping_case>
{};

TEST_P(PfncToFourcc, FindsTheFirstRow)
{
    EXPECT_EQ(img::pfnc_to_fourcc(GetParam().pfnc), GetParam().fourcc);
}

// Two codes give YUY2, 0x02100032 and 0x0210003B, and the reverse lookup returns the former, so a
// round trip can change the code. The unlisted code 0x01080002 gives 0, but the code 0 itself
// gives RAW3, since it matches a row without a code.
INSTANTIATE_TEST_SUITE_P(
    Lookups, PfncToFourcc,
    testing::Values(mapping_case{0x01080001, make_fourcc("Y800")}, mapping_case{0x02100032, make_fourcc("YUY2")},
                    mapping_case{0x0210003B, make_fourcc("YUY2")}, mapping_case{0x02100043, make_fourcc("UYVY")},
                    mapping_case{0x0110000C, make_fourcc("BA10")}, mapping_case{0x0108000B, make_fourcc("BA81")},
                    mapping_case{0x82800103, make_fourcc("ADC2")}, mapping_case{0x810C011B, make_fourcc("RGDP")},
                    mapping_case{0x01080002, 0}, mapping_case{0, make_fourcc("RAW3")}));

class FourccToPfnc : public testing::TestWithParam<mapping_case>
{};

TEST_P(FourccToPfnc, FindsTheFirstRow)
{
    EXPECT_EQ(img::fourcc_to_pfnc(GetParam().fourcc), GetParam().pfnc);
}

// The fields keep the order code, FourCC, so the expected result comes first here. A result of 0
// means no more than that there is no code: a real format such as MJPG and an arbitrary number
// give the same answer.
INSTANTIATE_TEST_SUITE_P(Lookups, FourccToPfnc,
                         testing::Values(mapping_case{0x02100032, make_fourcc("YUY2")},
                                         mapping_case{0x01100003, make_fourcc("Y10 ")},
                                         mapping_case{0x02180015, make_fourcc("BGR3")},
                                         mapping_case{0x8108000D, make_fourcc("P280")},
                                         mapping_case{0, make_fourcc("MJPG")}, mapping_case{0, make_fourcc("YU8p")},
                                         mapping_case{0, 0x12345678}, mapping_case{0, 0}));

struct name_case
{
    uint32_t fourcc;
    const char* name;
};

class FourccName : public testing::TestWithParam<name_case>
{};

TEST_P(FourccName, GivesTheLongName)
{
    EXPECT_EQ(img::fourcc_name(GetParam().fourcc), GetParam().name);
}

// The unknown XYZW gives an empty long name, where the short name falls back to the characters.
INSTANTIATE_TEST_SUITE_P(Names, FourccName,
                         testing::Values(name_case{0, "NULL"}, name_case{make_fourcc("Y10 "), "Mono10"},
                                         name_case{make_fourcc("Y800"), "Mono8"},
                                         name_case{make_fourcc("BGAP"), "BGGR10_MIPI_PACKED"},
                                         name_case{make_fourcc("Y411"), "YUV411_8_UYYVYY"},
                                         name_case{make_fourcc("YUY2"), "YUV422_8_YUYV"},
                                         name_case{make_fourcc("PWL3"), "PWL RGGB 16-bit, highest 12-bit data"},
                                         name_case{make_fourcc("MJPG"), "MJPG"}, name_case{make_fourcc("XYZW"), ""}));

TEST(FourccShortName, KnownNamesOrTheFourCharacters)
{
    EXPECT_EQ(img::fourcc_short_name(0), "NULL");
    EXPECT_EQ(img::fourcc_short_name(make_fourcc("BGR3")), "BGR24");
    EXPECT_EQ(img::fourcc_short_name(make_fourcc("BGR4")), "BGRA32");
    EXPECT_EQ(img::fourcc_short_name(make_fourcc("RGB6")), "BGRA64");
    EXPECT_EQ(img::fourcc_short_name(make_fourcc("Y10 ")), "Y10 ");
    // The length is given because a string built from the literal alone would stop at the first
    // zero byte; 0x41 is 'A' in the lowest byte and three zeros.
    EXPECT_EQ(img::fourcc_short_name(0x41), (std::string{"A\0\0\0", 4}));
}

TEST(ImgTypeToString, PrintsNameAndDimensions)
{
    img::img_type bgr{};
    bgr.fourcc = make_fourcc("BGR3");
    bgr.width = 1920;
    bgr.height = 1080;
    EXPECT_EQ(img::img_type_to_string(bgr), "[BGR24] (1920/1080)");
    EXPECT_EQ(img::img_type_to_string({make_fourcc("ABCD"), 8, 2}), "[ABCD] (8/2)");
    EXPECT_EQ(img::img_type_to_string({make_fourcc("XYZW"), 8, 2}), "[XYZW] (8/2)");
    EXPECT_EQ(img::img_type_to_string(img::img_type{}), "[NULL] (0/0)");
    EXPECT_EQ(img::img_type_to_string({make_fourcc("Y10p"), 641, 3}), "[MONO10_PACKED] (641/3)");
}

TEST(ImgDescriptorToString, AppendsTheDataSize)
{
    // The text needs no pixels, so the data pointer may be null.
    const auto image = img::make_img_descriptor(make_fourcc("Y800"), 640, 480, 307'200, 0, nullptr, 640);
    EXPECT_EQ(img::img_descriptor_to_string(image), "[Mono8] (640/480) [307200]");
}

} // namespace
