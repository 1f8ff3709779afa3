/*
 * Checks which known key is suggested for a mistyped one, and when none is close enough.
 */
#include <text/nearest_key.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using text::nearest_key;

TEST(NearestKey, TakesTheClosestKeyWithinAThirdOfItsCharactersAndLeavingOne)
{
    constexpr std::array<std::string_view, 4> known{"Width", "Height", "ExposureTime", "Id"};
    struct nearest_case {
        std::string_view key;
        std::optional<std::string_view> nearest;
    };
    // An empty second value means no suggestion. Case does not count, as WIDTH finds Width.
    // Distance is in characters, not bytes: Width with two zero-width spaces is two away, though
    // six bytes longer.
    const std::vector<nearest_case> cases{
        {"Widht", "Width"}, {"WIDTH", "Width"}, {"Heigth", "Height"},          {"ID", "Id"},
        {"Ix", "Id"},       {"Xy", {}},         {"Wi", {}},                    {"", {}},
        {"Colour", {}},     {"Exposure", {}},   {"ExposureTim", "ExposureTime"}, {"Hgt", {}},
        {"Widt\xc3\xa4", "Width"}, {"Width\xe2\x80\x8b\xe2\x80\x8b", "Width"}, {"\xe2\x80\x8b", {}},
    };
    for (const nearest_case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(nearest_key(c.key, known), c.nearest);
    }
}

} // namespace
