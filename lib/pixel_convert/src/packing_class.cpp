/*
 * Classifies pixel formats by fourcc through two constant tables. One gives the packing, mono flag
 * and phase of 10- and 12-bit formats; the other gives the Bayer phase over a wider set, including
 * 8-bit, 16-bit and float ones. Both lookups are linear scans that fall back to a default when
 * nothing matches.
 */
#include "pixel_convert/packing_class.h"

#include <img/fourcc.h>

#include <array>

namespace pixel_convert {
namespace {

struct packed_format
{
    uint32_t fourcc;
    packing kind;
    bool is_mono;
    // Mono formats carry 3 here, though bayer_phase_of gives 1 for them, so the two lookups are
    // not interchangeable.
    uint32_t phase;
};

// The array of 5 is four characters and the terminator, so a name of another length does not
// compile; "Y10 " needs its trailing space.
constexpr packed_format row(const char (&name)[5], packing kind, bool mono, uint32_t phase) noexcept
{
    return {img::make_fourcc(name), kind, mono, phase};
}

// Letter case matters: "BGAP" is mipi10 and "BGAp" is packed10_lsb.
constexpr std::array packed_formats = {
    row("BG10", packing::bits10_in16, false, 0), row("GB10", packing::bits10_in16, false, 1),
    row("BA10", packing::bits10_in16, false, 2), row("RG10", packing::bits10_in16, false, 3),
    row("Y10 ", packing::bits10_in16, true, 3),  row("BGAP", packing::mipi10, false, 0),
    row("GBAP", packing::mipi10, false, 1),      row("GRAP", packing::mipi10, false, 2),
    row("RGAP", packing::mipi10, false, 3),      row("Y10P", packing::mipi10, true, 3),
    row("BGAp", packing::packed10_lsb, false, 0), row("GBAp", packing::packed10_lsb, false, 1),
    row("GRAp", packing::packed10_lsb, false, 2), row("RGAp", packing::packed10_lsb, false, 3),
    row("Y10p", packing::packed10_lsb, true, 3), row("BG12", packing::bits12_in16, false, 0),
    row("GB12", packing::bits12_in16, false, 1), row("BA12", packing::bits12_in16, false, 2),
    row("RG12", packing::bits12_in16, false, 3), row("Y12 ", packing::bits12_in16, true, 3),
    row("BGDP", packing::mipi12, false, 0),      row("GBDP", packing::mipi12, false, 1),
    row("GRDP", packing::mipi12, false, 2),      row("RGDP", packing::mipi12, false, 3),
    row("Y1DP", packing::mipi12, true, 3),       row("BGCP", packing::packed12, false, 0),
    row("GBCP", packing::packed12, false, 1),    row("GRCP", packing::packed12, false, 2),
    row("RGCP", packing::packed12, false, 3),    row("Y12P", packing::packed12, true, 3),
    row("BGCp", packing::packed12_lsb, false, 0), row("GBCp", packing::packed12_lsb, false, 1),
    row("GRCp", packing::packed12_lsb, false, 2), row("RGCp", packing::packed12_lsb, false, 3),
    row("Y12p", packing::packed12_lsb, true, 3),
};

struct phase_of_format
{
    uint32_t fourcc;
    int32_t phase;
};

// Lets the table below be built at compile time from readable names.
constexpr phase_of_format phase(const char (&name)[5], int32_t p) noexcept
{
    return {img::make_fourcc(name), p};
}

// The formats whose phase is not 1; every other format is green-blue.
constexpr std::array bayer_phases = {
    phase("BA81", 0), phase("BG10", 0), phase("BG12", 0), phase("BG16", 0), phase("BGAP", 0), phase("BGAp", 0),
    phase("BGCP", 0), phase("BGCp", 0), phase("BGDP", 0), phase("BGf0", 0), phase("GRBG", 2), phase("BA10", 2),
    phase("BA12", 2), phase("BA16", 2), phase("GRAP", 2), phase("GRAp", 2), phase("GRCP", 2), phase("GRCp", 2),
    phase("GRDP", 2), phase("BAf0", 2), phase("RGGB", 3), phase("RG10", 3), phase("RG12", 3), phase("RG16", 3),
    phase("RGAP", 3), phase("RGAp", 3), phase("RGCP", 3), phase("RGCp", 3), phase("RGDP", 3), phase("RGf0", 3),
    phase("PWL1", 3), phase("PWL2", 3), phase("PWL3", 3),
};

} // namespace

// The packing is returned as a plain number. An unlisted fourcc, such as an 8-bit one, gives a
// default packing_info.
packing_info packing_class_of(uint32_t fourcc) noexcept
{
    for (const auto& format : packed_formats) {
        if (format.fourcc == fourcc)
            return {static_cast<uint32_t>(format.kind), format.is_mono, format.phase};
    }
    return {};
}

int32_t bayer_phase_of(uint32_t fourcc) noexcept
{
    for (const auto& format : bayer_phases) {
        if (format.fourcc == fourcc)
            return format.phase;
    }
    // Covers green-blue formats such as "GBRG", but also mono and unknown ones, so a result of 1
    // does not prove that the format is Bayer.
    return 1;
}

} // namespace pixel_convert
