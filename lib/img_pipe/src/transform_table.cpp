/*
 * Maps pairs of source and destination fourccs to the builder that selects a transform, with a
 * second table for changes made within one image. Both tables are built on first use and stay
 * constant afterwards. A lookup walks the rows from the top and calls the builder of the first row
 * that names both formats. The listing functions walk the same rows, so row order also decides the
 * order in which formats are reported. Adding a format means adding rows here, with no change to
 * the lookups.
 */
#include "img_pipe/transform_table.h"

#include "transform_builders.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>

namespace img_pipe {
namespace {

using names = std::initializer_list<const char*>;

// Reads exactly four characters, so shorter codes must be padded in the literal, as the trailing
// blank in "Y16 " does.
uint32_t fourcc_of(const char* name) noexcept
{
    return img::make_fourcc(name[0], name[1], name[2], name[3]);
}

template <size_t N>
void fill(uint32_t (&out)[N], names in)
{
    // Nothing checks the length, so a row may name at most N formats. Slots past the last name are
    // not written and have to be 0 already, because readers of the list stop at the first 0.
    std::ranges::transform(in, std::begin(out), fourcc_of);
}

transform_table_entry row(names src, names dst, transform_builder builder, uint32_t flags = 0)
{
    transform_table_entry entry;
    fill(entry.src_fourccs, src);
    fill(entry.dst_fourccs, dst);
    entry.builder = builder;
    entry.flags = flags;
    return entry;
}

// The deep Bayer families: 10 and 12 bits in 16-bit words, the packed encodings and 16 bits.
const names bayer10 = {"BG10", "GB10", "BA10", "RG10"};
const names bayer10_spacked = {"BGAp", "GBAp", "GRAp", "RGAp"};
const names bayer10_mipi = {"BGAP", "GBAP", "GRAP", "RGAP"};
const names bayer12 = {"BG12", "GB12", "BA12", "RG12"};
const names bayer12_spacked = {"BGCp", "GBCp", "GRCp", "RGCp"};
const names bayer12_packed = {"BGCP", "GBCP", "GRCP", "RGCP"};
const names bayer12_mipi = {"BGDP", "GBDP", "GRDP", "RGDP"};
const names bayer16 = {"BG16", "GB16", "BA16", "RG16"};
const names bayer8 = {"BA81", "GBRG", "GRBG", "RGGB"};

// The order of the RGB64 rows, and the order every other row group walks the families in.
const std::array<names, 8> deep_bayer_rgb64_order = {bayer10,         bayer10_spacked, bayer10_mipi, bayer12,
                                                     bayer12_spacked, bayer12_packed,  bayer12_mipi, bayer16};
// Differs from the order above only in bayer12, which here follows its three packed forms. No
// fourcc belongs to two families, so the order does not change which row matches, only the order
// in which transform_sources reports the formats.
const std::array<names, 8> deep_bayer_order = {bayer10,        bayer10_spacked, bayer10_mipi, bayer12_spacked,
                                               bayer12_packed, bayer12_mipi,    bayer12,      bayer16};

// Packed and deep Bayer sources of one phase, named in the order of their rows.
const std::array<names, 4> packed_bayer_by_phase = {
    names{"BA10", "GRAp", "GRAP", "BA12", "GRCP", "GRCp", "GRDP"},
    names{"RG10", "RGAp", "RGAP", "RG12", "RGCP", "RGCp", "RGDP"},
    names{"GB10", "GBAp", "GBAP", "GB12", "GBCP", "GBCp", "GBDP"},
    names{"BG10", "BGAp", "BGAP", "BG12", "BGCP", "BGCp", "BGDP"}};
// Indexed in step with packed_bayer_by_phase, so both arrays must be reordered together. Slot 0,
// for example, sends "BA10" and "GRAp" to "BA16", "GRBG" or "RAW1".
const std::array<names, 4> packed_bayer_targets = {names{"BA16", "GRBG", "RAW1"}, names{"RG16", "RGGB", "RAW1"},
                                                   names{"GB16", "GBRG", "RAW1"}, names{"BG16", "BA81", "RAW1"}};

// A row accepts each of its sources with each of its destinations, so formats may share a row only
// if all those pairs are valid and use the same builder. Where two rows cover the same pair, the
// earlier one wins.
std::vector<transform_table_entry> build_transform_table()
{
    using namespace builders;
    std::vector<transform_table_entry> t;
    t.push_back(row({"Y16 "}, {"Y16 "}, mono8or16_to_mono8or16));
    t.push_back(row({"Y16 "}, {"BGR4"}, mono_deep_to_bgra32));
    t.push_back(row({"Y16 "}, {"Y800"}, mono_deep_to_mono8or16));
    t.push_back(row({"Y16 "}, {"I420", "YV12"}, mono_deep_to_yuv411_planar));
    t.push_back(row({"Y800"}, {"Y800"}, mono8or16_to_mono8or16));
    t.push_back(row({"Y800"}, {"BGR3", "BGR4"}, mono8_to_bgrx));
    t.push_back(row({"Y800"}, {"I420", "YV12"}, mono8_to_yuv411_planar));
    // These lists live only until the function returns. That is long enough, since fill turns the
    // names into codes stored in the entry itself.
    const names mono10 = {"Y10 ", "Y10p", "Y10P"};
    const names mono12 = {"Y12 ", "Y12P", "Y1DP", "Y12p"};
    t.push_back(row(mono10, {"Y16 ", "Y800"}, mono_deep_to_mono8or16));
    t.push_back(row(mono12, {"Y16 ", "Y800"}, mono_deep_to_mono8or16));
    t.push_back(row(mono10, {"BGR4"}, mono_deep_to_bgra32));
    t.push_back(row(mono12, {"BGR4"}, mono_deep_to_bgra32));
    t.push_back(row(mono10, {"I420", "YV12"}, mono_deep_to_yuv411_planar));
    t.push_back(row(mono12, {"I420", "YV12"}, mono_deep_to_yuv411_planar));
    t.push_back(row(bayer8, {"BGR4", "BGR3"}, bayer8_to_bgr));
    for (const auto& family : deep_bayer_rgb64_order)
        t.push_back(row(family, {"RGB6"}, bayer_deep_to_bgra64));
    for (const auto& family : deep_bayer_order)
        t.push_back(row(family, {"BGR4", "BGR3"}, bayer_deep_to_bgra32));
    t.push_back(row(bayer8, {"I420", "YV12"}, bayer8_to_bgr));
    for (const auto& family : deep_bayer_order)
        t.push_back(row(family, {"I420", "YV12"}, bayer_deep_to_bgra32));
    // One row per phase keeps the phases apart: a "BG10" source finds "BG16" and "BA81" in its
    // row, but not "GRBG".
    for (size_t phase = 0; phase < packed_bayer_by_phase.size(); ++phase)
        t.push_back(row(packed_bayer_by_phase[phase], packed_bayer_targets[phase], bayer_packed_to_out));
    // One row per name, because a single row holding the whole family on both sides would also
    // accept "BA81" to "GBRG", which changes the phase. The "RAW2" rows for bayer16 and the YUV
    // rows below are split in the same way.
    for (const char* name : bayer8)
        t.push_back(row({name}, {name, "RAW1"}, bayer8_to_raw8));
    for (const char* name : bayer16)
        t.push_back(row({name}, {name, "RAW2"}, bayer16_to_raw16));
    // The phase does not matter for the target here, as all four source lists go to "RAW2". The
    // lists are reused only for their sources.
    for (const auto& sources : packed_bayer_by_phase)
        t.push_back(row(sources, {"RAW2"}, bayer_deep_to_raw16));
    for (const char* name : {"YUY2", "Y412", "Y411"})
        t.push_back(row({name}, {name}, yuv_to_yuv_via_yuv8p));
    t.push_back(row({"YUY2", "Y412", "Y411", "I420", "YV12"}, {"BGR3", "BGR4"}, yuv_to_bgr));
    t.push_back(row({"YUY2", "Y412", "Y411"}, {"I420", "YV12"}, yuv_packed_to_yuv_planar));
    t.push_back(row({"PWL1", "PWL2", "PWL3"}, {"RGf0"}, pwl_to_float_image));
    t.push_back(row({"PWL1", "PWL2", "PWL3"}, {"BGR4"}, pwl_bayer_to_x));
    // A hidden row is still found by find_transform_row, so a plain copy works, but
    // transform_targets and transform_sources pass over it. Asked for the targets of "BGR4", the
    // listing therefore leaves out "BGR4" itself.
    t.push_back(row({"BGR4"}, {"BGR4"}, bgr_copy, transform_row_hidden));
    t.push_back(row({"BGR3"}, {"BGR3"}, bgr_copy, transform_row_hidden));
    t.push_back(row({"RGB6", "BGR4", "BGR3"}, {"Y800"}, bgr_and_yuv_to_mono8));
    t.push_back(row({"YUY2", "Y412", "Y411"}, {"Y800"}, bgr_and_yuv_to_mono8));
    t.push_back(row(bayer8, {"Y800"}, bayer8_to_mono8));
    for (const auto& family : deep_bayer_order)
        t.push_back(row(family, {"Y800"}, bayer_deep_to_mono8));
    t.push_back(row({"BGR3", "BGR4"}, bayer8, bgr_to_bayer_or_mono));
    for (const auto& family : deep_bayer_order)
        t.push_back(row({"BGR3", "BGR4"}, family, bgr_to_bayer_or_mono));
    t.push_back(row({"BGR3", "BGR4"}, mono10, bgr_to_bayer_or_mono));
    t.push_back(row({"BGR3", "BGR4"}, mono12, bgr_to_bayer_or_mono));
    t.push_back(row({"BGR3", "BGR4"}, {"Y16 "}, bgr_to_bayer_or_mono));
    // "UYVY" occurs in the table only as a destination, so transform_targets returns an empty list
    // for it.
    t.push_back(row({"BGR3", "BGR4"}, {"YUY2", "UYVY", "Y412", "Y411"}, bgr_to_yuv));
    t.push_back(row({"BGR3"}, {"BGR4", "RGB6"}, bgr_to_bgr_layout));
    t.push_back(row({"BGR4"}, {"BGR3", "RGB6"}, bgr_to_bgr_layout));
    t.push_back(row({"RGB6"}, {"BGR3", "BGR4"}, bgr_to_bgr_layout));
    t.push_back(row({"P180"}, {"BGR4"}, polarization_to_xx));
    t.push_back(row({"P180"}, {"RAW1", "ADI1", "PPM1"}, polarization_to_xx));
    t.push_back(row({"P116"}, {"RAW2", "ADI2", "PPM2"}, polarization_to_xx));
    t.push_back(row({"P1CP"}, {"RAW2", "ADI2", "PPM2"}, polarization_to_xx));
    t.push_back(row({"P1Cp"}, {"RAW2", "ADI2", "PPM2"}, polarization_to_xx));
    t.push_back(row({"P280"}, {"BGR4"}, polarization_to_xx));
    t.push_back(row({"P280"}, {"RAW1", "ADC1", "PPB1"}, polarization_to_xx));
    t.push_back(row({"P216"}, {"RAW2", "ADC2", "PPB2"}, polarization_to_xx));
    t.push_back(row({"P2CP"}, {"RAW2", "ADC2", "PPB2"}, polarization_to_xx));
    t.push_back(row({"P2Cp"}, {"RAW2", "ADC2", "PPB2"}, polarization_to_xx));
    return t;
}

inplace_transform_table_entry inplace_row(names formats, inplace_transform_builder builder)
{
    inplace_transform_table_entry entry;
    fill(entry.fourccs, formats);
    entry.builder = builder;
    return entry;
}

// Each format stands in one row and the flag for hidden rows does not exist here, so
// inplace_formats reports everything this table holds.
std::vector<inplace_transform_table_entry> build_inplace_table()
{
    using namespace builders;
    std::vector<inplace_transform_table_entry> t;
    t.push_back(inplace_row(bayer8, unary_bayer8));
    for (const auto& family : {bayer16, bayer10, bayer10_spacked, bayer10_mipi, bayer12, bayer12_packed,
                               bayer12_spacked, bayer12_mipi})
        t.push_back(inplace_row(family, unary_bayer_deep));
    t.push_back(inplace_row({"Y800", "Y16 "}, unary_mono8or16));
    // Only the packed forms are named. "Y10 " and "Y12 " have no row in this table, and
    // find_inplace_row returns nullopt for them.
    t.push_back(inplace_row({"Y10p", "Y10P"}, unary_mono_deep));
    t.push_back(inplace_row({"Y12P", "Y12p", "Y1DP"}, unary_mono_deep));
    t.push_back(inplace_row({"YUY2", "Y412", "Y411"}, unary_yuv_packed));
    return t;
}

// The lists end at the first 0.
template <size_t N>
bool names_fourcc(const uint32_t (&list)[N], uint32_t fourcc) noexcept
{
    for (const auto f : list) {
        // Testing for the end first means that a fourcc of 0 never matches. A list that fills all
        // N slots has no 0 and ends with the loop.
        if (f == 0)
            return false;
        if (f == fourcc)
            return true;
    }
    return false;
}

template <size_t N>
void append_new(std::vector<uint32_t>& out, const uint32_t (&list)[N])
{
    for (const auto f : list) {
        if (f == 0)
            return;
        // A format keeps the place where it was first seen. For the source "Y800" the rows give
        // "Y800", then "BGR3" and "BGR4", then "I420" and "YV12".
        if (std::ranges::find(out, f) == out.end())
            out.push_back(f);
    }
}

bool visible(const transform_table_entry& entry) noexcept
{
    return (entry.flags & transform_row_hidden) == 0;
}

} // namespace

std::span<const transform_table_entry> transform_table()
{
    // The static is initialized once, even when several threads make the first call together. The
    // vector is never changed later, so the returned span stays valid until static destruction.
    static const std::vector<transform_table_entry> table = build_transform_table();
    return table;
}

std::span<const inplace_transform_table_entry> inplace_transform_table()
{
    static const std::vector<inplace_transform_table_entry> table = build_inplace_table();
    return table;
}

std::optional<transform_selection> find_transform_row(const img::img_type& dst, const img::img_type& src)
{
    for (const auto& entry : transform_table()) {
        // The fourccs only choose the row; the builder receives both full types, destination
        // first. Its answer is final, as no later row is tried after a match.
        if (entry.builder != nullptr && names_fourcc(entry.src_fourccs, src.fourcc) && names_fourcc(entry.dst_fourccs, dst.fourcc))
            return entry.builder(dst, src);
    }
    return std::nullopt;
}

std::optional<transform_selection> find_inplace_row(const img::img_type& image)
{
    for (const auto& entry : inplace_transform_table()) {
        if (entry.builder != nullptr && names_fourcc(entry.fourccs, image.fourcc))
            return entry.builder(image);
    }
    return std::nullopt;
}

std::vector<uint32_t> transform_targets(uint32_t src_fourcc)
{
    std::vector<uint32_t> out;
    // A source of 0 asks for the targets of all visible rows. These four are placed in front so
    // that they lead the list, and append_new then skips them when the rows name them again.
    if (src_fourcc == 0) {
        for (const char* head : {"BGR4", "RGB6", "Y800", "Y16 "})
            out.push_back(fourcc_of(head));
    }
    for (const auto& entry : transform_table()) {
        if (visible(entry) && (src_fourcc == 0 || names_fourcc(entry.src_fourccs, src_fourcc)))
            append_new(out, entry.dst_fourccs);
    }
    return out;
}

std::vector<uint32_t> transform_sources(uint32_t dst_fourcc)
{
    std::vector<uint32_t> out;
    for (const auto& entry : transform_table()) {
        // A destination of 0 accepts every visible row, but no formats are put in front as in
        // transform_targets. For "RGB6" the result starts with the deep Bayer families in the
        // order of their rows and ends with "BGR3" and "BGR4".
        if (visible(entry) && (dst_fourcc == 0 || names_fourcc(entry.dst_fourccs, dst_fourcc)))
            append_new(out, entry.src_fourccs);
    }
    return out;
}

std::vector<uint32_t> inplace_formats()
{
    std::vector<uint32_t> out;
    for (const auto& entry : inplace_transform_table())
        append_new(out, entry.fourccs);
    return out;
}

} // namespace img_pipe
