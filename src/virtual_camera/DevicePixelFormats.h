#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace VirtualCamera {

// The PFNC codes the virtual device offers and its pattern writers draw; codes with bit 31 set are the
// producer's own (polarized and ADI layouts).
inline constexpr std::array<uint32_t, 44> device_pixel_formats{
    0x01080001, 0x01080008, 0x01080009, 0x0108000A, 0x0108000B, // Mono8, BayerGR8, BayerRG8, BayerGB8, BayerBG8
    0x010A0046, 0x010A0052, 0x010A0054, 0x010A0056, 0x010A0058, // Mono10p, Bayer..10p
    0x010C0006, 0x010C002A, 0x010C002B, 0x010C002C, 0x010C002D, // Mono12Packed, Bayer..12Packed
    0x010C0047, 0x010C0053, 0x010C0055, 0x010C0057, 0x010C0059, // Mono12p, Bayer..12p
    0x01100007, 0x0110002E, 0x0110002F, 0x01100030, 0x01100031, // Mono16, Bayer..16
    0x020C003C, 0x020C005A, 0x02100032, 0x0210003B,             // YCbCr411_8_CbYYCrYY, YUV411_8_YYUYYV, YUV422_8, YCbCr422_8
    0x02180015, 0x02200017, 0x02400051,                         // BGR8, BGRa8, BGRa16
    0x8108000A, 0x8108000D, 0x810C000B, 0x810C000E,             // PolarizedMono8, PolarizedBayerBG8, ..12p
    0x810C0010, 0x810C0011, 0x8110000C, 0x8110000F,             // Polarized..12Packed, Polarized..16
    0x82200100, 0x82400101, 0x82400102, 0x82800103,             // PolarizedADIMono8, ..Mono16, ..RGB8, ..RGB16
};

constexpr bool is_device_pixel_format(uint32_t pfnc) noexcept
{
    return std::find(device_pixel_formats.begin(), device_pixel_formats.end(), pfnc) != device_pixel_formats.end();
}

} // namespace VirtualCamera
