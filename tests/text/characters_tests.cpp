#include <text/characters.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Characters, CountsEachCharacterOnceAndEachStrayByteAsOne)
{
    struct characters_case {
        std::string input;
        std::u32string characters;
    };
    const characters_case cases[] = {
        {"", U""},
        {"Width", U"Width"},
        {"Width\xe2\x80\x8b", U"Width\u200b"},       // zero-width space: three bytes, one character
        {"\xf0\x9f\x93\xb7", U"\U0001f4f7"},         // above the basic plane
        {"a\xff" "b", std::u32string{U'a', 0xDCFF, U'b'}}, // not UTF-8
        {"\xc3", std::u32string{0xDCC3}},            // cut inside a character
        {"\xc0\xaf", std::u32string{0xDCC0, 0xDCAF}}, // overlong
    };
    for (const characters_case& one : cases)
        EXPECT_EQ(text::characters(one.input), one.characters) << one.input;
}

// What JSON text may hold: every byte inside a valid character.
TEST(Characters, UtfEightIsEveryByteInsideAValidCharacter)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"/data/frames", true},
        {"/data/caf\xc3\xa9.png", true},
        {"\xf0\x9f\x93\xb7", true},
        {"/data/caf\xe9.png", false},  // Latin-1
        {"\xe2\x82", false},          // cut inside a character
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
    };
    for (const auto& [input, valid] : cases)
        EXPECT_EQ(text::is_utf8(input), valid) << input;
}

} // namespace
