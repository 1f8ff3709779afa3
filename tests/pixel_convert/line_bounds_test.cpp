#include "conversion_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace pixel_convert_test {
namespace {

std::string name_of(uint32_t code)
{
    return std::string(reinterpret_cast<const char*>(&code), 4);
}

// Every row of the kernel tables, at every width from 1 to 9 that the row accepts and odd and even heights,
// writes only its destination's lines: the padding after each line and the bytes after the image keep
// their guard value.
TEST(LineBounds, NoKernelWritesPastItsLine)
{
    for (auto getter : kernel_tables()) {
        for (const auto& row : getter()) {
            const std::string dst = name_of(row.dst);
            const std::string src = name_of(row.src);
            for (int32_t height : {1, 2, 3, 5}) {
                for (int32_t width = 1; width <= 9; ++width) {
                    if (find_row(row.dst, row.src, width, height) != &row)
                        continue;
                    test_image from(src, width, height, 3);
                    for (int32_t y = 0; y < height; ++y)
                        for (size_t i = 0; i < from.line(y).size(); ++i)
                            from.row(y)[i] = static_cast<uint8_t>(i * 31 + y * 7 + 200);
                    test_image to(dst, width, height, 5);
                    row.fn(to.descriptor(), from.descriptor());
                    EXPECT_TRUE(to.guard_intact()) << dst << " <- " << src << " at " << width << "x" << height;
                }
            }
        }
    }
}

TEST(LineBounds, EveryColourSourceRowAcceptsAnyWidth)
{
    for (auto getter : kernel_tables()) {
        for (const auto& row : getter()) {
            if (row.src == fourcc("BGR3") || row.src == fourcc("BGR4")) {
                EXPECT_EQ(row.min_width, 1) << name_of(row.dst);
                EXPECT_EQ(row.width_multiple, 1) << name_of(row.dst);
            }
        }
    }
}

TEST(LineBounds, TableSizes)
{
    const size_t expected[] = {2, 4, 4, 4, 8, 12, 8, 64, 3, 16, 8, 4, 3, 2, 1};
    const auto tables = kernel_tables();
    ASSERT_EQ(tables.size(), std::size(expected));
    for (size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i]().size(), expected[i]) << "table " << i;
        for (const auto& row : tables[i]()) {
            EXPECT_NE(row.fn, nullptr);
            EXPECT_GT(row.width_multiple, 0);
            EXPECT_GT(row.height_multiple, 0);
        }
    }
}

} // namespace
} // namespace pixel_convert_test
