#include "virtual_camera/PatternGeneratorSource.h"

#include <genicam_gen/local_url.h>
#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The drawing as first written, one pixel at a time: the faster one must match it byte for byte.
void reference_draw(uint8_t* data, int32_t width, int32_t height, int32_t pitch, int64_t counter)
{
    const auto channel = [](uint32_t v, int bit) { return (v >> bit & 1u) != 0 ? static_cast<uint8_t>(v & 0xFFu) : 0; };
    const auto shift = static_cast<uint32_t>(counter & 0x0FFFFFFF) * 4u;
    for (int32_t y = 0; y < height; ++y) {
        auto* p = data + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const uint32_t v = (static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + shift) & 0xFFFFu;
            p[0] = channel(v, 8);
            p[1] = channel(v, 9);
            p[2] = channel(v, 10);
        }
    }
}

struct shape
{
    int32_t width, height, pitch_extra;
};

constexpr std::array<shape, 8> shapes{{
    {1, 1, 0}, {7, 3, 5}, {255, 2, 0}, {641, 3, 1}, {2047, 2, 0}, {2049, 3, 7}, {4100, 2, 2}, {640, 480, 0},
}};

// Around the colour steps, the period of the ramp, and counters past the 28 bits that count.
constexpr std::array<int64_t, 9> counters{0, 1, 63, 64, 511, 512, 0x0FFFFFFF, 0x1234'5678'9ABCll, -1};

TEST(DrawRgbTestPattern, MatchesThePixelByPixelDrawing)
{
    constexpr uint8_t fill = 0xA5;
    std::string output;
    for (const auto& [width, height, extra] : shapes) {
        const int32_t pitch = width * 3 + extra;
        const auto size = static_cast<std::size_t>(pitch) * height;
        const auto image = img::make_img_descriptor(img::make_fourcc("BGR3"), width, height,
                                                    static_cast<int32_t>(size), 0, nullptr, pitch);
        for (const auto counter : counters) {
            SCOPED_TRACE(testing::Message() << width << 'x' << height << " pitch " << pitch << " counter " << counter);
            std::vector<uint8_t> drawn(size, fill), expected(size, fill);
            auto target = image;
            target.planes[0].data = drawn.data();
            VirtualCamera::draw_rgb_test_pattern(target, counter);
            reference_draw(expected.data(), width, height, pitch, counter);
            ASSERT_EQ(drawn, expected);
            output.append(drawn.begin(), drawn.end());
        }
    }
    // Taken from the pixel-by-pixel drawing, so that the reference above cannot drift with the code.
    EXPECT_EQ(genicam_gen::fnv1a_64(output), 0x0270FBC34C643CA1ull);
}

} // namespace
