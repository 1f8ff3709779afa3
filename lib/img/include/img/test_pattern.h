#pragma once

#include "img/img_descriptor.h"

#include <cstdint>

namespace img {

struct colour_sample
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend constexpr bool operator==(const colour_sample&, const colour_sample&) noexcept = default;
};

// The moving diagonal ramp: a colour and a mono sample per pixel and frame.
colour_sample pattern_colour(int32_t x, int32_t y, uint64_t frame) noexcept;
uint8_t pattern_mono_value(int32_t x, int32_t y, uint64_t frame) noexcept;

// The 8-bit sample of a standard mono or Bayer code; throws std::invalid_argument for any other code.
uint8_t pattern_sample(int32_t x, int32_t y, uint64_t frame, uint32_t pfnc);

// Draws the pattern in the layout of a PFNC code; returns the bytes covered (pitch x rows), 0 without a writer.
int64_t fill_test_pattern(uint8_t* data, int32_t width, int32_t height, int32_t pitch, uint32_t pfnc,
                          uint64_t frame) noexcept;

// As fill_test_pattern, for the PFNC code of the image's FourCC and its first plane.
int64_t fill_test_pattern_pfnc(const img_descriptor& image, uint64_t frame) noexcept;

} // namespace img
