#include "adjustment_fills.h"
#include "laid_image.h"
#include "pair_size.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_table.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The entry answers true only over a destination it wrote whole, and false over one it left as it was: for every
// pair of the transform table and of the in-place table, at awkward sizes, pitches and backend choices.
namespace {

using namespace img_pipe;

struct fourcc_pair
{
    uint32_t src;
    uint32_t dst;
};

std::vector<fourcc_pair> table_pairs()
{
    std::vector<fourcc_pair> pairs;
    for (const auto& row : transform_table())
        for (const auto src : row.src_fourccs)
            for (const auto dst : row.dst_fourccs)
                if (src != 0 && dst != 0)
                    pairs.push_back({src, dst});
    return pairs;
}

std::string name_of(uint32_t fourcc)
{
    return names_of({fourcc}).front();
}

std::string describe(const char* what, uint32_t src, size2 src_size, uint32_t dst, size2 dst_size)
{
    return std::string(what) + ": " + name_of(src) + " " + std::to_string(src_size.width) + "x" +
           std::to_string(src_size.height) + " to " + name_of(dst) + " " + std::to_string(dst_size.width) + "x" +
           std::to_string(dst_size.height);
}

size2 destination_size(const fourcc_pair& pair, size2 src)
{
    return destination_size(pair.src, pair.dst, src);
}

// Parameter sets that send the kernels down their routes: neutral (edge demosaic, plain conversions), a hue (the
// matrix demosaic), gamma and sharpening (the planar routes and the mono chain), white balance, manual tone
// mapping and the green filter on the mosaic, and the other adjustments of the backends, each first step of the
// mono chain among them. Automatic tone mapping keeps statistics from call to call, so two identical calls would
// not give the same image.
struct parameter_set
{
    const char* name;
    std::function<void(transform_pipe_params&)> set;
};

const parameter_set parameter_sets[] = {
    {"neutral", [](transform_pipe_params&) {}},
    {"hue", [](transform_pipe_params& p) { p.hue = 0.1f; }},
    {"gamma and sharpness",
     [](transform_pipe_params& p) {
         p.gamma = 1.5f;
         p.sharpness = 3;
     }},
    {"white balance, tone mapping, green filter",
     [](transform_pipe_params& p) {
         p.wb_enable = true;
         p.wb_gains[0] = 1.5f;
         p.tonemapping.enable = true;
         p.tonemapping.auto_factors = false;
         p.bayer_inplace_filter = true;
     }},
    {"brightness, contrast, pixel fix",
     [](transform_pipe_params& p) {
         p.brightness = 30;
         p.contrast = -20;
         p.pixelfix = true;
     }},
    {"saturation, smoothing",
     [](transform_pipe_params& p) {
         p.saturation = 1.6f;
         p.smooth_2x2 = true;
     }},
    {"empia fix", [](transform_pipe_params& p) { p.empia_fix = true; }},
};

transform_pipe_params params_of(const parameter_set& set, uint32_t features)
{
    transform_pipe_params params;
    params.options = {features, 1};
    params.copy_if_no_transform = false;
    set.set(params);
    return params;
}

const row_layout layouts[] = {{"tight", 0, false}, {"padded", 8, false}, {"bottom-up", 8, true}};
const size2 sizes[] = {{1, 1}, {2, 2}, {3, 5}, {7, 3}, {38, 6}, {1030, 7}, {64, 48}};

constexpr uint8_t first_fill = 0x5A;
constexpr uint8_t second_fill = 0xA5;

bool all_equal(const std::vector<uint8_t>& bytes, uint8_t value)
{
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

// One pair run twice from the same source over two different fills of the destination: true must have written
// every byte of the rows (so both runs leave the same rows) and false none (so each run leaves its fill); neither
// writes the padding. Returns what went wrong, empty when nothing did, and the answer; `written`, when given, gets
// the destination's rows.
void pattern_17(laid_image& image)
{
    image.fill_pattern(17);
}

std::string written_or_refused(transform_state& state, const fourcc_pair& pair, size2 size, const row_layout& layout,
                               const transform_pipe_params& params, bool& answer,
                               std::vector<uint8_t>* written = nullptr, const image_fill& fill_source = pattern_17)
{
    const size2 dst_size = destination_size(pair, size);
    laid_image src(pair.src, size.width, size.height, layout);
    laid_image dst(pair.dst, dst_size.width, dst_size.height, layout);
    tonemapping_result result;
    std::vector<uint8_t> rows[2], padding[2];
    bool answers[2];
    for (int run = 0; run < 2; ++run) {
        fill_source(src); // adjustments may change a source whose pixels are not marked to be kept
        dst.fill(run == 0 ? first_fill : second_fill);
        answers[run] = transform_pipe(state, dst.desc, src.desc, params, result);
        rows[run] = dst.rows();
        padding[run] = dst.padding();
    }
    answer = answers[0];
    if (written != nullptr)
        *written = rows[0];
    if (answers[0] != answers[1])
        return "the two calls answer differently";
    if (answer && rows[0] != rows[1])
        return "true, but not every byte of the destination written";
    if (!answer && !(all_equal(rows[0], first_fill) && all_equal(rows[1], second_fill)))
        return "false, but the destination written";
    if (!all_equal(padding[0], first_fill) || !all_equal(padding[1], second_fill))
        return "the padding written";
    return {};
}

// The in-place image: false leaves every byte as it was; neither answer writes the padding. Returns what went
// wrong, empty when nothing did; `answer` and `rows`, when given, get the answer and the image's rows.
void pattern_29(laid_image& image)
{
    image.fill_pattern(29);
}

std::string kept_unless_processed(transform_state& state, uint32_t fourcc, size2 size, const row_layout& layout,
                                  const transform_pipe_params& params, bool* answer = nullptr,
                                  std::vector<uint8_t>* rows = nullptr, const image_fill& fill = pattern_29)
{
    laid_image image(fourcc, size.width, size.height, layout);
    fill(image);
    const auto before = image.buffers();
    const auto padding = image.padding();
    tonemapping_result result;
    const bool processed = transform_pipe(state, image.desc, params, result);
    if (answer != nullptr)
        *answer = processed;
    if (rows != nullptr)
        *rows = image.rows();
    if (!processed && image.buffers() != before)
        return "false, but the image written";
    if (image.padding() != padding)
        return "the padding written";
    return {};
}

struct sweep_case
{
    uint32_t features;
    size_t parameter_set;
};

std::string sweep_name(const sweep_case& c)
{
    const char* backends = c.features == cpu_portable ? "portable" : c.features == cpu_armv8_neon_a64 ? "neon" : "both";
    return std::string(backends) + "_" + std::to_string(c.parameter_set);
}

void PrintTo(const sweep_case& c, std::ostream* out)
{
    *out << sweep_name(c) << " (" << parameter_sets[c.parameter_set].name << ")";
}

class WrittenOrRefused : public ::testing::TestWithParam<sweep_case>
{
};

// With the portable backend (alone or behind the NEON one) every pair converts a 64 x 48 image, whatever its pitch:
// the sweep would otherwise pass with kernels that refuse everything.
TEST_P(WrittenOrRefused, EveryPairAtEverySizePitchAndBackend)
{
    const auto [features, set_index] = GetParam();
    const auto& set = parameter_sets[set_index];
    const auto params = params_of(set, features);
    const bool portable = (features & cpu_portable) != 0;
    auto state = create_transform_state({1, nullptr, false});
    for (const auto& pair : table_pairs())
        for (const auto size : sizes)
            for (const auto& layout : layouts) {
                if (destination_size(pair, size).width == 0 || destination_size(pair, size).height == 0)
                    continue;
                bool answer = false;
                const auto problem = written_or_refused(*state, pair, size, layout, params, answer);
                const auto what = describe(set.name, pair.src, size, pair.dst, destination_size(pair, size)) + " " +
                                  layout.name;
                EXPECT_EQ(problem, "") << what;
                if (portable && size.width == 64) {
                    EXPECT_TRUE(answer) << what;
                }
            }
    for (const auto fourcc : inplace_formats())
        for (const auto size : sizes)
            for (const auto& layout : layouts)
                EXPECT_EQ(kept_unless_processed(*state, fourcc, size, layout, params), "")
                    << set.name << ": in place " << name_of(fourcc) << " " << size.width << "x" << size.height
                    << " " << layout.name;
}

std::vector<sweep_case> sweep_cases()
{
    std::vector<sweep_case> cases;
    for (const uint32_t features : {uint32_t{cpu_portable}, uint32_t{cpu_armv8_neon_a64},
                                    uint32_t{cpu_portable | cpu_armv8_neon_a64}})
        for (size_t set = 0; set < std::size(parameter_sets); ++set)
            cases.push_back({features, set});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Backends, WrittenOrRefused, ::testing::ValuesIn(sweep_cases()),
                         [](const ::testing::TestParamInfo<sweep_case>& info) { return sweep_name(info.param); });

// Feature values whose bits select neither backend leave no backend to convert with: every call is refused before
// a kernel runs, those of the kernels that only copy too.
TEST(WrittenOrRefused, AFeatureSetThatSelectsNoBackendIsRefused)
{
    auto state = create_transform_state({1, nullptr, false});
    for (const uint32_t features : {2u, 4u, 16u, 0x80000000u}) {
        const auto params = params_of(parameter_sets[0], features);
        for (const auto& pair : table_pairs()) {
            bool answer = true;
            const size2 size{64, 48};
            const auto what = describe("no backend", pair.src, size, pair.dst, destination_size(pair, size)) +
                              " features " + std::to_string(features);
            EXPECT_EQ(written_or_refused(*state, pair, size, layouts[0], params, answer), "") << what;
            EXPECT_FALSE(answer) << what;
        }
        for (const auto fourcc : inplace_formats()) {
            laid_image image(fourcc, 64, 48, layouts[0]);
            image.fill_pattern(5);
            const auto before = image.buffers();
            tonemapping_result result;
            auto adjusting = params;
            adjusting.gamma = 2.f;
            EXPECT_FALSE(transform_pipe(*state, image.desc, adjusting, result)) << name_of(fourcc) << " " << features;
            EXPECT_EQ(image.buffers(), before) << name_of(fourcc) << " " << features;
        }
    }
}

// No pair resizes: a destination of other dimensions than the pair converts to is refused, for every pair, and
// nothing is written. A polarized product is half its source, so one of the source's size is refused too.
TEST(WrittenOrRefused, ADestinationOfOtherDimensionsIsRefused)
{
    struct mismatch
    {
        size2 src, dst;
    };
    const mismatch mismatches[] = {{{64, 48}, {66, 50}}, {{64, 48}, {62, 46}}, {{8, 8}, {16, 16}}, {{16, 16}, {8, 8}},
                                   {{64, 48}, {64, 46}}, {{64, 48}, {62, 48}}};
    auto state = create_transform_state({1, nullptr, false});
    transform_pipe_params params;
    params.sharpness = 2; // the long overload, with the fallback copy on: it copies no pair that has a row
    tonemapping_result result;
    for (const auto& pair : table_pairs()) {
        std::vector<mismatch> cases(std::begin(mismatches), std::end(mismatches));
        cases.push_back({{64, 48}, {64, 48}});
        for (const auto& c : cases) {
            const auto expected = destination_size(pair, c.src);
            if (c.dst.width == expected.width && c.dst.height == expected.height)
                continue;
            const auto what = describe("other dimensions", pair.src, c.src, pair.dst, c.dst);
            laid_image src(pair.src, c.src.width, c.src.height, layouts[0]);
            laid_image dst(pair.dst, c.dst.width, c.dst.height, layouts[0]);
            src.fill_pattern(3);
            dst.fill(first_fill);
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result)) << what;
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, transform_options{})) << what;
            EXPECT_TRUE(all_equal(dst.rows(), first_fill)) << what;
        }
    }
}

// A descriptor's data size must hold the rows it describes, tight, padded or bottom-up, every plane: the entry
// refuses one that is 0 or a byte short, as source, as destination and in place, before any kernel or fallback copy
// runs; the same descriptor with its exact data size converts every row.
TEST(WrittenOrRefused, ADataSizeShortOfTheRowsIsRefused)
{
    const fourcc_pair pairs[] = {{fcc("RGGB"), fcc("RGGB")}, {fcc("Y800"), fcc("Y800")}, {fcc("Y16 "), fcc("Y16 ")},
                                 {fcc("YUY2"), fcc("YUY2")}, {fcc("BGR4"), fcc("BGR4")}, {fcc("RGGB"), fcc("RAW1")},
                                 {fcc("BG16"), fcc("RAW2")}, {fcc("P180"), fcc("RAW1")}, {fcc("I420"), fcc("BGR3")},
                                 {fcc("BGR3"), fcc("YUY2")}, {fcc("Y800"), fcc("YV12")}, {fcc("BGR3"), fcc("ADI1")}};
    const size2 size{16, 6};
    auto state = create_transform_state({1, nullptr, false});
    transform_pipe_params params; // the fallback copy on for "BGR3" to "ADI1", which has no row
    tonemapping_result result;
    for (const auto& pair : pairs)
        for (const auto& layout : layouts) {
            const auto what = describe(layout.name, pair.src, size, pair.dst, size);
            for (const bool spoil_source : {true, false})
                for (const int32_t short_by : {1, -1}) { // -1: a data size of 0
                    laid_image src(pair.src, size.width, size.height, layout);
                    laid_image dst(pair.dst, size.width, size.height, layout);
                    src.fill_pattern(11);
                    dst.fill(first_fill);
                    auto& spoiled = spoil_source ? src.desc : dst.desc;
                    spoiled.data_size = short_by < 0 ? 0 : spoiled.data_size - short_by;
                    EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result))
                        << what << (spoil_source ? " source" : " destination") << " data size " << spoiled.data_size;
                    EXPECT_TRUE(all_equal(dst.rows(), first_fill) && all_equal(dst.padding(), first_fill))
                        << what << (spoil_source ? " source" : " destination") << " data size " << spoiled.data_size;
                }
            if (pair.dst == fcc("ADI1"))
                continue;
            bool answer = false;
            EXPECT_EQ(written_or_refused(*state, pair, size, layout, params, answer), "") << what;
            EXPECT_TRUE(answer) << what;
        }
    for (const auto& layout : layouts) {
        laid_image image(fcc("Y800"), size.width, size.height, layout);
        image.fill_pattern(7);
        image.desc.data_size -= 1;
        const auto before = image.buffers();
        auto adjusting = params;
        adjusting.gamma = 2.f;
        EXPECT_FALSE(transform_pipe(*state, image.desc, adjusting, result)) << layout.name;
        EXPECT_EQ(image.buffers(), before) << layout.name;
    }
}

// Steps that once went unreported, one of each kind: a demosaic the backends refuse for the size, a conversion
// the NEON backend alone lacks, a YUV layout at a width its groups do not divide, polarized sources that are no
// whole cells or whose half-size planes the demosaic refuses, the in-place chains through a demosaic, and
// adjustments no chosen backend serves for the image. Each is false and leaves the destination (the image, in
// place) as it was.
struct refused_case
{
    const char* src;
    const char* dst; // null: the source processed in place
    size2 size;
    uint32_t features;
    std::function<void(transform_pipe_params&)> set;
};

TEST(WrittenOrRefused, EveryStepThatCannotRunIsReported)
{
    const auto none = [](transform_pipe_params&) {};
    const auto hue = [](transform_pipe_params& p) { p.hue = 0.2f; };
    const auto gamma = [](transform_pipe_params& p) { p.gamma = 2.f; };
    const auto saturation = [](transform_pipe_params& p) { p.saturation = 1.5f; };
    const auto balance = [](transform_pipe_params& p) {
        p.wb_enable = true;
        p.wb_gains[2] = 2.f;
    };
    const auto brightness = [](transform_pipe_params& p) { p.brightness = 40; };
    const auto tone = [](transform_pipe_params& p) {
        p.tonemapping.enable = true;
        p.tonemapping.auto_factors = false;
    };
    const auto automatic_tone = [](transform_pipe_params& p) { p.tonemapping.enable = true; };
    const auto pixelfix = [](transform_pipe_params& p) { p.pixelfix = true; };
    const auto empia = [](transform_pipe_params& p) { p.empia_fix = true; };
    constexpr uint32_t portable = cpu_portable, neon = cpu_armv8_neon_a64, both = cpu_portable | cpu_armv8_neon_a64;
    const refused_case cases[] = {
        // Bayer sources at sizes the demosaic refuses.
        {"RGGB", "BGR3", {1, 1}, both, none},
        {"GRBG", "BGR4", {2, 2}, portable, none},
        {"BA81", "I420", {3, 5}, both, none},
        {"GBRG", "YV12", {7, 3}, both, none},
        {"RGGB", "Y800", {7, 3}, both, none},
        {"RGGB", "BGR3", {8, 2}, both, hue},
        {"BG12", "BGR4", {7, 5}, both, none},
        {"GBCP", "Y800", {3, 5}, both, none},
        {"RG16", "RGB6", {6, 2}, both, gamma},
        {"BG10", "RGB6", {3, 5}, portable, none},
        // The NEON backend alone, at a size every other backend converts.
        {"BGR3", "RGGB", {64, 48}, neon, none},
        {"BGR4", "Y16 ", {64, 48}, neon, none},
        {"BGR3", "YUY2", {64, 48}, neon, none},
        {"BGR3", "BGR4", {64, 48}, neon, none},
        {"Y800", "I420", {64, 48}, neon, none},
        {"Y12p", "YV12", {64, 48}, neon, none},
        {"PWL2", "BGR4", {64, 48}, neon, none},
        // YUV sizes the conversions refuse.
        {"I420", "BGR3", {3, 5}, both, none},
        {"YV12", "BGR4", {7, 3}, both, none},
        {"YUY2", "BGR4", {7, 4}, both, none},
        {"YUY2", "I420", {7, 4}, both, none},
        {"YUY2", "Y800", {7, 4}, both, none},
        {"Y411", "BGR3", {38, 6}, both, none},
        {"Y412", "Y800", {38, 6}, both, none},
        {"Y411", "Y411", {38, 6}, both, saturation},
        {"Y800", "I420", {8, 5}, both, none},
        {"Y16 ", "YV12", {8, 5}, both, none},
        // Polarized sources without whole cells, and half-size planes too small for the demosaic.
        {"P180", "ADI1", {5, 4}, both, none},
        {"P1CP", "ADI2", {6, 3}, both, none},
        {"P180", "BGR4", {4, 5}, both, none},
        {"P280", "ADC1", {38, 6}, both, none},
        {"P280", "BGR4", {38, 6}, both, none},
        {"P216", "ADC2", {38, 6}, both, none},
        {"P2CP", "ADC2", {16, 4}, both, none},
        {"P2Cp", "ADC2", {16, 6}, both, none},
        // In place, through a demosaic the size refuses or a repacking the width refuses.
        {"RGGB", nullptr, {1030, 7}, both, hue},
        {"BG12", nullptr, {1030, 7}, both, none},
        {"GBAP", nullptr, {1030, 7}, both, balance},
        {"RGGB", nullptr, {1, 1}, both, gamma},
        {"Y10p", nullptr, {6, 4}, both, brightness},
        // An adjustment no chosen backend has for the image: the NEON backend alone below its kernels' width or
        // without a kernel for the format, tone mapping of a mosaic under 2 pixels, the pixel fix at an odd width
        // or a height that is no multiple of 4. The destination is refused before it is written, the image in
        // place before it is touched.
        {"Y800", "Y800", {8, 6}, neon, brightness},
        {"Y16 ", nullptr, {15, 4}, neon, [](transform_pipe_params& p) { p.contrast = 50; }},
        {"Y800", "BGR4", {64, 48}, neon, tone},
        {"Y16 ", "Y800", {64, 48}, neon, automatic_tone},
        {"RGGB", "BGR3", {64, 48}, neon, tone},
        {"RGGB", nullptr, {64, 48}, neon, automatic_tone},
        {"YUY2", nullptr, {64, 48}, neon, tone},
        {"BG16", nullptr, {15, 4}, neon, tone},
        {"RGGB", nullptr, {1, 4}, both, tone},
        {"BG16", nullptr, {6, 1}, portable, tone},
        {"RGGB", "RGGB", {8, 6}, neon, balance},
        {"BG12", "BG16", {8, 6}, neon, balance},
        {"BA16", "RAW2", {15, 4}, neon, balance},
        {"RGGB", nullptr, {8, 6}, neon, balance},
        {"Y800", "Y800", {8, 8}, neon, empia},
        {"Y800", "Y800", {64, 48}, neon, pixelfix},
        {"Y800", "Y800", {9, 8}, both, pixelfix},
        {"Y16 ", "Y16 ", {8, 6}, portable, pixelfix},
        {"Y800", "BGR4", {7, 4}, both, pixelfix},
        {"Y16 ", nullptr, {10, 10}, both, pixelfix},
    };
    auto state = create_transform_state({1, nullptr, false});
    for (const auto& c : cases) {
        transform_pipe_params params;
        params.options = {c.features, 1};
        c.set(params);
        tonemapping_result result;
        for (const auto& layout : layouts) {
            if (c.dst == nullptr) {
                laid_image image(fcc(c.src), c.size.width, c.size.height, layout);
                image.fill_pattern(23);
                const auto before = image.buffers();
                EXPECT_FALSE(transform_pipe(*state, image.desc, params, result))
                    << c.src << " in place " << c.size.width << "x" << c.size.height << " " << layout.name;
                EXPECT_EQ(image.buffers(), before) << c.src << " in place " << layout.name;
                continue;
            }
            const fourcc_pair pair{fcc(c.src), fcc(c.dst)};
            const auto what = describe(layout.name, pair.src, c.size, pair.dst, destination_size(pair, c.size));
            bool answer = true;
            EXPECT_EQ(written_or_refused(*state, pair, c.size, layout, params, answer), "") << what;
            EXPECT_FALSE(answer) << what;
        }
    }
}

// Every adjustment a call asks for is applied or refused, each on the routes that apply it, on every backend
// choice, at sizes on both sides of the NEON kernels' smallest width: a true answer has written the whole
// destination (the image, in place), and from the size at which the adjustment changes the test image the result
// differs from the same call without it; false writes nothing. The NEON backend alone refuses below its smallest
// width for the adjustment (never having one for some), and the portable backend applies every adjustment at 64 x 48.
struct adjusting_route
{
    const char* src;
    const char* dst;   // null: the source processed in place
    int32_t neon_from; // the NEON backend's smallest width for the adjustment on this route
};

constexpr int32_t neon_never = std::numeric_limits<int32_t>::max();

struct adjustment_case
{
    const char* name;
    std::function<void(transform_pipe_params&)> set;
    image_fill fill;    // the source
    size2 changes_from; // the source changes from this size on (the pixel fix measures a whole frame's cells)
    std::vector<adjusting_route> routes;
};

const adjustment_case adjustment_cases[] = {
    {"brightness and contrast",
     [](transform_pipe_params& p) {
         p.brightness = 40;
         p.contrast = 30;
     },
     varied,
     {1, 1},
     {{"Y800", "Y800", 16},
      {"Y16 ", "Y16 ", 16},
      {"Y800", "BGR4", 16},
      {"Y12p", "Y800", 16},
      {"YUY2", "YUY2", 16},
      {"Y800", nullptr, 16},
      {"Y10p", nullptr, 16},
      {"YUY2", nullptr, 16}}},
    {"gamma",
     [](transform_pipe_params& p) { p.gamma = 1.8f; },
     varied,
     {1, 1},
     {{"Y800", "Y800", 0}, {"Y16 ", "BGR4", 0}, {"YUY2", "YUY2", 0}, {"Y800", nullptr, 0}}},
    {"saturation and hue",
     [](transform_pipe_params& p) {
         p.saturation = 1.8f;
         p.hue = 0.15f;
     },
     varied,
     {2, 1},
     {{"YUY2", "YUY2", 16}, {"Y411", "Y411", 16}, {"YUY2", nullptr, 16}, {"Y412", nullptr, 16}}},
    {"sharpness and denoise",
     [](transform_pipe_params& p) {
         p.sharpness = 6;
         p.denoise = 3;
     },
     varied,
     {15, 8},
     {{"Y800", "Y800", 16}, {"Y16 ", "Y800", 16}, {"YUY2", "YUY2", 16}, {"Y800", nullptr, 16}}},
    {"white balance",
     [](transform_pipe_params& p) {
         p.wb_enable = true;
         p.wb_gains[0] = 1.5f;
         p.wb_gains[1] = 0.75f;
         p.wb_gains[2] = 2.f;
         p.wb_gains[3] = 1.25f;
     },
     varied,
     {1, 1},
     {{"RGGB", "BGR3", 16},
      {"RGGB", "RGGB", 16},
      {"GRBG", "RAW1", 16},
      {"BG16", "BG16", 16},
      {"BA16", "RAW2", 16},
      {"BG12", "BG16", 16},
      {"BG12", "BA81", 16},
      {"RG12", "RAW2", 16},
      {"BG16", "RGB6", 16},
      {"RGGB", nullptr, 16},
      {"BG16", nullptr, 16}}},
    {"tone mapping",
     [](transform_pipe_params& p) {
         p.tonemapping.enable = true;
         p.tonemapping.auto_factors = false;
     },
     varied,
     {2, 2},
     {{"Y800", "Y800", neon_never},
      {"Y16 ", "Y16 ", neon_never},
      {"Y800", "BGR4", neon_never},
      {"Y12p", "Y800", neon_never},
      {"RGGB", "BGR3", neon_never},
      {"BG12", "BGR4", neon_never},
      {"BG16", "RGB6", 16},
      {"Y800", nullptr, neon_never},
      {"RGGB", nullptr, neon_never},
      {"BG16", nullptr, 16},
      {"YUY2", nullptr, neon_never}}},
    {"2x2 smoothing",
     [](transform_pipe_params& p) { p.smooth_2x2 = true; },
     varied,
     {2, 2},
     {{"Y800", "Y800", 0}, {"Y800", "BGR4", 0}, {"Y12p", "Y800", 0}, {"Y800", nullptr, 0}}},
    {"empia fix",
     [](transform_pipe_params& p) { p.empia_fix = true; },
     uneven_cells,
     {16, 8},
     {{"Y800", "Y800", 16}, {"Y16 ", "Y16 ", 16}, {"Y800", "BGR4", 16}, {"Y800", nullptr, 16}}},
    {"pixel fix",
     [](transform_pipe_params& p) { p.pixelfix = true; },
     dim_position,
     {512, 272},
     {{"Y800", "Y800", neon_never},
      {"Y16 ", "Y16 ", neon_never},
      {"Y800", "BGR4", neon_never},
      {"Y800", nullptr, neon_never},
      {"Y16 ", nullptr, neon_never}}},
};

const size2 adjustment_sizes[] = {{1, 1}, {2, 2}, {3, 5}, {7, 3}, {8, 4}, {15, 8}, {16, 8}, {38, 6}, {64, 48}};

// The rows a route leaves, and its answer, over the test images.
struct route_run
{
    std::string problem;
    bool answer = false;
    std::vector<uint8_t> rows;
};

route_run run_route(transform_state& state, const adjusting_route& route, size2 size, const row_layout& layout,
                    const transform_pipe_params& params, const image_fill& fill)
{
    route_run run;
    if (route.dst == nullptr)
        run.problem =
            kept_unless_processed(state, fcc(route.src), size, layout, params, &run.answer, &run.rows, fill);
    else
        run.problem = written_or_refused(state, {fcc(route.src), fcc(route.dst)}, size, layout, params, run.answer,
                                         &run.rows, fill);
    return run;
}

TEST(WrittenOrRefused, EveryRequestedAdjustmentIsAppliedOrRefused)
{
    auto state = create_transform_state({1, nullptr, false});
    for (const auto& c : adjustment_cases)
        for (const auto& route : c.routes) {
            std::vector<size2> route_sizes(std::begin(adjustment_sizes), std::end(adjustment_sizes));
            if (c.changes_from.width > 64)
                route_sizes.push_back(c.changes_from);
            for (const uint32_t features : {uint32_t{cpu_portable}, uint32_t{cpu_armv8_neon_a64},
                                            uint32_t{cpu_portable | cpu_armv8_neon_a64}})
                for (const auto size : route_sizes)
                    for (const auto& layout : {layouts[0], layouts[2]}) {
                        const auto what = std::string(c.name) + ": " + route.src + " " +
                                          (route.dst != nullptr ? std::string("to ") + route.dst : "in place") + " " +
                                          std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                                          layout.name + " features " + std::to_string(features);
                        transform_pipe_params neutral;
                        neutral.options = {features, 1};
                        neutral.copy_if_no_transform = false;
                        auto adjusting = neutral;
                        c.set(adjusting);
                        const auto adjusted = run_route(*state, route, size, layout, adjusting, c.fill);
                        EXPECT_EQ(adjusted.problem, "") << what;
                        if (features == cpu_armv8_neon_a64 && size.width < route.neon_from) {
                            EXPECT_FALSE(adjusted.answer) << what;
                        }
                        if ((features & cpu_portable) != 0 && size.width == 64) {
                            EXPECT_TRUE(adjusted.answer) << what;
                        }
                        if (!adjusted.answer || size.width < c.changes_from.width ||
                            size.height < c.changes_from.height)
                            continue;
                        const auto plain = run_route(*state, route, size, layout, neutral, c.fill);
                        if (plain.answer) {
                            EXPECT_NE(adjusted.rows, plain.rows) << what << ": true, but the adjustment not applied";
                        }
                    }
        }
}

} // namespace
