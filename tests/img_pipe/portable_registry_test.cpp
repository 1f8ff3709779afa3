/*
 * Checks the portable backend from two sides: its rows, walked table by table, and the lookups
 * that choose among them. The walks feed sets of destination and source types, so a conversion
 * listed twice shows up, and they compare row counts with fixed numbers. The lookups then ask for
 * concrete sizes on either side of a limit, to show that a row is refused for unequal image sizes,
 * for a size it does not support, or for having no function.
 */
#include "fourcc_list.h"

#include <pixel_convert/portable/portable_registry.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace pixel_convert;
using namespace pixel_convert::portable;

struct row_size
{
    int32_t min_width, min_height, width_multiple, height_multiple;
    friend bool operator==(const row_size&, const row_size&) = default;
};

// The caller owns pairs, so its lifetime sets the scope in which a pair must be unique: one set
// handed to several calls finds duplicates across tables, a new set only those within one table.
template <typename Rows>
void expect_sound_rows(const Rows& rows, std::set<std::pair<uint32_t, uint32_t>>& pairs, const char* what)
{
    for (const auto& row : rows) {
        EXPECT_TRUE(pairs.emplace(row.dst, row.src).second) << what << ": " << names_of({row.dst, row.src})[0] << " <- "
                                                            << names_of({row.src})[0] << " twice";
        EXPECT_GT(row.width_multiple, 0) << what;
        EXPECT_GT(row.height_multiple, 0) << what;
        EXPECT_GE(row.min_width, 1) << what;
        EXPECT_GE(row.min_height, 1) << what;
    }
}

TEST(PortableRegistry, TablesHoldEveryPairOnceAndNoZeroMultiple)
{
    const auto backend = get_portable_backend_table();
    // An ASSERT, because the loop below indexes expected_rows by the number of getters and would
    // read past its 36 entries if there were more.
    ASSERT_EQ(backend.table_getters.size(), 36u);
    const size_t expected_rows[36] = {2, 4, 4, 4, 8, 12, 8, 64, 3, 16, 8, 4, 3, 2, 4, 1, 2, 1,
                                      2, 1, 4, 2, 2, 2, 2, 4, 2, 4, 3, 3, 3, 2, 3, 6, 6, 1};
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    size_t total = 0;
    for (size_t i = 0; i < backend.table_getters.size(); ++i) {
        const auto table = backend.table_getters[i]();
        EXPECT_EQ(table.size(), expected_rows[i]) << "table " << i + 1;
        expect_sound_rows(table, pairs, "table");
        total += table.size();
    }
    // The first line of expected_rows adds up to 150 and the second to 52. Since one set served
    // every table of the loop, this is also the number of distinct pairs.
    EXPECT_EQ(total, 202u);

    std::set<std::pair<uint32_t, uint32_t>> demosaic_pairs;
    expect_sound_rows(portable_by_edge_table(), demosaic_pairs, "by edge");
    EXPECT_EQ(portable_by_edge_table().size(), 8u);
    const size_t matrix_rows[3] = {16, 12, 4};
    for (size_t i = 0; i < portable_by_matrix_getters.size(); ++i) {
        // A new set for each getter: the same pair may stand in two matrix tables, but not twice
        // in one.
        std::set<std::pair<uint32_t, uint32_t>> matrix_pairs;
        EXPECT_EQ(portable_by_matrix_getters[i]().size(), matrix_rows[i]);
        expect_sound_rows(portable_by_matrix_getters[i](), matrix_pairs, "by matrix");
    }
}

TEST(PortableRegistry, TheBackendTableNeedsNoFeatureAndListsItsResolvers)
{
    const auto backend = get_portable_backend_table();
    EXPECT_EQ(backend.cpu_mask, 1u);
    EXPECT_EQ(backend.dynamic_resolvers.size(), 3u);
    EXPECT_EQ(backend.param_resolvers.size(), 2u);
    // Compares addresses, not contents: the backend must refer to the portable_table_getters array
    // itself.
    EXPECT_EQ(backend.table_getters.data(), portable_table_getters.data());
    EXPECT_NE(backend.find_by_edge, nullptr);
    EXPECT_NE(backend.find_by_matrix, nullptr);
}

TEST(PortableRegistry, ImagesOfDifferentSizesNeverMatchARow)
{
    const auto backend = get_portable_backend_table();
    const img::img_type bgr24{fcc("BGR3"), 640, 480};
    // The control for the two lookups below: this pair is found at equal sizes, so their null
    // answers come from the one missing line alone.
    EXPECT_NE(find_backend_conversion(backend, {fcc("BGR4"), 640, 480}, bgr24), nullptr);
    EXPECT_EQ(find_backend_conversion(backend, {fcc("BGR4"), 640, 479}, bgr24), nullptr);
    EXPECT_EQ(find_backend_conversion(backend, {fcc("BGR4"), 640, 480}, {fcc("BGR3"), 640, 479}), nullptr);
}

TEST(PortableRegistry, RowsAskForTheirMinimumAndMultiples)
{
    const auto backend = get_portable_backend_table();
    const auto found = [&](const char* dst, const char* src, int32_t w, int32_t h) {
        return find_backend_conversion(backend, {fcc(dst), w, h}, {fcc(src), w, h}) != nullptr;
    };
    EXPECT_FALSE(found("Y12p", "Y16 ", 5, 4));
    EXPECT_TRUE(found("Y12p", "Y16 ", 6, 4));
    EXPECT_FALSE(found("Y10p", "Y16 ", 6, 4));
    EXPECT_TRUE(found("Y10p", "Y16 ", 8, 1));
    EXPECT_TRUE(found("BA81", "BGR3", 1, 1));
    EXPECT_TRUE(found("Y800", "BGR4", 3, 7));

    // The demosaic rows carry their sizes whether or not their kernels are built.
    const auto edge = portable_by_edge_table();
    // The types are checked first, so that the sizes below are known to belong to the intended
    // row; reordering the table breaks this index.
    EXPECT_EQ(edge[4].dst, fcc("BGR3"));
    EXPECT_EQ(edge[4].src, fcc("BA81"));
    EXPECT_EQ((row_size{edge[4].min_width, edge[4].min_height, edge[4].width_multiple, edge[4].height_multiple}),
              (row_size{4, 2, 2, 2}));
    const auto matrix = portable_by_matrix_getters[1]();
    EXPECT_EQ(matrix[0].dst, fcc("YU8p"));
    EXPECT_EQ((row_size{matrix[0].min_width, matrix[0].min_height, matrix[0].width_multiple,
                        matrix[0].height_multiple}),
              (row_size{8, 4, 2, 2}));
}

void some_conversion(img::img_descriptor, img::img_descriptor) {}

TEST(PortableRegistry, ARowWithoutFunctionNeverMatches)
{
    // With minimums and multiples of 1 the 5 x 3 source fits, so the null function is the only
    // ground for refusal. Once fn is set, the multiple of 2 refuses the same row again, because 5
    // is odd.
    conversion_entry row{fcc("BG16"), fcc("BA81"), 1, 1, 1, 1, nullptr};
    const img::img_type src{fcc("BA81"), 5, 3};
    EXPECT_FALSE(conversion_entry_matches(row, fcc("BG16"), src));
    row.fn = some_conversion;
    EXPECT_TRUE(conversion_entry_matches(row, fcc("BG16"), src));
    row.width_multiple = 2;
    EXPECT_FALSE(conversion_entry_matches(row, fcc("BG16"), src));
}

} // namespace
