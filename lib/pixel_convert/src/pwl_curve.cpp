/*
 * Expands a compressed sample code to a 24-bit linear value along a piecewise linear curve, as an
 * integer, a float or a ready-made float table. The float forms build on the integer one.
 */
#include "pixel_convert/pwl_curve.h"

#include <array>
#include <cstddef>

namespace pixel_convert {
namespace {

// The slope of a segment is 2^24 / divisor; a divisor of 0 ends the curve.
struct pwl_knee
{
    // Output where the segment starts; `in` is the matching code after the pedestal is subtracted.
    uint32_t out;
    int32_t in;
    int32_t divisor;
};

constexpr std::array<pwl_knee, 10> pwl_knee_table = {{
    {0, 0, 16777216},
    {384, 384, 5592405},
    {1600, 789, 1864135},
    {3700, 1022, 211317},
    {24000, 1278, 105658},
    {73000, 1586, 52829},
    {212312, 2019, 5145},
    {1500000, 2415, 2572},
    {5000000, 2951, 1286},
    {16777215, 3854, 0},
}};

constexpr int32_t pedestal = 240;
constexpr uint32_t full_scale = 0xFFFFFF;

} // namespace

uint32_t pwl_decompand(int code) noexcept
{
    const int32_t c = code > pedestal ? code - pedestal : 0;
    std::size_t k = 0;
    // Finds the last knee at or below c, which needs the table sorted by `in`.
    while (k + 1 < pwl_knee_table.size() && pwl_knee_table[k + 1].in <= c)
        ++k;
    const auto& knee = pwl_knee_table[k];
    if (knee.divisor == 0)
        return full_scale;
    // Code 640 gives c = 400 in the second segment: 384 + (16 << 24) / 5592405 = 432. The shift
    // can exceed 32 bits.
    const int64_t rise = (int64_t{c - knee.in} << 24) / knee.divisor;
    return static_cast<uint32_t>(knee.out + rise);
}

float pwl_decompand_to_float(int code) noexcept
{
    return static_cast<float>(pwl_decompand(code)) * 5.9604645e-8f;
}

const float* pwl_float_table() noexcept
{
    // A function-local static: concurrent first callers wait for the one initialisation.
    static const std::array<float, pwl_code_count> table = [] {
        std::array<float, pwl_code_count> entries{};
        for (int code = 0; code < pwl_code_count; ++code)
            entries[static_cast<std::size_t>(code)] = pwl_decompand_to_float(code);
        return entries;
    }();
    return table.data();
}

} // namespace pixel_convert
