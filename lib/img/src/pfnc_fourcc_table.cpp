/*
 * Translates PFNC pixel format codes to the library's four-character codes and back, from one
 * constant table that both directions share. Each row ties a PFNC value to a fourcc and a readable
 * name; one function scans the fourcc column from the top, the other the PFNC column. Nothing is
 * indexed or cached beforehand, so a new format needs just its row and a pfnc_fourcc_row_count
 * raised to match, since more rows than that count do not compile. Both functions answer 0 for a
 * code that no row carries.
 */
#include "img/pfnc_fourcc_table.h"

#include "img/fourcc.h"

#include <algorithm>

namespace img {

// Lookups stop at the first matching row: 'YUY2' stands for two codes and maps back to the first.
// The last rows carry PFNC 0: formats that exist only inside the image library.
const std::array<pfnc_fourcc_row, pfnc_fourcc_row_count> pfnc_fourcc_table = {{
    {0x01080001, make_fourcc("Y800"), "Mono8"},
    {0x01100003, make_fourcc("Y10 "), "Mono10"},
    {0x010A0046, make_fourcc("Y10p"), "MONO10_PACKED"},
    {0x01100005, make_fourcc("Y12 "), "Mono12"},
    {0x010C0047, make_fourcc("Y12p"), "MONO12_SPACKED"},
    {0x01100007, make_fourcc("Y16 "), "Mono16"},
    {0x0108000B, make_fourcc("BA81"), "BGGR8"},
    {0x0110000F, make_fourcc("BG10"), "BGGR10"},
    {0x010A0052, make_fourcc("BGAp"), "BGGR10_SPACKED"},
    {0x01100013, make_fourcc("BG12"), "BGGR12"},
    {0x010C0053, make_fourcc("BGCp"), "BGGR12_SPACKED"},
    {0x01100031, make_fourcc("BG16"), "BGGR16"},
    {0x0108000A, make_fourcc("GBRG"), "GBRG8"},
    {0x0110000E, make_fourcc("GB10"), "GBRG10"},
    {0x010A0054, make_fourcc("GBAp"), "GBRG10_SPACKED"},
    {0x01100012, make_fourcc("GB12"), "GBRG12"},
    {0x010C0055, make_fourcc("GBCp"), "GBRG12_SPACKED"},
    {0x01100030, make_fourcc("GB16"), "GBRG16"},
    {0x01080008, make_fourcc("GRBG"), "GRBG8"},
    {0x0110000C, make_fourcc("BA10"), "GRBG10"},
    {0x010A0056, make_fourcc("GRAp"), "GRBG10_SPACKED"},
    {0x01100010, make_fourcc("BA12"), "GRBG12"},
    {0x010C0057, make_fourcc("GRCp"), "GRBG12_SPACKED"},
    {0x0110002E, make_fourcc("BA16"), "GRBG16"},
    {0x01080009, make_fourcc("RGGB"), "RGGB8"},
    {0x0110000D, make_fourcc("RG10"), "RGGB10"},
    {0x010A0058, make_fourcc("RGAp"), "RGGB10_SPACKED"},
    {0x01100011, make_fourcc("RG12"), "RGGB12"},
    {0x010C0059, make_fourcc("RGCp"), "RGGB12_SPACKED"},
    {0x0110002F, make_fourcc("RG16"), "RGGB16"},
    {0x02200017, make_fourcc("BGR4"), "BGRA32"},
    {0x02400051, make_fourcc("RGB6"), "BGRA64"},
    {0x02180015, make_fourcc("BGR3"), "BGR24"},
    {0x010C0006, make_fourcc("Y12P"), "MONO12_PACKED"},
    {0x010C002D, make_fourcc("BGCP"), "BGGR12_PACKED"},
    {0x010C002C, make_fourcc("GBCP"), "GBRG12_PACKED"},
    {0x010C002A, make_fourcc("GRCP"), "GRBG12_PACKED"},
    {0x010C002B, make_fourcc("RGCP"), "RGGB12_PACKED"},
    {0x02100032, make_fourcc("YUY2"), "YUV422_8_YUYV"},
    {0x0210003B, make_fourcc("YUY2"), "YUV422_8_YUYV"},
    {0x020C003C, make_fourcc("Y411"), "YUV411_8_UYYVYY"},
    {0x020C005A, make_fourcc("Y412"), "YUV411_8_YYUYYV"},
    {0x02100043, make_fourcc("UYVY"), "YUV422_8_UYVY"},
    {0x020C0114, make_fourcc("SGB6"), "YUV420_YVU_semiplanar"},
    {0x820C0120, make_fourcc("I420"), "YUV420_YUV_planar"},
    {0x820C0121, make_fourcc("YV12"), "YUV420_YVU_planar"},
    {0x01080116, make_fourcc("RAW1"), "Raw8"},
    {0x01100118, make_fourcc("RAW2"), "Raw16"},
    {0x0120011A, make_fourcc("RAW4"), "Raw32"},
    {0x0120011C, make_fourcc("RAWf"), "RawFloat"},
    {0x82200100, make_fourcc("ADI1"), "Polarization ADI Mono8"},
    {0x82400101, make_fourcc("ADI2"), "Polarization ADI Mono16"},
    {0x82400102, make_fourcc("ADC1"), "Polarization ADI RGB8"},
    {0x82800103, make_fourcc("ADC2"), "Polarization ADI RGB16"},
    {0x8108000A, make_fourcc("P180"), "Polarization Mono8 90 45 135 0"},
    {0x810C000B, make_fourcc("P1Cp"), "Polarization Mono12 spacked 90 45 135 0"},
    {0x8110000C, make_fourcc("P116"), "Polarization Mono16 90 45 135 0"},
    {0x810C0010, make_fourcc("P1CP"), "Polarization Mono12 packed 90 45 135 0"},
    {0x8108000D, make_fourcc("P280"), "Polarization Bayer8 90 45 135 0"},
    {0x810C000E, make_fourcc("P2Cp"), "Polarization Bayer12 spacked 90 45 135 0"},
    {0x8110000F, make_fourcc("P216"), "Polarization Bayer16 90 45 135 0"},
    {0x810C0011, make_fourcc("P2CP"), "Polarization Bayer12 packed 90 45 135 0"},
    {0x82200104, make_fourcc("PPM1"), "Polarization Packed8"},
    {0x82400105, make_fourcc("PPM2"), "Polarization Packed16"},
    {0x82200106, make_fourcc("PPB1"), "Polarization Packed8 Bayer BG"},
    {0x82400107, make_fourcc("PPB2"), "Polarization Packed16 Bayer BG"},
    {0x810A0110, make_fourcc("Y10P"), "MONO10_MIPI_PACKED"},
    {0x810C0111, make_fourcc("Y1DP"), "MONO12_MIPI_PACKED"},
    {0x810A0114, make_fourcc("BGAP"), "BGGR10_MIPI_PACKED"},
    {0x810A0115, make_fourcc("GBAP"), "GBRG10_MIPI_PACKED"},
    {0x810A0116, make_fourcc("GRAP"), "GRBG10_MIPI_PACKED"},
    {0x810A0117, make_fourcc("RGAP"), "RGGB10_MIPI_PACKED"},
    {0x810C0118, make_fourcc("BGDP"), "BGGR12_MIPI_PACKED"},
    {0x810C0119, make_fourcc("GBDP"), "GBRG12_MIPI_PACKED"},
    {0x810C011A, make_fourcc("GRDP"), "GRBG12_MIPI_PACKED"},
    {0x810C011B, make_fourcc("RGDP"), "RGGB12_MIPI_PACKED"},
    {0, make_fourcc("RAW3"), "Raw24"},
    {0, make_fourcc("MONf"), "Mono float"},
    {0, make_fourcc("BGf0"), "BGGRFloat"},
    {0, make_fourcc("GBf0"), "GBRGFloat"},
    {0, make_fourcc("BAf0"), "GRBGFloat"},
    {0, make_fourcc("RGf0"), "RGGBFloat"},
    {0, make_fourcc("YU8p"), "YUV8 planar"},
    {0, make_fourcc("YUGp"), "YUV16 planar"},
    {0, make_fourcc("YUfp"), "YUV32 planar"},
    {0, make_fourcc("ADp1"), "Polarization ADI Mono8 planar"},
    {0, make_fourcc("ADp2"), "Polarization ADI Mono16 planar"},
    {0, make_fourcc("HSV3"), "HSV24"},
    {0, make_fourcc("HSV4"), "HSVx32"},
    {0, make_fourcc("PWL1"), "PWL RGGB 12-bit mipi-packed"},
    {0, make_fourcc("PWL3"), "PWL RGGB 16-bit, highest 12-bit data"},
    {0, make_fourcc("PWL2"), "PWL RGGB 16-bit, lowest 12-bit data"},
    {0, make_fourcc("MJPG"), "MJPG"},
}};

// The whole 32-bit value is compared, so the case of a letter matters: 'Y12p' gives 0x010C0047,
// but 'Y12P' gives 0x010C0006. A round trip need not end where it began: pfnc_to_fourcc turns
// 0x0210003B into 'YUY2', and this function turns 'YUY2' into 0x02100032.
uint32_t fourcc_to_pfnc(uint32_t fourcc) noexcept
{
    // The projection compares just the fourcc member of each row. The scan is linear and reads the
    // full table for a missing code, so a result needed repeatedly is better kept than looked up
    // again.
    const auto row = std::ranges::find(pfnc_fourcc_table, fourcc, &pfnc_fourcc_row::fourcc);
    // The end iterator refers to no row and must be ruled out before the row is read. A 0 has two
    // meanings for the caller: the fourcc is not in the table, or its row has no PFNC code, as
    // with 'RAW3' and 'MJPG'.
    return row != pfnc_fourcc_table.end() ? row->pfnc : 0;
}

// Each nonzero PFNC value is listed once, so for these the order of the rows does not affect the
// result, unlike in fourcc_to_pfnc. Keep it so when adding rows: a second row with the same
// nonzero code would never be reached from here.
uint32_t pfnc_to_fourcc(uint32_t pfnc) noexcept
{
    // The top bit counts as well: 0x8108000A is 'P180', while 0x0108000A is 'GBRG'. Masking it off
    // before the search would mix up such pairs.
    const auto row = std::ranges::find(pfnc_fourcc_table, pfnc, &pfnc_fourcc_row::pfnc);
    // The 0 for an unlisted code can be passed on: img_descriptor_for_fourcc answers fourcc 0 with
    // a descriptor of no planes, whose image size comes out as 0.
    return row != pfnc_fourcc_table.end() ? row->fourcc : 0;
}

} // namespace img
