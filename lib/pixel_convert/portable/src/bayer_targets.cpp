/*
 * Builds constant tables that pair Bayer destinations with colour sources, and the row kernels
 * they point to. At compile time a format name is looked up for its phase and sample encoding, and
 * these two with the source type select one kernel instance. At run time that kernel applies one
 * bayer_row instance to even rows and another to odd rows, each alternating between two fixed
 * channels. Sources of 8 bytes per pixel are sampled one by one; the others go through vector code
 * first where they can.
 */
#include "pixel_convert/portable/bgr_lanes.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/sample_encodings.h"
#include "pixel_convert/portable/table_rows.h"
#include <img/row_levels.h>

#include <cstring>
#include <string_view>
#include <type_traits>

// Colour images sampled into Bayer mosaics: each pixel takes the one channel its pattern site names.
namespace pixel_convert::portable {
namespace {

// The channels of the 2 x 2 pattern: the first row's two sites, then the second row's.
struct bayer_pattern
{
    int even_row[2];
    int odd_row[2];
};

// The values index both patterns and the by_phase array in bayer_kernel_of, so all three must keep
// the same order.
enum bayer_phase { bggr, gbrg, grbg, rggb };

constexpr bayer_pattern patterns[] = {
    {{blue, green}, {green, red}}, // bggr
    {{green, blue}, {red, green}}, // gbrg
    {{green, red}, {blue, green}}, // grbg
    {{red, green}, {green, blue}}, // rggb
};

struct bayer_format
{
    std::string_view name;
    bayer_phase phase;
    sample_encoding encoding;
};

// Upper and lower case matter in these names: "BGCP" is packed12 while "BGCp" is packed12_lsb, and
// "BGAP" is mipi10 while "BGAp" is packed10.
constexpr bayer_format bayer_formats[] = {
    {"BA81", bggr, sample_encoding::bits8},         {"GBRG", gbrg, sample_encoding::bits8},
    {"GRBG", grbg, sample_encoding::bits8},         {"RGGB", rggb, sample_encoding::bits8},
    {"BG10", bggr, sample_encoding::bits10_in16},   {"GB10", gbrg, sample_encoding::bits10_in16},
    {"BA10", grbg, sample_encoding::bits10_in16},   {"RG10", rggb, sample_encoding::bits10_in16},
    {"BG12", bggr, sample_encoding::bits12_in16},   {"GB12", gbrg, sample_encoding::bits12_in16},
    {"BA12", grbg, sample_encoding::bits12_in16},   {"RG12", rggb, sample_encoding::bits12_in16},
    {"BG16", bggr, sample_encoding::bits16},        {"GB16", gbrg, sample_encoding::bits16},
    {"BA16", grbg, sample_encoding::bits16},        {"RG16", rggb, sample_encoding::bits16},
    {"BGAP", bggr, sample_encoding::mipi10},        {"GBAP", gbrg, sample_encoding::mipi10},
    {"GRAP", grbg, sample_encoding::mipi10},        {"RGAP", rggb, sample_encoding::mipi10},
    {"BGAp", bggr, sample_encoding::packed10},      {"GBAp", gbrg, sample_encoding::packed10},
    {"GRAp", grbg, sample_encoding::packed10},      {"RGAp", rggb, sample_encoding::packed10},
    {"BGCP", bggr, sample_encoding::packed12},      {"GBCP", gbrg, sample_encoding::packed12},
    {"GRCP", grbg, sample_encoding::packed12},      {"RGCP", rggb, sample_encoding::packed12},
    {"BGDP", bggr, sample_encoding::mipi12},        {"GBDP", gbrg, sample_encoding::mipi12},
    {"GRDP", grbg, sample_encoding::mipi12},        {"RGDP", rggb, sample_encoding::mipi12},
    {"BGCp", bggr, sample_encoding::packed12_lsb},  {"GBCp", gbrg, sample_encoding::packed12_lsb},
    {"GRCp", grbg, sample_encoding::packed12_lsb},  {"RGCp", rggb, sample_encoding::packed12_lsb},
};

// The 8-bit mosaic from 8-bit pixels, four pixels per 16-byte shuffle; returns how many pixels it wrote (a
// multiple of 4). A load reads 16 bytes, so with 3-byte pixels it stops while two pixels remain.
template <int BytesPerPixel, int First, int Second>
[[gnu::always_inline]] inline int32_t bayer8_groups_of_four_body(uint8_t* dst, const uint8_t* src,
                                                                 int32_t width) noexcept
{
    constexpr int p = BytesPerPixel;
    // Byte offsets of the wanted channel in four neighbouring pixels. With 3-byte pixels, First =
    // 0 and Second = 1 they are 0, 4, 6 and 10. The remaining lanes are filler, since only four
    // bytes are stored.
    constexpr u8x16 sites = {0 * p + First, 1 * p + Second, 2 * p + First, 3 * p + Second, 0, 0, 0, 0,
                             0,             0,              0,             0,              0, 0, 0, 0};
    // Four 3-byte pixels fill 12 bytes, but the load reads 16 and so reaches into the sixth pixel.
    // At width 10 the steps at 0 and 4 run and 8 is returned; at width 8 only the step at 0 runs.
    // Four 4-byte pixels fill the load exactly.
    constexpr int32_t read_ahead = p == 3 ? 2 : 0;
    int32_t x = 0;
    for (; x + 4 + read_ahead <= width; x += 4) {
        const u8x16 samples = IMG_VECTOR_SHUFFLE(load_u8x16(src + p * x), sites);
        std::memcpy(dst + x, &samples, 4);
    }
    return x;
}

template <int BytesPerPixel, int First, int Second>
constexpr auto bayer8_groups_of_four = img::leveled_row<&bayer8_groups_of_four_body<BytesPerPixel, First, Second>>;

// The 16-bit samples (channel << 8) of a block of 8-bit colour pixels, eight pixels per step.
template <int SrcBytes, int First, int Second>
[[gnu::always_inline]] inline void bayer_samples_block_body(uint16_t* __restrict samples,
                                                            const uint8_t* __restrict src) noexcept
{
    constexpr uint8_t z = 32; // a byte of the zero vector
    // Puts a zero byte below each lane's lowest byte, which on a little-endian machine is the
    // value times 256: 200 becomes 51200. The second half repeats the first only to fill the
    // vector, as just 16 bytes are kept.
    constexpr u8x32 shifted_up = {z, 0, z, 4, z, 8, z, 12, z, 16, z, 20, z, 24, z, 28,
                                  z, 0, z, 4, z, 8, z, 12, z, 16, z, 20, z, 24, z, 28};
    const u8x32 zero{};
    for (int32_t i = 0; i < encoded_block; i += 8) {
        u32x8 channels[3];
        split_bgr8_lanes<SrcBytes>(src + SrcBytes * i, channels[blue], channels[green], channels[red]);
        // Indices from 8 up pick from the second operand, so even lanes come from First and odd
        // lanes from Second; index 9 is lane 1 of Second. Each pixel keeps its own lane, so no
        // reordering is needed afterwards.
        const u32x8 sites = IMG_VECTOR_SHUFFLE(channels[First], channels[Second], u32x8{0, 9, 2, 11, 4, 13, 6, 15});
        const u8x32 words = IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x32>(sites), zero, shifted_up);
        // Sixteen bytes are the eight 16-bit samples of this step.
        std::memcpy(samples + i, &words, 16);
    }
}

template <int SrcBytes, int First, int Second>
constexpr auto bayer_samples_block = img::leveled_row<&bayer_samples_block_body<SrcBytes, First, Second>>;

// One row of the mosaic: even columns take the channel First, odd columns Second.
template <typename Src, typename Encoding, int First, int Second>
void bayer_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    // The pixel read is x + i, but the channel is chosen by the parity of i alone. This names the
    // right site only while x is even, so callers must start groups and blocks on even columns.
    auto sample_at = [src](int32_t x, int32_t i) {
        return Src::sample16(src + Src::bytes * (x + i), (i & 1) != 0 ? Second : First);
    };
    if constexpr (Src::bytes == 8) {
        write_encoded_row<Encoding>(dst, width, sample_at);
    } else if constexpr (std::is_same_v<Encoding, encode_bits8>) {
        // The vector part returns a multiple of 4, so the tail starts on an even column and the
        // order of First and Second still holds. With 3-byte pixels and width 9 it writes 4 pixels
        // and leaves 5 to the scalar path. The destination moves by x bytes because a sample is
        // one byte here.
        const int32_t x = bayer8_groups_of_four<Src::bytes, First, Second>(dst, src, width);
        write_encoded_row<Encoding>(dst + x, width - x,
                                    [&sample_at, x](int32_t g, int32_t i) { return sample_at(x + g, i); });
    } else {
        // Gets two ways to fetch samples: a filler for a whole block of encoded_block pixels, and
        // sample_at for single ones. Both must give the same 16-bit value for a pixel, or the
        // result would depend on which path reached it.
        write_encoded_row_in_blocks<Encoding>(
            dst, width,
            [src](uint16_t* samples, int32_t x) {
                bayer_samples_block<Src::bytes, First, Second>(samples, src + Src::bytes * x);
            },
            sample_at);
    }
}

// The channels are template arguments, so the pattern is settled at compile time and the row loops
// never look it up.
template <typename Src, typename Encoding, bayer_phase Phase>
constexpr conversion_fn bayer_kernel =
    convert_row_pairs<bayer_row<Src, Encoding, patterns[Phase].even_row[0], patterns[Phase].even_row[1]>,
                      bayer_row<Src, Encoding, patterns[Phase].odd_row[0], patterns[Phase].odd_row[1]>>;

template <typename Src, typename Encoding>
constexpr conversion_fn bayer_kernel_of(bayer_phase phase)
{
    // A function parameter cannot be a template argument, so all four phases are instantiated and
    // the parameter picks one.
    constexpr conversion_fn by_phase[] = {bayer_kernel<Src, Encoding, bggr>, bayer_kernel<Src, Encoding, gbrg>,
                                          bayer_kernel<Src, Encoding, grbg>, bayer_kernel<Src, Encoding, rggb>};
    return by_phase[phase];
}

// The comparison is exact, and the returned reference points into bayer_formats, which lives as
// long as the program.
constexpr const bayer_format& bayer_format_named(std::string_view name)
{
    for (const auto& format : bayer_formats) {
        if (format.name == name)
            return format;
    }
    throw "not a Bayer format"; // a compile-time error: the tables are constant
}

template <typename Src>
constexpr conversion_entry to_bayer(std::string_view name, widths accepted)
{
    const bayer_format& format = bayer_format_named(name);
    // Turns the encoding, a value in the table, into a type, which the kernel templates and the
    // group size in row_of_layout need.
    return with_encoding(format.encoding, [&]<typename Encoding>(std::type_identity<Encoding>) {
        return row_of_layout<Encoding>(fourcc_of(name), Src::fourcc, bayer_kernel_of<Src, Encoding>(format.phase),
                                       accepted);
    });
}

template <typename... Srcs, size_t N>
constexpr auto to_bayer_rows(const std::string_view (&names)[N], widths accepted = widths::any)
{
    // Rows come out source by source, with the names in list order inside each: two sources and
    // four names give eight rows, the first four for the first source.
    return rows_for_each_source<Srcs...>(names, [accepted]<typename Src>(std::type_identity<Src>, std::string_view name) {
        return to_bayer<Src>(name, accepted);
    });
}

constexpr std::string_view bayer16_names[] = {"BG16", "GB16", "BA16", "RG16"};
constexpr std::string_view bayer10_names[] = {"BG10", "GB10", "BA10", "RG10"};
constexpr std::string_view bayer12_names[] = {"BG12", "GB12", "BA12", "RG12"};
constexpr std::string_view bayer10_packed_names[] = {"GRAp", "RGAp", "GBAp", "BGAp", "GRAP", "RGAP", "GBAP", "BGAP"};
constexpr std::string_view bayer12_packed_names[] = {"GRCP", "RGCP", "GBCP", "BGCP", "GRDP", "RGDP",
                                                     "GBDP", "BGDP", "GRCp", "RGCp", "GBCp", "BGCp"};
constexpr std::string_view bayer8_names[] = {"BA81", "GBRG", "RGGB", "GRBG"};
// Holds each name of bayer_formats except the four 8-bit ones, 32 in all. A new deep format has to
// be added to both lists to get rows here.
constexpr std::string_view bayer_deep_names[] = {
    "RG10", "BG10", "BA10", "GB10", "RGAp", "BGAp", "GRAp", "GBAp", "RGAP", "BGAP", "GRAP",
    "GBAP", "RG12", "BG12", "BA12", "GB12", "RGCp", "BGCp", "GRCp", "GBCp", "RGCP", "BGCP",
    "GRCP", "GBCP", "RGDP", "BGDP", "GRDP", "GBDP", "RG16", "BG16", "BA16", "GB16"};

constexpr auto rgb64_to_bayer16_rows = to_bayer_rows<rgb64_pixels>(bayer16_names);
constexpr auto rgb64_to_bayer10_rows = to_bayer_rows<rgb64_pixels>(bayer10_names);
constexpr auto rgb64_to_bayer12_rows = to_bayer_rows<rgb64_pixels>(bayer12_names);
// From this source the packed formats take only widths that fill whole groups; the same formats in
// bgr_to_bayer_deep_rows accept any width.
constexpr auto rgb64_to_bayer10_packed_rows = to_bayer_rows<rgb64_pixels>(bayer10_packed_names, widths::whole_groups);
constexpr auto rgb64_to_bayer12_packed_rows = to_bayer_rows<rgb64_pixels>(bayer12_packed_names, widths::whole_groups);
constexpr auto bgr_to_bayer8_rows = to_bayer_rows<bgr24_pixels, bgra32_pixels>(bayer8_names);
// 32 names from two sources make 64 rows, the bgr24_pixels half first.
constexpr auto bgr_to_bayer_deep_rows = to_bayer_rows<bgr24_pixels, bgra32_pixels>(bayer_deep_names);

} // namespace

// The rows are constants with static storage, so they outlive any table that refers to them. The
// same holds for the functions below.
conversion_table portable_rgb64_to_bayer16_table()
{
    return rgb64_to_bayer16_rows;
}

conversion_table portable_rgb64_to_bayer10_table()
{
    return rgb64_to_bayer10_rows;
}

conversion_table portable_rgb64_to_bayer12_table()
{
    return rgb64_to_bayer12_rows;
}

conversion_table portable_rgb64_to_bayer10_packed_table()
{
    return rgb64_to_bayer10_packed_rows;
}

conversion_table portable_rgb64_to_bayer12_packed_table()
{
    return rgb64_to_bayer12_packed_rows;
}

conversion_table portable_bgr_to_bayer8_table()
{
    return bgr_to_bayer8_rows;
}

conversion_table portable_bgr_to_bayer_deep_table()
{
    return bgr_to_bayer_deep_rows;
}

} // namespace pixel_convert::portable
