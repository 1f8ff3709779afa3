#include <text/printable.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct printable_case {
    std::string input;
    std::string shown;
};

TEST(Printable, EscapesWhatCouldForgeALineOrMoveTheCursor)
{
    const printable_case cases[] = {
        {"cameras.json", "cameras.json"},
        {"a\nb", "a\\nb"},
        {"tab\there\r", "tab\\there\\r"},
        {std::string("nul\0tail", 8), "nul\\x00tail"},
        {"\x1b[2J", "\\x1b[2J"},
        {"\x7f", "\\x7f"},
        {"Kamera \xc3\x9c", "Kamera \xc3\x9c"},      // UTF-8 as written
        {"\xf0\x9f\x93\xb7", "\xf0\x9f\x93\xb7"},  // above the basic plane
        {"\xe2\x80\x8b", "\\u200b"},                // zero-width space
        {"\xc2\x9b", "\\u009b"},                    // C1 control sequence introducer
        {"\xe2\x80\xae", "\\u202e"},                // right-to-left override
        {"\xe2\x80\xa8", "\\u2028"},                // line separator
        {"\xef\xbb\xbf", "\\ufeff"},                // byte-order mark
        {"\xf3\xa0\x80\x81", "\\U000e0001"},        // language tag, above the basic plane
        {"\xff\xfe", "\\xff\\xfe"},                 // not UTF-8
        {"\xc3", "\\xc3"},                          // cut inside a character
        {"\xc0\xaf", "\\xc0\\xaf"},                 // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // surrogate
    };
    for (const printable_case& one : cases)
        EXPECT_EQ(text::printable(one.input), one.shown) << one.shown;
}

// A backslash is doubled, so that it reads apart from the escapes; on Windows, where it separates a path's
// folders, it stays as the user wrote it.
TEST(Printable, ABackslashIsDoubledWhereItSeparatesNoFolders)
{
    const bool separates_folders = std::filesystem::path::preferred_separator == '\\';
    EXPECT_EQ(text::printable("back\\slash"), separates_folders ? "back\\slash" : "back\\\\slash");
    EXPECT_EQ(text::printable("C:\\Kamera \xc3\x9c\\cams.json"),
              separates_folders ? "C:\\Kamera \xc3\x9c\\cams.json" : "C:\\\\Kamera \xc3\x9c\\\\cams.json");
}

TEST(Printable, CutsALongTextBeforeAnEscapeAndGivesItsLength)
{
    EXPECT_EQ(text::printable(std::string(1'000'000, 'x'), 10), "xxxxxxxxxx... (1000000 bytes)");
    // The escape that would pass the limit is left out whole.
    EXPECT_EQ(text::printable("abcdefgh\n", 9), "abcdefgh... (9 bytes)");
    EXPECT_EQ(text::printable("abcdefg\n", 9), "abcdefg\\n");
    // A character is kept or left out whole.
    EXPECT_EQ(text::printable("abcdefgh\xc3\x9c", 9), "abcdefgh... (10 bytes)");
    EXPECT_EQ(text::printable(""), "");
}

} // namespace
