#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace VirtualCamera {

// The PFNC codes the virtual device offers and its pattern writers draw, in the order the PixelFormat
// enumeration lists them; codes with bit 31 set are the producer's own (polarized and ADI layouts).
inline constexpr std::array<uint32_t, 44> device_pixel_formats{
    0x01080001, 0x01080009, 0x0108000B, 0x01080008, 0x0108000A, // Mono8, BayerRG8, BayerBG8, BayerGR8, BayerGB8
    0x010A0046, 0x010A0058, 0x010A0052, 0x010A0056, 0x010A0054, // Mono10p, BayerRG10p, BG, GR, GB
    0x010C0047, 0x010C0059, 0x010C0053, 0x010C0057, 0x010C0055, // Mono12p, BayerRG12p, BG, GR, GB
    0x010C0006, 0x010C002B, 0x010C002D, 0x010C002A, 0x010C002C, // Mono12Packed, BayerRG12Packed, BG, GR, GB
    0x01100007, 0x0110002F, 0x01100031, 0x0110002E, 0x01100030, // Mono16, BayerRG16, BG, GR, GB
    0x02180015, 0x02200017, 0x02400051,                         // BGR8, BGRa8, BGRa16
    0x0210003B, 0x02100032, 0x020C005A, 0x020C003C,             // YCbCr422_8, YUV422_8, YUV411_8_YYUYYV, YCbCr411_8_CbYYCrYY
    0x8108000A, 0x810C000B, 0x810C0010, 0x8110000C,             // PolarizedMono8, ..12p, ..12Packed, ..16
    0x8108000D, 0x810C000E, 0x810C0011, 0x8110000F,             // PolarizedBayerBG8, ..12p, ..12Packed, ..16
    0x82200100, 0x82400101, 0x82400102, 0x82800103,             // PolarizedADIMono8, ..Mono16, ..RGB8, ..RGB16
};

constexpr bool is_device_pixel_format(uint32_t pfnc) noexcept
{
    return std::find(device_pixel_formats.begin(), device_pixel_formats.end(), pfnc) != device_pixel_formats.end();
}

} // namespace VirtualCamera
