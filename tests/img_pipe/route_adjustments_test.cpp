#include "fourcc_list.h"

#include <img/img_descriptor.h>
#include <img/img_type.h>
#include <img/pixel_format_info.h>
#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Which adjustments each route applies, derived from what the routes do to an image. The table below is the one
// lib/img_pipe/ADJUSTMENTS.md shows; a test holds the document to it, row by row and mark by mark.
namespace {

using namespace img_pipe;

// The document's columns, in its order.
enum column : uint32_t {
    white_balance = 1u << 0,
    brightness_contrast = 1u << 1,
    gamma = 1u << 2,
    saturation_hue = 1u << 3,
    colour_matrix = 1u << 4,
    tone_mapping = 1u << 5,
    sharpness = 1u << 6,
    denoise = 1u << 7,
    smoothing = 1u << 8,
    empia_fix = 1u << 9,
    pixel_fix = 1u << 10,
    green_filter = 1u << 11,
    matrix_demosaic = 1u << 12,
    pwl_gain = 1u << 13,
    polarization_mode = 1u << 14,
};

// What the routes of a kind apply: a mono chain with sharpening, a demosaic with everything around it, planar YUV,
// and a mosaic passed on.
constexpr uint32_t mono8_chain = brightness_contrast | gamma | tone_mapping | sharpness | denoise | smoothing |
                                 empia_fix | pixel_fix;
constexpr uint32_t mono16_chain = mono8_chain & ~smoothing;
constexpr uint32_t demosaic_chain = white_balance | brightness_contrast | gamma | saturation_hue | colour_matrix |
                                    tone_mapping | sharpness | denoise | green_filter;
constexpr uint32_t yuv_adjustments = brightness_contrast | gamma | saturation_hue | sharpness | denoise;
constexpr uint32_t mosaic_passed_on = white_balance | green_filter;

// A value of one parameter that is not neutral.
struct setting
{
    const char* name;
    void (*set)(transform_pipe_params&);
};

struct column_info
{
    column id;
    const char* header; // as the document writes it
    std::vector<setting> settings;
};

const std::vector<column_info>& columns()
{
    static const std::vector<column_info> all = {
        {white_balance,
         "`wb_enable`",
         {{"white balance 1.5, 0.8, 0.6, 1.2",
           [](transform_pipe_params& p) {
               const float gains[] = {1.5f, 0.8f, 0.6f, 1.2f};
               p.wb_enable = true;
               std::copy(std::begin(gains), std::end(gains), std::begin(p.wb_gains));
           }}}},
        {brightness_contrast,
         "`brightness`, `contrast`",
         {{"brightness 40", [](transform_pipe_params& p) { p.brightness = 40; }},
          {"contrast 40", [](transform_pipe_params& p) { p.contrast = 40; }}}},
        {gamma, "`gamma`", {{"gamma 2", [](transform_pipe_params& p) { p.gamma = 2.f; }}}},
        {saturation_hue,
         "`saturation`, `hue`",
         {{"saturation 1.8", [](transform_pipe_params& p) { p.saturation = 1.8f; }},
          {"hue 0.3", [](transform_pipe_params& p) { p.hue = 0.3f; }}}},
        {colour_matrix, "`use_color_matrix`",
         {{"the default colour matrix", [](transform_pipe_params& p) { p.use_color_matrix = true; }}}},
        {tone_mapping,
         "`tonemapping`",
         {{"manual tone mapping",
           [](transform_pipe_params& p) { p.tonemapping = {true, false, 1.f, 0.5f, 0.4f, 0.5f, 1.f, 0.f}; }},
          {"automatic tone mapping",
           [](transform_pipe_params& p) {
               p.tonemapping.enable = true;
               p.tonemapping.intensity = 0.5f;
           }}}},
        {sharpness, "`sharpness`", {{"sharpness 5", [](transform_pipe_params& p) { p.sharpness = 5; }}}},
        {denoise, "`denoise`", {{"denoise 20", [](transform_pipe_params& p) { p.denoise = 20; }}}},
        {smoothing, "`smooth_2x2`", {{"smooth_2x2", [](transform_pipe_params& p) { p.smooth_2x2 = true; }}}},
        {empia_fix, "`empia_fix`", {{"empia_fix", [](transform_pipe_params& p) { p.empia_fix = true; }}}},
        {pixel_fix, "`pixelfix`", {{"pixelfix", [](transform_pipe_params& p) { p.pixelfix = true; }}}},
        {green_filter, "`bayer_inplace_filter`",
         {{"bayer_inplace_filter", [](transform_pipe_params& p) { p.bayer_inplace_filter = true; }}}},
        {matrix_demosaic, "`force_matrix_demosaic`",
         {{"force_matrix_demosaic", [](transform_pipe_params& p) { p.force_matrix_demosaic = true; }}}},
        {pwl_gain, "`pwl_gain_db`", {{"pwl_gain_db 12", [](transform_pipe_params& p) { p.pwl_gain_db = 12.f; }}}},
        {polarization_mode, "`polarization_mode`",
         {{"polarization_mode 2", [](transform_pipe_params& p) { p.polarization_mode = 2; }}}},
    };
    return all;
}

using names = std::vector<const char*>;

names joined(std::initializer_list<names> lists)
{
    names out;
    for (const auto& list : lists)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

const names bayer8 = {"BA81", "GBRG", "GRBG", "RGGB"};
const names bayer16 = {"BG16", "GB16", "BA16", "RG16"};
// 10- and 12-bit Bayer in 16-bit words and packed, by phase: blue-green, green-blue, green-red, red-green.
const std::vector<names> bayer10_12_by_phase = {
    {"BG10", "BGAp", "BGAP", "BG12", "BGCP", "BGCp", "BGDP"},
    {"GB10", "GBAp", "GBAP", "GB12", "GBCP", "GBCp", "GBDP"},
    {"BA10", "GRAp", "GRAP", "BA12", "GRCP", "GRCp", "GRDP"},
    {"RG10", "RGAp", "RGAP", "RG12", "RGCP", "RGCp", "RGDP"}};
const names bayer10_12 = joined({bayer10_12_by_phase[0], bayer10_12_by_phase[1], bayer10_12_by_phase[2],
                                 bayer10_12_by_phase[3]});
const names bayer10_12_16 = joined({bayer10_12, bayer16});
const names mono10_12 = {"Y10 ", "Y10p", "Y10P", "Y12 ", "Y12P", "Y1DP", "Y12p"};
const names mono10_12_16 = joined({{"Y16 "}, mono10_12});
const names packed_yuv = {"YUY2", "Y412", "Y411"};
const names pwl = {"PWL1", "PWL2", "PWL3"};

// Sources to targets; no targets: the in-place overload on each source.
struct route_block
{
    names sources;
    names targets;
};

// A family of routes that apply the same adjustments. A round-trip mark is for an in-place mosaic that the
// adjustment sends through the demosaic and back, the adjustment itself not running.
struct route_family
{
    const char* name; // the document's first column, without its backticks
    std::vector<route_block> routes;
    uint32_t applied;
    uint32_t round_trip = 0;
};

std::vector<route_block> each_to_itself_and(const names& sources, std::optional<const char*> other)
{
    std::vector<route_block> blocks;
    for (const char* s : sources)
        blocks.push_back({{s}, other ? names{s, *other} : names{s}});
    return blocks;
}

std::vector<route_block> in_place(const names& formats)
{
    return {{formats, {}}};
}

const std::vector<route_family>& families()
{
    static const std::vector<route_family> all = {
        {"Y800 → Y800", {{{"Y800"}, {"Y800"}}}, mono8_chain},
        {"Y16 → Y16", {{{"Y16 "}, {"Y16 "}}}, mono16_chain},
        {"mono 10/12/16 → Y800", {{mono10_12_16, {"Y800"}}}, mono8_chain},
        {"mono 10/12 → Y16", {{mono10_12, {"Y16 "}}}, mono16_chain},
        {"Y800 → BGR3, BGR4, I420, YV12", {{{"Y800"}, {"BGR3", "BGR4", "I420", "YV12"}}}, mono8_chain},
        {"mono 10/12/16 → BGR4, I420, YV12", {{mono10_12_16, {"BGR4", "I420", "YV12"}}}, mono8_chain},
        {"Bayer 8 → BGR3, BGR4", {{bayer8, {"BGR3", "BGR4"}}}, demosaic_chain | empia_fix | matrix_demosaic},
        {"Bayer 8 → I420, YV12", {{bayer8, {"I420", "YV12"}}}, demosaic_chain},
        {"Bayer 10/12/16 → BGR3, BGR4", {{bayer10_12_16, {"BGR3", "BGR4"}}},
         demosaic_chain | empia_fix | matrix_demosaic},
        {"Bayer 10/12/16 → I420, YV12", {{bayer10_12_16, {"I420", "YV12"}}}, demosaic_chain},
        {"Bayer 10/12/16 → RGB6", {{bayer10_12_16, {"RGB6"}}}, demosaic_chain},
        {"PWL → BGR4", {{pwl, {"BGR4"}}}, demosaic_chain | empia_fix | matrix_demosaic | pwl_gain},
        {"PWL → RGf0", {{pwl, {"RGf0"}}}, white_balance},
        {"Bayer 8 → itself, RAW1", each_to_itself_and(bayer8, "RAW1"), mosaic_passed_on},
        {"Bayer 16 → itself, RAW2", each_to_itself_and(bayer16, "RAW2"), mosaic_passed_on},
        {"Bayer 10/12 → Bayer 8 and 16 of their phase",
         {{bayer10_12_by_phase[0], {"BA81", "BG16"}},
          {bayer10_12_by_phase[1], {"GBRG", "GB16"}},
          {bayer10_12_by_phase[2], {"GRBG", "BA16"}},
          {bayer10_12_by_phase[3], {"RGGB", "RG16"}}},
         mosaic_passed_on},
        {"Bayer 10/12 → RAW2", {{bayer10_12, {"RAW2"}}}, mosaic_passed_on},
        {"Bayer 10/12 → RAW1", {{bayer10_12, {"RAW1"}}}, 0},
        {"YUY2, Y412, Y411 → itself", each_to_itself_and(packed_yuv, std::nullopt), yuv_adjustments},
        {"YUY2, Y412, Y411, I420, YV12 → BGR3, BGR4", {{joined({packed_yuv, {"I420", "YV12"}}), {"BGR3", "BGR4"}}},
         0},
        {"YUY2, Y412, Y411 → I420, YV12", {{packed_yuv, {"I420", "YV12"}}}, 0},
        {"BGR3, BGR4, RGB6, YUY2, Y412, Y411 → Y800", {{joined({{"BGR3", "BGR4", "RGB6"}, packed_yuv}), {"Y800"}}},
         0},
        {"Bayer 8, 10/12/16 → Y800", {{joined({bayer8, bayer10_12_16}), {"Y800"}}}, 0},
        {"BGR3, BGR4 → Bayer 8, 10/12/16, mono 10/12/16",
         {{{"BGR3", "BGR4"}, joined({bayer8, bayer10_12_16, mono10_12_16})}}, 0},
        {"BGR3, BGR4 → YUY2, UYVY, Y412, Y411", {{{"BGR3", "BGR4"}, {"YUY2", "UYVY", "Y412", "Y411"}}}, 0},
        {"BGR3, BGR4, RGB6 → BGR3, BGR4, RGB6",
         {{{"BGR3", "BGR4"}, {"BGR3", "BGR4", "RGB6"}}, {{"RGB6"}, {"BGR3", "BGR4"}}}, 0},
        {"polarized → raw, ADI and min/max products",
         {{{"P180"}, {"RAW1", "ADI1", "PPM1"}},
          {{"P116", "P1CP", "P1Cp"}, {"RAW2", "ADI2", "PPM2"}},
          {{"P280"}, {"RAW1", "ADC1", "PPB1"}},
          {{"P216", "P2CP", "P2Cp"}, {"RAW2", "ADC2", "PPB2"}}},
         0},
        {"P180, P280 → BGR4", {{{"P180", "P280"}, {"BGR4"}}}, polarization_mode},
        {"in place: Y800", in_place({"Y800"}), mono8_chain},
        {"in place: Y16, Y10p, Y10P, Y12P, Y12p, Y1DP", in_place({"Y16 ", "Y10p", "Y10P", "Y12P", "Y12p", "Y1DP"}),
         mono16_chain},
        {"in place: YUY2, Y412, Y411", in_place(packed_yuv), yuv_adjustments | tone_mapping},
        {"in place: Bayer 8", in_place(bayer8), demosaic_chain, smoothing | pixel_fix},
        {"in place: Bayer 16", in_place(bayer16), demosaic_chain},
        {"in place: Bayer 10/12", in_place(bayer10_12), demosaic_chain},
    };
    return all;
}

// The scene every source shows: a smooth colour gradient with a brighter block (edges to sharpen), a level that
// differs between the four places of each 2x2 cell (for the empia fix and the pixel fix) and a little noise
// (for denoise).
constexpr int32_t scene_width = 64;
constexpr int32_t scene_height = 32;

uint8_t scene_sample(int32_t x, int32_t y, int channel)
{
    const double fx = double(x) / scene_width, fy = double(y) / scene_height;
    double v = 60 + 100 * fx + 40 * fy;
    if (x >= scene_width / 4 && x < scene_width / 2 && y >= scene_height / 4 && y < scene_height / 2)
        v += 50;
    const double channel_gain[3] = {1.2 - 0.4 * fy, 1.0, 0.8 + 0.4 * fx};
    constexpr int cell_level[4] = {0, 6, 10, 3};
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(channel) * 83492791u);
    v = v * channel_gain[channel] + cell_level[(x & 1) + 2 * (y & 1)] + int((hash >> 7) % 7) - 3;
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// An image that owns its pixels, tightly laid out.
struct test_image
{
    img::img_type type;
    std::vector<uint8_t> bytes;

    test_image(uint32_t fourcc, int32_t width, int32_t height, uint8_t fill = 0x5A)
        : type{fourcc, width, height}, bytes(static_cast<size_t>(type.size), fill)
    {
    }
    img::img_descriptor desc() { return img::allocate_image(type, bytes.data()); }
};

std::string name_of(uint32_t fourcc)
{
    return names_of({fourcc}).front();
}

bool convert(test_image& dst, test_image& src, uint32_t features = 0)
{
    auto state = create_transform_state({1, nullptr, false});
    return transform_pipe(*state, dst.desc(), src.desc(), transform_options{features, 1});
}

test_image bgr_scene()
{
    test_image bgr(fcc("BGR3"), scene_width, scene_height);
    for (int32_t y = 0; y < scene_height; ++y)
        for (int32_t x = 0; x < scene_width; ++x)
            for (int c = 0; c < 3; ++c)
                bgr.bytes[static_cast<size_t>((y * scene_width + x) * 3 + c)] = scene_sample(x, y, c);
    return bgr;
}

// The scene in a format: converted from "BGR3" where the pipeline converts it (planar YUV through "YUY2"); a PWL
// source takes the bytes of the 12-bit Bayer layout it shares; the polarized formats, whose routes adjust nothing,
// take a byte pattern.
test_image scene_in(uint32_t fourcc)
{
    auto bgr = bgr_scene();
    test_image image(fourcc, scene_width, scene_height);
    const img::img_type bgr_type{fcc("BGR3"), scene_width, scene_height};
    if (fourcc == fcc("BGR3"))
        return bgr;
    if (find_transform_row(image.type, bgr_type)) {
        EXPECT_TRUE(convert(image, bgr)) << name_of(fourcc);
    } else if (fourcc == fcc("I420") || fourcc == fcc("YV12")) {
        auto yuy2 = scene_in(fcc("YUY2"));
        EXPECT_TRUE(convert(image, yuy2)) << name_of(fourcc);
    } else if (fourcc == fcc("PWL1") || fourcc == fcc("PWL2") || fourcc == fcc("PWL3")) {
        const char* same_bytes = fourcc == fcc("PWL1") ? "RGDP" : fourcc == fcc("PWL2") ? "RG12" : "RG16";
        image.bytes = scene_in(fcc(same_bytes)).bytes;
    } else {
        for (size_t i = 0; i < image.bytes.size(); ++i)
            image.bytes[i] = static_cast<uint8_t>((17 + i * 2654435761u) >> 13);
    }
    return image;
}

// One route: a source and a target, or no target for the in-place overload.
struct route
{
    uint32_t source;
    std::optional<uint32_t> target;
};

std::string describe(const route& r)
{
    return r.target ? name_of(r.source) + " -> " + name_of(*r.target) : "in place " + name_of(r.source);
}

// The polarized products of 2x2 cells are half the source's size; everything else keeps it.
img::img_type target_type(uint32_t source, uint32_t target)
{
    const bool halves = img::img_descriptor_for_fourcc(source).is_polarization && target != fcc("RAW1") &&
                        target != fcc("RAW2");
    return halves ? img::img_type{target, scene_width / 2, scene_height / 2}
                  : img::img_type{target, scene_width, scene_height};
}

struct outcome
{
    bool answer = false;
    std::vector<uint8_t> bytes;
};

// The route on a fresh copy of the source with a fresh state (automatic tone mapping keeps statistics): the
// destination's bytes, or the image's in place.
outcome run(const route& r, const test_image& source, const transform_pipe_params& params)
{
    auto src = source;
    auto state = create_transform_state({1, nullptr, false});
    tonemapping_result result;
    if (!r.target) {
        const bool answer = transform_pipe(*state, src.desc(), params, result);
        return {answer, src.bytes};
    }
    const auto type = target_type(r.source, *r.target);
    test_image dst(type.fourcc, type.width, type.height);
    const bool answer = transform_pipe(*state, dst.desc(), src.desc(), params, result);
    return {answer, dst.bytes};
}

// How two images' bytes differ; empty when they are the same.
std::string difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return std::to_string(a.size()) + " bytes against " + std::to_string(b.size());
    size_t count = 0, first = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = i;
    if (count == 0)
        return {};
    return std::to_string(count) + " of " + std::to_string(a.size()) + " bytes differ, the first at " +
           std::to_string(first);
}

// The portable backend alone, and the NEON backend before it (the portable one serving what it lacks).
constexpr uint32_t backend_choices[] = {cpu_portable, cpu_armv8_neon_a64 | cpu_portable};

const char* backends_name(uint32_t features)
{
    return features == cpu_portable ? "portable" : "NEON first";
}

transform_pipe_params neutral_params(uint32_t features = cpu_portable)
{
    transform_pipe_params params;
    params.options = {features, 1};
    params.copy_if_no_transform = false;
    return params;
}

transform_pipe_params with(std::initializer_list<setting> settings, uint32_t features = cpu_portable)
{
    auto params = neutral_params(features);
    for (const auto& s : settings)
        s.set(params);
    return params;
}

std::vector<route> routes_of(const route_family& family)
{
    std::vector<route> out;
    for (const auto& block : family.routes)
        for (const char* s : block.sources) {
            if (block.targets.empty())
                out.push_back({fcc(s), std::nullopt});
            for (const char* t : block.targets)
                out.push_back({fcc(s), fcc(t)});
        }
    return out;
}

// An in-place mosaic sent through the demosaic and back: the long overload's "BGR3" from it, mosaicked back.
std::vector<uint8_t> demosaiced_and_back(const test_image& source, uint32_t features)
{
    auto mosaic = source;
    test_image colour(fcc("BGR3"), scene_width, scene_height);
    EXPECT_TRUE(convert(colour, mosaic, features));
    EXPECT_TRUE(convert(mosaic, colour, features));
    return mosaic.bytes;
}

std::string test_name_of(const char* family)
{
    std::string name;
    for (const char* c = family; *c != 0; ++c) {
        const bool alnum = (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        if (alnum)
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

struct family_case
{
    size_t family;
    uint32_t features;
};

std::string case_name(const family_case& c)
{
    return test_name_of(families()[c.family].name) + (c.features == cpu_portable ? "_portable" : "_neon_first");
}

void PrintTo(const family_case& c, std::ostream* out)
{
    *out << case_name(c);
}

class RouteAdjustments : public ::testing::TestWithParam<family_case>
{
};

// Every route of the family answers true with every adjustment, and its bytes differ from those without the
// adjustment exactly where the table says the family applies it.
TEST_P(RouteAdjustments, AppliedExactlyWhereTheTableSays)
{
    const auto [index, features] = GetParam();
    const auto& family = families()[index];
    for (const auto& r : routes_of(family)) {
        const auto source = scene_in(r.source);
        const auto neutral = run(r, source, neutral_params(features));
        ASSERT_TRUE(neutral.answer) << family.name << ": " << describe(r) << " without adjustments";
        for (const auto& col : columns())
            for (const auto& s : col.settings) {
                const auto adjusted = run(r, source, with({s}, features));
                const auto what = std::string(family.name) + ": " + describe(r) + " with " + s.name;
                EXPECT_TRUE(adjusted.answer) << what;
                if ((family.round_trip & col.id) != 0) {
                    EXPECT_EQ(difference(adjusted.bytes, demosaiced_and_back(source, features)), "")
                        << what << ": the table says it only sends the mosaic through the demosaic and back";
                } else if ((family.applied & col.id) != 0) {
                    EXPECT_TRUE(adjusted.bytes != neutral.bytes)
                        << what << ": the table says applied, but the bytes are those without it";
                } else {
                    EXPECT_EQ(difference(adjusted.bytes, neutral.bytes), "")
                        << what << ": the table says ignored, but the bytes are not those without it";
                }
            }
    }
}

std::vector<family_case> family_cases()
{
    std::vector<family_case> cases;
    for (const uint32_t features : backend_choices)
        for (size_t f = 0; f < families().size(); ++f)
            cases.push_back({f, features});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, RouteAdjustments, ::testing::ValuesIn(family_cases()),
                         [](const ::testing::TestParamInfo<family_case>& info) { return case_name(info.param); });

// Every pair of the transform table and every format of the in-place table is in exactly one family.
TEST(RouteAdjustmentTable, CoversEveryRouteOnce)
{
    const auto count = [](uint32_t source, std::optional<uint32_t> target) {
        int n = 0;
        for (const auto& family : families())
            for (const auto& r : routes_of(family))
                n += r.source == source && r.target == target;
        return n;
    };
    for (const auto& row : transform_table())
        for (const auto s : row.src_fourccs)
            for (const auto t : row.dst_fourccs)
                if (s != 0 && t != 0) {
                    EXPECT_EQ(count(s, t), 1) << name_of(s) << " -> " << name_of(t);
                }
    for (const auto f : inplace_formats())
        EXPECT_EQ(count(f, std::nullopt), 1) << "in place " << name_of(f);
    size_t routes = 0;
    for (const auto& family : families())
        routes += routes_of(family).size();
    size_t table_routes = inplace_formats().size();
    for (const auto& row : transform_table())
        for (const auto s : row.src_fourccs)
            for (const auto t : row.dst_fourccs)
                table_routes += s != 0 && t != 0;
    EXPECT_EQ(routes, table_routes) << "a family lists a route the tables lack";
}

// The document's table: its cells split at '|', trimmed.
std::vector<std::string> cells_of(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

// A name without its backticks and with single spaces, none before a comma: "`Y16 `, `Y10p`" is "Y16, Y10p".
std::string plain(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '`' || (c == ' ' && (out.empty() || out.back() == ' ')))
            continue;
        if (c == ',' && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string mark_of(const route_family& family, column id)
{
    if ((family.round_trip & id) != 0)
        return "↺";
    return (family.applied & id) != 0 ? "✓" : "–";
}

TEST(RouteAdjustmentTable, TheDocumentShowsThisTable)
{
    std::ifstream document(QRV_ADJUSTMENTS_DOCUMENT);
    ASSERT_TRUE(document) << QRV_ADJUSTMENTS_DOCUMENT;
    std::vector<std::vector<std::string>> rows;
    bool in_table = false;
    for (std::string line; std::getline(document, line);) {
        const bool table_line = line.rfind("|", 0) == 0;
        if (!in_table && table_line && cells_of(line).front() == "Route")
            in_table = true;
        else if (in_table && !table_line)
            break;
        if (in_table && line.find("---") == std::string::npos)
            rows.push_back(cells_of(line));
    }
    ASSERT_FALSE(rows.empty()) << "no table whose first column is \"Route\"";
    const auto& header = rows.front();
    ASSERT_EQ(header.size(), columns().size() + 2) << "Route, one column per adjustment, Notes";
    for (size_t c = 0; c < columns().size(); ++c)
        EXPECT_EQ(header[c + 1], columns()[c].header);
    ASSERT_EQ(rows.size() - 1, families().size());
    for (size_t f = 0; f < families().size(); ++f) {
        const auto& row = rows[f + 1];
        const auto& family = families()[f];
        ASSERT_GE(row.size(), columns().size() + 1) << family.name;
        EXPECT_EQ(plain(row[0]), family.name);
        for (size_t c = 0; c < columns().size(); ++c)
            EXPECT_EQ(row[c + 1], mark_of(family, columns()[c].id)) << family.name << ", " << columns()[c].header;
    }
}

// The settings of the adjustments, each alone and then all at once.
std::vector<std::pair<std::string, transform_pipe_params>> each_and_all(uint32_t adjustments, uint32_t features)
{
    std::vector<std::pair<std::string, transform_pipe_params>> sets;
    auto all = neutral_params(features);
    for (const auto& col : columns())
        if ((adjustments & col.id) != 0)
            for (const auto& s : col.settings) {
                sets.emplace_back(s.name, with({s}, features));
                s.set(all);
            }
    sets.emplace_back("all of them", all);
    return sets;
}

// In place and the long overload to the same format give the same bytes for the adjustments both apply to the
// same mosaic or image; on a 16-bit mosaic the green filter runs before white balance on both.
struct agreement
{
    names formats;
    uint32_t adjustments;
};

const agreement agreements[] = {
    {{"Y800"}, mono8_chain},
    {{"Y16 "}, mono16_chain},
    {packed_yuv, yuv_adjustments},
    {bayer8, white_balance},
    {bayer16, white_balance | green_filter},
};

TEST(RouteAgreement, InPlaceGivesTheBytesOfTheRouteToTheSameFormat)
{
    for (const uint32_t features : backend_choices)
        for (const auto& a : agreements)
            for (const char* name : a.formats) {
                const auto source = scene_in(fcc(name));
                for (const auto& [what, params] : each_and_all(a.adjustments, features)) {
                    const auto processed = run({fcc(name), std::nullopt}, source, params);
                    const auto converted = run({fcc(name), fcc(name)}, source, params);
                    const auto where = std::string(name) + " with " + what + ", " + backends_name(features);
                    EXPECT_TRUE(processed.answer && converted.answer) << where;
                    EXPECT_EQ(difference(processed.bytes, converted.bytes), "")
                        << where << ": in place against the long overload";
                }
            }
}

// A 10- or 12-bit mosaic unpacked to the 16-bit Bayer of its phase is the "RAW2" mosaic of that source, with the
// green filter and white balance too.
TEST(RouteAgreement, UnpackedBayerIsTheRaw16Mosaic)
{
    const char* bayer16_of_phase[] = {"BG16", "GB16", "BA16", "RG16"};
    for (const uint32_t features : backend_choices)
        for (size_t phase = 0; phase < bayer10_12_by_phase.size(); ++phase)
            for (const char* name : bayer10_12_by_phase[phase]) {
                const auto source = scene_in(fcc(name));
                for (const auto& [what, params] : each_and_all(mosaic_passed_on, features)) {
                    const auto bayer = run({fcc(name), fcc(bayer16_of_phase[phase])}, source, params);
                    const auto raw = run({fcc(name), fcc("RAW2")}, source, params);
                    const auto where = std::string(name) + " with " + what + ", " + backends_name(features);
                    EXPECT_TRUE(bayer.answer && raw.answer) << where;
                    EXPECT_EQ(difference(bayer.bytes, raw.bytes), "")
                        << where << ": to " << bayer16_of_phase[phase] << " against to RAW2";
                }
            }
}

} // namespace
