#include "fourcc_list.h"

#include <img_pipe/scratch_arena.h>
#include <img_pipe/transform_kernels.h>
#include <img_pipe/transform_table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using namespace img_pipe;

std::vector<uint32_t> head(std::vector<uint32_t> list, size_t n)
{
    list.resize(std::min(n, list.size()));
    return list;
}

TEST(TransformTable, HasItsRowsWithTheTwoCopyRowsHidden)
{
    const auto table = transform_table();
    ASSERT_EQ(table.size(), 101u);
    for (size_t i = 0; i < table.size(); ++i) {
        const bool hidden = i == 62 || i == 63;
        EXPECT_EQ((table[i].flags & transform_row_hidden) != 0, hidden) << "row " << i + 1;
        EXPECT_NE(table[i].builder, nullptr) << "row " << i + 1;
    }
    EXPECT_EQ(inplace_transform_table().size(), 13u);
}

TEST(TransformTable, NoPairIsInTwoRows)
{
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& row : transform_table()) {
        for (const auto src : row.src_fourccs) {
            for (const auto dst : row.dst_fourccs) {
                if (src == 0 || dst == 0)
                    continue;
                EXPECT_TRUE(pairs.emplace(src, dst).second) << names_of({src, dst})[0] << " to " << names_of({dst})[0];
            }
        }
    }
}

TEST(TransformTable, TargetsOfBgr24InRowOrder)
{
    EXPECT_EQ(names_of(transform_targets(fcc("BGR3"))),
              names_of(fourccs({"Y800", "BA81", "GBRG", "GRBG", "RGGB", "BG10", "GB10", "BA10", "RG10", "BGAp",
                                "GBAp", "GRAp", "RGAp", "BGAP", "GBAP", "GRAP", "RGAP", "BGCp", "GBCp", "GRCp",
                                "RGCp", "BGCP", "GBCP", "GRCP", "RGCP", "BGDP", "GBDP", "GRDP", "RGDP", "BG12",
                                "GB12", "BA12", "RG12", "BG16", "GB16", "BA16", "RG16", "Y10 ", "Y10p", "Y10P",
                                "Y12 ", "Y12P", "Y1DP", "Y12p", "Y16 ", "YUY2", "UYVY", "Y412", "Y411", "BGR4",
                                "RGB6"})));
}

TEST(TransformTable, EveryTargetStartsWithTheFixedHead)
{
    EXPECT_EQ(names_of(head(transform_targets(0), 7)),
              names_of(fourccs({"BGR4", "RGB6", "Y800", "Y16 ", "I420", "YV12", "BGR3"})));
    const auto all = transform_targets(0);
    EXPECT_EQ(std::set<uint32_t>(all.begin(), all.end()).size(), all.size());
}

TEST(TransformTable, SourcesMirrorTheTargets)
{
    EXPECT_EQ(names_of(transform_sources(fcc("Y800"))),
              names_of(fourccs({"Y16 ", "Y800", "Y10 ", "Y10p", "Y10P", "Y12 ", "Y12P", "Y1DP", "Y12p", "RGB6",
                                "BGR4", "BGR3", "YUY2", "Y412", "Y411", "BA81", "GBRG", "GRBG", "RGGB", "BG10",
                                "GB10", "BA10", "RG10", "BGAp", "GBAp", "GRAp", "RGAp", "BGAP", "GBAP", "GRAP",
                                "RGAP", "BGCp", "GBCp", "GRCp", "RGCp", "BGCP", "GBCP", "GRCP", "RGCP", "BGDP",
                                "GBDP", "GRDP", "RGDP", "BG12", "GB12", "BA12", "RG12", "BG16", "GB16", "BA16",
                                "RG16"})));
    // The copy rows are hidden, so a BGR layout is not its own source.
    const auto sources = transform_sources(fcc("BGR3"));
    EXPECT_EQ(std::ranges::find(sources, fcc("BGR3")), sources.end());
}

TEST(TransformTable, InPlaceFormatsInRowOrder)
{
    const auto formats = inplace_formats();
    EXPECT_EQ(names_of(head(formats, 8)), names_of(fourccs({"BA81", "GBRG", "GRBG", "RGGB", "BG16", "GB16", "BA16",
                                                            "RG16"})));
    EXPECT_EQ(formats.size(), 4u * 9 + 2 + 2 + 3 + 3);
    EXPECT_NE(std::ranges::find(formats, fcc("Y10p")), formats.end());
    EXPECT_EQ(std::ranges::find(formats, fcc("Y10 ")), formats.end());
}

TEST(TransformTable, RowsCoverTheirPairsOnly)
{
    const img::img_type bgr24{fcc("BGR3"), 64, 48};
    const auto copy = find_transform_row(bgr24, bgr24);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform, &impl::transform_helper::transform_bgr_to_bgr);

    EXPECT_FALSE(find_transform_row({fcc("ADI1"), 32, 24}, bgr24));
    EXPECT_FALSE(find_transform_row({fcc("P180"), 64, 48}, bgr24));
    EXPECT_FALSE(find_transform_row({fcc("UYVY"), 64, 48}, {fcc("YUY2"), 64, 48}));
    const auto to_uyvy = find_transform_row({fcc("UYVY"), 64, 48}, bgr24);
    ASSERT_TRUE(to_uyvy);
    EXPECT_EQ(to_uyvy->transform, &impl::transform_helper::transform_BGRXX_to_YuvXX);
    EXPECT_FALSE(find_inplace_row({fcc("Y10 "), 64, 48}));
    EXPECT_TRUE(find_inplace_row({fcc("Y10p"), 64, 48}));
}

TEST(TransformTable, ScratchCountsEveryTermRoundedUp)
{
    // Two planar 8-bit YUV pieces of 3 x 642 x 481 bytes, each raised to a multiple of 32.
    const img::img_type yuy2{fcc("YUY2"), 642, 481};
    const auto selection = find_transform_row(yuy2, yuy2);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->scratch_bytes, 2 * scratch_arena::rounded(3 * 642 * 481));

    // Mono 8 to 16: the larger of pixel fix and tone-mapping lines (none for mono), plus the source.
    const img::img_type mono8{fcc("Y800"), 33, 5};
    const auto mono = find_transform_row(mono8, mono8);
    ASSERT_TRUE(mono);
    const int64_t pixelfix = ((5 / 8 + 1) * (33 / 4 + 1) + 2196) * 4;
    EXPECT_EQ(mono->scratch_bytes, scratch_arena::rounded(pixelfix) + scratch_arena::rounded(33 * 5));
}

TEST(TransformTable, BgrRowsTakeNoScratch)
{
    const img::img_type bgr24{fcc("BGR3"), 641, 479};
    for (const char* target : {"Y800", "BGR4", "RGB6", "BA81", "Y16 ", "YUY2", "BG12"}) {
        const auto selection = find_transform_row({fcc(target), 641, 479}, bgr24);
        ASSERT_TRUE(selection) << target;
        EXPECT_EQ(selection->scratch_bytes, 0) << target;
        EXPECT_NE(selection->transform, nullptr) << target;
    }
}

} // namespace
