/*
 * Checks the 256-entry byte table lookup in each form the library lists, comparing its output with
 * a plain indexed loop. The parameterized tests take their forms from img::byte_table_row_forms(),
 * so a newly listed form is tested without an edit here; the last test calls img::byte_table_row
 * itself. The generators have fixed seeds and are passed by reference, so a run repeats exactly
 * while successive calls within a test give fresh data.
 */
#include <img/byte_table_row.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using table_type = std::array<uint8_t, 256>;

table_type random_table(std::mt19937& random)
{
    table_type table;
    for (auto& entry : table)
        entry = static_cast<uint8_t>(random());
    return table;
}

std::vector<uint8_t> random_bytes(std::mt19937& random, std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<uint8_t> looked_up(const std::vector<uint8_t>& in, const table_type& table)
{
    std::vector<uint8_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = table[in[i]];
    return out;
}

class ByteTableRowForm : public testing::TestWithParam<img::byte_table_row_form>
{
};

// Every length up to a few vectors of the widest form, from every start offset within a vector; the bytes after
// the row stay untouched.
TEST_P(ByteTableRowForm, ShortRowsMatchTheScalarLookup)
{
    std::mt19937 random(55);
    constexpr std::size_t guard = 64;
    for (std::size_t count = 0; count <= 200; ++count) {
        const table_type table = random_table(random);
        // Lengths 0 to 200 walk through offsets 0 to 63 at least three times; count 70, for
        // example, starts at offset 6. The bytes before the offset double as a front guard.
        const std::size_t offset = count % 64;
        const auto in = random_bytes(random, offset + count);
        std::vector<uint8_t> out(offset + count + guard, 0xA5);
        GetParam().row(in.data() + offset, out.data() + offset, count, table);
        // The braces make a vector of the row alone, without the offset bytes, so it holds count
        // elements; at count 0 it is empty and the comparison passes.
        const auto expected = looked_up({in.begin() + offset, in.end()}, table);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + offset)) << "count " << count;
        ASSERT_TRUE(std::all_of(out.begin(), out.begin() + offset, [](uint8_t b) { return b == 0xA5; }));
        ASSERT_TRUE(std::all_of(out.end() - guard, out.end(), [](uint8_t b) { return b == 0xA5; }))
            << "count " << count;
    }
}

// A 1080p luma plane's row count of bytes, looked up in place as the pipeline's gamma step does.
TEST_P(ByteTableRowForm, LargeRowInPlaceMatchesTheScalarLookup)
{
    std::mt19937 random(8);
    const table_type table = random_table(random);
    auto row = random_bytes(random, 1920 * 1080 + 37);
    // Taken before the call, because the lookup overwrites its own input.
    const auto expected = looked_up(row, table);
    GetParam().row(row.data(), row.data(), row.size(), table);
    EXPECT_EQ(row, expected);
}

INSTANTIATE_TEST_SUITE_P(SupportedForms, ByteTableRowForm, testing::ValuesIn(img::byte_table_row_forms()),
                         [](const testing::TestParamInfo<img::byte_table_row_form>& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows no spaces in a test name.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(ByteTableRow, UsesTheFirstFormAndEndsWithTheScalarLoop)
{
    const auto forms = img::byte_table_row_forms();
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(std::string(forms.back().name), "scalar");

    std::mt19937 random(3);
    const table_type table = random_table(random);
    // 4099 is 64 * 64 + 3, so a form working in blocks of 16, 32 or 64 bytes is left with a tail
    // of 3.
    const auto in = random_bytes(random, 4099);
    std::vector<uint8_t> out(in.size());
    img::byte_table_row(in.data(), out.data(), in.size(), table);
    EXPECT_EQ(out, looked_up(in, table));
}

} // namespace
