/*
 * Pins the exact text of local URLs and the 64-bit FNV-1a hash inside them. Some expectations are
 * literal strings, others are assembled from the hash function, which has its own test against
 * fixed values.
 */
#include <genicam_gen/local_url.h>

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using genicam_gen::fnv1a_64;
using genicam_gen::make_local_url;

std::string upper_hex(std::uint64_t value) {
    std::ostringstream text;
    text << std::uppercase << std::hex << value;
    return text.str();
}

TEST(LocalUrl, NamesHashAddressAndLengthInUpperCaseHex) {
    EXPECT_EQ(make_local_url("TLPort", 0xF0000000, "abc"), "local:TLPort_E71FA2190541574B.xml;F0000000;3?SchemaVersion=1.1.0");
}

TEST(LocalUrl, HashIsFnv1a64OfTheBytes) {
    EXPECT_EQ(fnv1a_64(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(fnv1a_64("abc"), 0xE71FA2190541574BULL);
    // Bytes above 0x7F are hashed unsigned.
    EXPECT_EQ(fnv1a_64("\xFF"), (0xCBF29CE484222325ULL ^ 0xFFULL) * 0x100000001B3ULL);
}

TEST(LocalUrl, LengthCountsTheTextWithoutTerminator) {
    const std::string text(12345, 'x');
    // 12345 characters are 0x3039, so the length field is hexadecimal too and leaves out the
    // terminating null.
    const auto expected = "local:TLPort_" + upper_hex(fnv1a_64(text)) + ".xml;F0000000;3039?SchemaVersion=1.1.0";
    EXPECT_EQ(make_local_url("TLPort", 0xF0000000, text), expected);
}

TEST(LocalUrl, NumbersCarryNoLeadingZeros) {
    // This overload takes the length and a ready hash instead of the text, which allows a hash
    // with leading zeros: 0xABCDE prints as five digits, not sixteen.
    EXPECT_EQ(make_local_url("Port", 0, 0, 0x00000000000ABCDEULL), "local:Port_ABCDE.xml;0;0?SchemaVersion=1.1.0");
    EXPECT_EQ(make_local_url("Port", 0xF0000000, ""), "local:Port_CBF29CE484222325.xml;F0000000;0?SchemaVersion=1.1.0");
}

}  // namespace
