/*
 * Checks how a 32-bit pixel format code becomes an enumeration entry. The table of device codes is
 * compared with the lookup functions pfnc_name and pfnc_description, which shows that the codes
 * are known and the fields agree with each other. The parameterised cases then compare chosen
 * codes with texts written out here, so an error in the lookup tables themselves also shows. The
 * remaining tests cover unknown codes and appending to an existing Enumeration.
 */
#include <genicam_gen/pixel_format_entry.h>

#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace genicam_gen;

// The codes of the remote device's PixelFormat feature.
constexpr std::uint32_t device_pixel_formats[] = {
    0x01080001, 0x01080009, 0x0108000B, 0x01080008, 0x0108000A,                          // 8-bit
    0x010A0046, 0x010A0058, 0x010A0052, 0x010A0056, 0x010A0054,                          // 10-bit p
    0x010C0047, 0x010C0059, 0x010C0053, 0x010C0057, 0x010C0055,                          // 12-bit p
    0x010C0006, 0x010C002B, 0x010C002D, 0x010C002A, 0x010C002C,                          // 12-bit Packed
    0x01100007, 0x0110002F, 0x01100031, 0x0110002E, 0x01100030,                          // 16-bit
    0x02180015, 0x02200017, 0x02400051,                                                  // colour
    0x0210003B, 0x02100032, 0x020C005A, 0x020C003C,                                      // YUV
    0x8108000A, 0x810C000B, 0x810C0010, 0x8110000C, 0x8108000D, 0x810C000E, 0x810C0011,  // polarized
    0x8110000F, 0x82200100, 0x82400101, 0x82400102, 0x82800103,                          // and products
};
// The rows add up to 25 mono and polarized-free codes in fives, 3 colour, 4 YUV and 12 in the last
// two rows, so a code lost in an edit stops the build.
static_assert(std::size(device_pixel_formats) == 44);

TEST(PixelFormatEntry, EveryDeviceCodeYieldsItsEntry) {
    for (const auto code : device_pixel_formats) {
        // Adds the code to each failure message, since the loop would otherwise not tell which
        // code failed.
        SCOPED_TRACE(code);
        const auto entry = make_pixel_format_entry(code);
        // Ends the test at the first unknown code, because the lines below dereference the entry.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->Name, pfnc_name(code));
        EXPECT_EQ(entry->DisplayName, entry->Name);
        EXPECT_EQ(entry->Description, pfnc_description(code));
        EXPECT_EQ(entry->ToolTip, entry->Description);
        // The code is widened as an unsigned number, so codes with the top bit set stay positive.
        EXPECT_EQ(entry->Value, static_cast<std::int64_t>(code));
    }
}

// The value is given separately from the code and is 64 bits wide, so the test does not repeat the
// conversion it checks.
struct known_entry {
    std::uint32_t code;
    std::string name;
    std::string description;
    std::int64_t value;
};

class KnownPixelFormat : public ::testing::TestWithParam<known_entry> {};

// Name and DisplayName share one text, and ToolTip and Description share the other, so four fields
// are checked against two strings.
TEST_P(KnownPixelFormat, GivesNameDescriptionAndUnsignedValue) {
    const auto& expected = GetParam();
    const auto entry = make_pixel_format_entry(expected.code);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Name, expected.name);
    EXPECT_EQ(entry->DisplayName, expected.name);
    EXPECT_EQ(entry->ToolTip, expected.description);
    EXPECT_EQ(entry->Description, expected.description);
    EXPECT_EQ(entry->Value, expected.value);
}

// Code 0 is a known code with an entry of its own, and a deprecated code still gives an entry. For
// 0x82400102 the expected value is 2185232642; going through a signed 32-bit number would give
// -2109734654. The codes 0x010C0047 and 0x010C0006 are both packed 12-bit mono but differ in
// layout, so their names and descriptions must not be mixed up.
INSTANTIATE_TEST_SUITE_P(
    Codes, KnownPixelFormat,
    ::testing::Values(known_entry{0x01080001, "Mono8", "Monochrome 8-bit", 17301505},
                      known_entry{0, "InvalidPixelFormat", "Invalid pixel format value", 0},
                      known_entry{0x82400102, "PolarizedADIRGB8",
                                  "Polarization angle, degree and intensity in colour, 8-bit: 8 bytes a pixel",
                                  2185232642},
                      known_entry{0x8108000A, "PolarizedMono8",
                                  "Polarized monochrome 8-bit: 2 x 2 cells of 90, 45, 135 and 0 degree samples",
                                  2164785162},
                      known_entry{0x020C005A, "YUV411_8_YYUYYV", "YUV 4:1:1 8-bit, in the order Y Y U Y Y V",
                                  0x020C005A},
                      known_entry{0x020C003C, "YCbCr411_8_CbYYCrYY", "YCbCr 4:1:1 8-bit, in the order Cb Y Y Cr Y Y",
                                  0x020C003C},
                      known_entry{0x010C0047, "Mono12p", "Monochrome 12-bit packed, lowest bit first", 0x010C0047},
                      known_entry{0x010C0006, "Mono12Packed", "Monochrome 12-bit packed, GigE Vision layout",
                                  0x010C0006},
                      known_entry{0x010A00CA, "R10_Deprecated", "Deprecated because size field is wrong", 0x010A00CA},
                      known_entry{0x0220001C, "RGB10V1Packed", "Red-Green-Blue 10-bit packed - variant 1", 0x0220001C},
                      known_entry{0x026000C1, "Coord3D_ABC32f_Planar", "3D coordinate A-B-C 32-bit floating point planar",
                                  0x026000C1}));

TEST(PixelFormatEntry, UnknownCodeYieldsNone) {
    // The unsigned suffix gives the list one element type. Zero is not in it, because zero has an
    // entry.
    for (const std::uint32_t code : {0x01080003u, 0xFFFFFFFFu, 0x80000000u}) {
        EXPECT_EQ(pfnc_name(code), nullptr);
        EXPECT_EQ(pfnc_description(code), nullptr);
        EXPECT_FALSE(make_pixel_format_entry(code).has_value());
    }
}

TEST(PixelFormatEntry, AddAppendsAtTheEndAndRefusesUnknownCodes) {
    Enumeration pixel_format("PixelFormat");
    // An entry that is already there makes the position count: with an empty list, the front and
    // the back would be the same.
    add_enum_entry(pixel_format, "First", "First", 7);

    auto* mono16 = add_pixel_format_entry(pixel_format, 0x01100007);
    ASSERT_NE(mono16, nullptr);
    // The returned pointer refers to the entry inside the enumeration, not to a copy, so a caller
    // can go on to change it there.
    EXPECT_EQ(mono16, &pixel_format.entries.back());
    EXPECT_EQ(mono16->Name, "Mono16");

    // A refused code gives a null pointer and appends nothing, so the size stays at First plus
    // Mono16.
    EXPECT_EQ(add_pixel_format_entry(pixel_format, 0x01080003), nullptr);
    EXPECT_EQ(pixel_format.entries.size(), 2u);
}

}  // namespace
