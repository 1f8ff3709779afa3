#include "adjustment_fills.h"
#include "laid_image.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A caller that converts a video keeps one transform state for all its frames. Whatever the state served before,
// each call answers as a fresh state given that call would: the same answer and the same bytes. Every adjustment
// runs through a sequence of values that returns to earlier ones, on each family of routes that applies it, on
// the portable backend, the NEON one in front of it, and a backend choice that changes from call to call; and one
// state serves every route at two sizes in turn. Automatic tone mapping keeps statistics from frame to frame on
// purpose: it runs among the manual values, and only its answer is compared.
namespace {

using namespace img_pipe;

struct size2
{
    int32_t width, height;
};

// src converted into dst, or src processed in place when dst is null.
struct route
{
    const char* src;
    const char* dst;
    bool matrix_demosaic = false; // a mosaic through the matrix demosaic even where the edge one would serve
    int32_t dst_divisor = 1;      // 2 for the half-size products of a polarized source
};

using route_list = std::vector<route>;

const route_list mono8 = {{"Y800", "Y800"}, {"Y800", "BGR4"}, {"Y800", "I420"}, {"Y800", nullptr}};
const route_list mono16_to_mono8 = {{"Y16 ", "BGR4"}, {"Y16 ", "Y800"}, {"Y12p", "Y800"}};
const route_list mono16 = {{"Y16 ", "Y16 "}, {"Y16 ", nullptr}, {"Y12p", "Y16 "}, {"Y10p", nullptr}};
const route_list bayer8_edge = {{"RGGB", "BGR4"}, {"GBRG", "BGR3"}};
const route_list bayer8_matrix = {{"RGGB", "BGR4", true}, {"BA81", "I420"}, {"GRBG", "YV12"}};
const route_list bayer8_inplace = {{"RGGB", nullptr}};
const route_list bayer16_edge = {{"BG16", "BGR4"}, {"BG12", "BGR4"}};
const route_list bayer16_matrix = {{"BG16", "BGR4", true}, {"RG16", "RGB6"}};
const route_list bayer16_inplace = {{"BG16", nullptr}};
const route_list bayer_raw = {{"RGGB", "RGGB"}, {"GRBG", "RAW1"}, {"BG16", "BG16"}, {"BA16", "RAW2"}, {"BG12", "RAW2"}};
const route_list bayer_repacked = {{"BG12", "BG16"}, {"GBAP", "GBRG"}};
const route_list pwl_bgr = {{"PWL2", "BGR4"}, {"PWL1", "BGR4", true}};
const route_list pwl_float = {{"PWL3", "RGf0"}};
const route_list yuv = {{"YUY2", "YUY2"}, {"Y411", "Y411"}, {"YUY2", nullptr}, {"Y412", nullptr}};
const route_list yuv_inplace = {{"YUY2", nullptr}};
const route_list polarized = {{"P180", "BGR4", false, 2}, {"P280", "BGR4", false, 2}};

using setting = std::function<void(transform_pipe_params&)>;

struct value
{
    std::string name;
    setting set;
    bool keeps_statistics = false; // automatic tone mapping: only its answer is compared, not its image
};

struct adjustment_case
{
    const char* name;
    std::vector<value> values; // visited a, b, a, c, b, d, c, ...
    route_list routes;
    image_fill fill = varied;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

value gamma(float g)
{
    std::ostringstream name;
    name << "gamma " << g;
    return {name.str(), [g](transform_pipe_params& p) { p.gamma = g; }};
}

value brightness_contrast(int32_t brightness, int32_t contrast)
{
    return {"brightness " + std::to_string(brightness) + " contrast " + std::to_string(contrast),
            [=](transform_pipe_params& p) {
                p.brightness = brightness;
                p.contrast = contrast;
            }};
}

value whitebalance(const char* name, bool enable, std::vector<float> gains, float gain_db = 0.f)
{
    return {name, [=](transform_pipe_params& p) {
                p.wb_enable = enable;
                std::copy(gains.begin(), gains.end(), std::begin(p.wb_gains));
                p.pwl_gain_db = gain_db;
            }};
}

value saturation_hue(float saturation, float hue)
{
    std::ostringstream name;
    name << "saturation " << saturation << " hue " << hue;
    return {name.str(), [=](transform_pipe_params& p) {
                p.saturation = saturation;
                p.hue = hue;
            }};
}

value colour_matrix(const char* name, bool use, std::vector<float> matrix)
{
    return {name, [=](transform_pipe_params& p) {
                p.use_color_matrix = use;
                std::copy(matrix.begin(), matrix.end(), std::begin(p.color_matrix));
            }};
}

value sharpness_denoise(int32_t sharpness, int32_t denoise)
{
    return {"sharpness " + std::to_string(sharpness) + " denoise " + std::to_string(denoise),
            [=](transform_pipe_params& p) {
                p.sharpness = sharpness;
                p.denoise = denoise;
            }};
}

value flag(const char* name, bool transform_pipe_params::*member, bool on)
{
    return {std::string(name) + (on ? " on" : " off"), [=](transform_pipe_params& p) { p.*member = on; }};
}

// Manual tone mapping with the given factors; `enable` off turns it off.
value tonemapping(const char* name, tonemapping_params t)
{
    return {name, [=](transform_pipe_params& p) {
                p.tonemapping = t;
                p.tonemapping.auto_factors = false;
            }};
}

value polarization_mode(int32_t mode)
{
    return {"polarization mode " + std::to_string(mode), [=](transform_pipe_params& p) { p.polarization_mode = mode; }};
}

// The factors of the first call, and each one changed alone.
constexpr tonemapping_params tone_base{.enable = true, .exposure = 1.f, .intensity = 0.5f, .anchor = 0.4f,
                                       .exponent = 0.5f, .scale = 1.f, .offset = 0.f};

tonemapping_params tone_with(float tonemapping_params::*factor, float v)
{
    auto t = tone_base;
    t.*factor = v;
    return t;
}

// Automatic tone mapping runs among the manual values, so that manual calls follow it.
std::vector<value> tonemapping_values()
{
    tonemapping_params off = tone_base;
    off.enable = false;
    tonemapping_params defaults; // exponent and scale 0: the default curve
    defaults.enable = true;
    return {tonemapping("tone mapping", tone_base),
            tonemapping("tone mapping, offset 0.3", tone_with(&tonemapping_params::offset, 0.3f)),
            tonemapping("tone mapping, scale 0.6", tone_with(&tonemapping_params::scale, 0.6f)),
            tonemapping("tone mapping, offset -0.2", tone_with(&tonemapping_params::offset, -0.2f)),
            tonemapping("tone mapping, exposure 0.5", tone_with(&tonemapping_params::exposure, 0.5f)),
            tonemapping("tone mapping, scale 1.5", tone_with(&tonemapping_params::scale, 1.5f)),
            tonemapping("tone mapping, intensity 0.8", tone_with(&tonemapping_params::intensity, 0.8f)),
            tonemapping("tone mapping, anchor 0.7", tone_with(&tonemapping_params::anchor, 0.7f)),
            tonemapping("tone mapping, exponent 0.9", tone_with(&tonemapping_params::exponent, 0.9f)),
            tonemapping("tone mapping, default factors", defaults),
            {"automatic tone mapping",
             [](transform_pipe_params& p) {
                 p.tonemapping = tone_base;
                 p.tonemapping.auto_factors = true;
             },
             true},
            tonemapping("tone mapping off", off)};
}

// Several tables of the state at once: tone mapping, gamma and white balance each changed in turn.
std::vector<value> combined_values()
{
    const auto with = [](const char* name, float g, float offset, float red_gain) {
        return value{name, [=](transform_pipe_params& p) {
                         p.tonemapping = tone_with(&tonemapping_params::offset, offset);
                         p.tonemapping.auto_factors = false;
                         p.gamma = g;
                         p.wb_enable = true;
                         p.wb_gains[0] = red_gain;
                     }};
    };
    return {with("gamma 2, offset 0, red 1.5", 2.f, 0.f, 1.5f), with("gamma 2, offset 0.2, red 1.5", 2.f, 0.2f, 1.5f),
            with("gamma -1, offset 0.2, red 1.5", -1.f, 0.2f, 1.5f),
            with("gamma -1, offset 0.2, red 2", -1.f, 0.2f, 2.f), with("gamma 0.5, offset 0, red 2", 0.5f, 0.f, 2.f)};
}

const std::vector<float> identity = {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
const std::vector<float> swapped = {0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f};
const std::vector<float> default_matrix = {
    default_color_matrix_diagonal,     default_color_matrix_off_diagonal, default_color_matrix_off_diagonal,
    default_color_matrix_off_diagonal, default_color_matrix_diagonal,     default_color_matrix_off_diagonal,
    default_color_matrix_off_diagonal, default_color_matrix_off_diagonal, default_color_matrix_diagonal};

// The families of routes, joined.
route_list routes(std::initializer_list<route_list> families)
{
    route_list all;
    for (const auto& family : families)
        all.insert(all.end(), family.begin(), family.end());
    return all;
}

const route_list mono = routes({mono8, mono16_to_mono8, mono16});
const route_list bayer =
    routes({bayer8_edge, bayer8_matrix, bayer8_inplace, bayer16_edge, bayer16_matrix, bayer16_inplace});

const std::vector<adjustment_case> adjustment_cases = {
    {"gamma",
     {gamma(2.f), gamma(-1.f), gamma(0.5f), gamma(-1.0001f), gamma(1.f)},
     routes({mono, bayer, pwl_bgr, yuv})},
    {"brightness and contrast",
     {brightness_contrast(40, 30), brightness_contrast(0, -40), brightness_contrast(100, 0),
      brightness_contrast(-20, 200), brightness_contrast(0, 0)},
     routes({mono, bayer, yuv})},
    {"white balance",
     {whitebalance("gains 1.5 0.75 2 1.25", true, {1.5f, 0.75f, 2.f, 1.25f}),
      whitebalance("gains 2 1 1 1", true, {2.f, 1.f, 1.f, 1.f}), whitebalance("off", false, {3.f, 3.f, 3.f, 3.f}),
      whitebalance("gains -1 1 5 NaN", true, {-1.f, 1.f, 5.f, nan}),
      whitebalance("gains 1 1 1 1", true, {1.f, 1.f, 1.f, 1.f})},
     routes({bayer, bayer_raw, bayer_repacked, pwl_bgr, pwl_float})},
    {"PWL gain",
     {whitebalance("gain 6 dB", false, {1.f, 1.f, 1.f, 1.f}, 6.f),
      whitebalance("gain 0 dB", false, {1.f, 1.f, 1.f, 1.f}, 0.f),
      whitebalance("gain 20 dB, gains 2 1 1 1", true, {2.f, 1.f, 1.f, 1.f}, 20.f),
      whitebalance("gain 6 dB, gains 2 1 1 1", true, {2.f, 1.f, 1.f, 1.f}, 6.f),
      whitebalance("gain 150 dB", false, {1.f, 1.f, 1.f, 1.f}, 150.f)},
     pwl_bgr},
    {"saturation and hue",
     {saturation_hue(1.5f, 0.f), saturation_hue(1.f, 0.2f), saturation_hue(0.5f, -0.3f), saturation_hue(1.f, 0.f)},
     routes({bayer, yuv})},
    {"colour matrix",
     {colour_matrix("default matrix", true, default_matrix), colour_matrix("identity", true, identity),
      colour_matrix("off", false, swapped), colour_matrix("red and blue swapped", true, swapped)},
     routes({bayer8_edge, bayer8_matrix, bayer16_edge, bayer16_matrix, bayer16_inplace, pwl_bgr})},
    {"sharpness and denoise",
     {sharpness_denoise(3, 0), sharpness_denoise(0, 4), sharpness_denoise(6, 2), sharpness_denoise(0, 0)},
     routes({mono, bayer8_edge, bayer8_matrix, bayer16_edge, bayer16_matrix, bayer16_inplace, yuv})},
    {"2x2 smoothing",
     {flag("smoothing", &transform_pipe_params::smooth_2x2, true),
      flag("smoothing", &transform_pipe_params::smooth_2x2, false)},
     routes({mono8, mono16_to_mono8})},
    {"empia fix",
     {flag("empia fix", &transform_pipe_params::empia_fix, true),
      flag("empia fix", &transform_pipe_params::empia_fix, false)},
     routes({mono, bayer8_edge}),
     uneven_cells},
    {"pixel fix",
     {flag("pixel fix", &transform_pipe_params::pixelfix, true),
      flag("pixel fix", &transform_pipe_params::pixelfix, false)},
     mono,
     dim_position},
    {"manual tone mapping", tonemapping_values(), routes({mono, bayer, pwl_bgr, yuv_inplace})},
    {"tone mapping with gamma and white balance",
     combined_values(),
     routes({mono8, mono16, bayer8_edge, bayer16_matrix, bayer16_inplace, pwl_bgr})},
    {"green filter",
     {flag("green filter", &transform_pipe_params::bayer_inplace_filter, true),
      flag("green filter", &transform_pipe_params::bayer_inplace_filter, false)},
     routes({bayer8_edge, bayer8_matrix, bayer8_inplace, bayer16_edge, bayer16_matrix, bayer16_inplace, bayer_raw,
             bayer_repacked})},
    {"demosaic",
     {flag("matrix demosaic", &transform_pipe_params::force_matrix_demosaic, true),
      flag("matrix demosaic", &transform_pipe_params::force_matrix_demosaic, false)},
     routes({bayer8_edge, bayer16_edge})},
    {"polarization mode",
     {polarization_mode(0), polarization_mode(2), polarization_mode(1), polarization_mode(3), polarization_mode(4),
      polarization_mode(5)},
     polarized},
};

// a, b, a, c, b, d, c, ...: every value after the one before it and the one after it, the first one last.
std::vector<size_t> visiting_order(size_t count)
{
    std::vector<size_t> order{0};
    for (size_t i = 1; i < count; ++i) {
        order.push_back(i);
        order.push_back(i - 1);
    }
    if (order.back() != 0)
        order.push_back(0);
    return order;
}

enum class backend_choice { portable, neon_first, each_in_turn };
constexpr const char* backend_choice_names[] = {"portable", "neon_first", "each_in_turn"};
constexpr backend_choice backend_choices[] = {backend_choice::portable, backend_choice::neon_first,
                                              backend_choice::each_in_turn};

uint32_t features_of(backend_choice choice, size_t call)
{
    constexpr uint32_t portable = cpu_portable;
    constexpr uint32_t both = cpu_portable | cpu_armv8_neon_a64;
    constexpr uint32_t turns[] = {both, portable, cpu_armv8_neon_a64};
    switch (choice) {
    case backend_choice::portable: return portable;
    case backend_choice::neon_first: return both;
    case backend_choice::each_in_turn: return turns[call % std::size(turns)];
    }
    return portable;
}

transform_state_ptr new_state()
{
    return create_transform_state({1, nullptr, false});
}

const row_layout tight{"tight", 0, false};
constexpr size2 frame{64, 48};
constexpr uint8_t unwritten = 0x5A;

struct outcome
{
    bool answer = false;
    std::vector<uint8_t> rows; // the destination's, or the image's in place
};

// One call on a source filled afresh, so that no call converts pixels an earlier one adjusted in place.
outcome run_call(transform_state& state, const route& r, size2 size, const image_fill& fill,
                 const transform_pipe_params& params)
{
    laid_image src(fcc(r.src), size.width, size.height, tight);
    fill(src);
    tonemapping_result result;
    if (r.dst == nullptr) {
        const bool answer = transform_pipe(state, src.desc, params, result);
        return {answer, src.rows()};
    }
    laid_image dst(fcc(r.dst), size.width / r.dst_divisor, size.height / r.dst_divisor, tight);
    dst.fill(unwritten);
    const bool answer = transform_pipe(state, dst.desc, src.desc, params, result);
    return {answer, dst.rows()};
}

// Empty when both hold the same bytes; otherwise how many differ and the first.
std::string difference(const std::vector<uint8_t>& reused, const std::vector<uint8_t>& fresh)
{
    if (reused == fresh)
        return {};
    if (reused.size() != fresh.size())
        return "sizes " + std::to_string(reused.size()) + " and " + std::to_string(fresh.size());
    size_t count = 0, first = 0;
    for (size_t i = reused.size(); i-- > 0;)
        if (reused[i] != fresh[i]) {
            ++count;
            first = i;
        }
    return std::to_string(count) + " of " + std::to_string(reused.size()) + " bytes differ, the first at " +
           std::to_string(first) + ": " + std::to_string(reused[first]) + " where a fresh state gives " +
           std::to_string(fresh[first]);
}

std::string route_name(const route& r)
{
    return std::string(r.src) + (r.dst != nullptr ? std::string(" to ") + r.dst : std::string(" in place")) +
           (r.matrix_demosaic ? " by matrix" : "");
}

transform_pipe_params params_for(const route& r, uint32_t features, const value& v)
{
    transform_pipe_params params;
    params.options = {features, 1};
    params.copy_if_no_transform = false;
    params.force_matrix_demosaic = r.matrix_demosaic;
    v.set(params);
    return params;
}

// The call on the kept state and on a fresh one: the same answer, true wherever the portable backend serves, and,
// unless the value keeps statistics, the same bytes. Returns the kept state's outcome.
outcome expect_as_fresh(transform_state& kept, const route& r, size2 size, const image_fill& fill, const value& v,
                        const transform_pipe_params& params, const std::string& what)
{
    const auto reused = run_call(kept, r, size, fill, params);
    const auto fresh = run_call(*new_state(), r, size, fill, params);
    EXPECT_EQ(reused.answer, fresh.answer) << what;
    if ((params.options.cpu_features & cpu_portable) != 0) {
        EXPECT_TRUE(reused.answer) << what;
    }
    if (!v.keeps_statistics) {
        EXPECT_EQ(difference(reused.rows, fresh.rows), "") << what;
    }
    return reused;
}

struct reuse_case
{
    size_t adjustment;
    backend_choice backends;
};

void PrintTo(const reuse_case& c, std::ostream* out)
{
    *out << adjustment_cases[c.adjustment].name << ", backends " << static_cast<int>(c.backends);
}

class ReusedState : public ::testing::TestWithParam<reuse_case>
{
};

TEST_P(ReusedState, AnswersEachCallAsAFreshStateWould)
{
    const auto& c = adjustment_cases[GetParam().adjustment];
    const auto backends = GetParam().backends;
    const auto order = visiting_order(c.values.size());
    for (const auto& r : c.routes) {
        auto kept = new_state();
        std::vector<uint8_t> first_image; // the first one answered true
        bool images_differ = false;
        for (size_t call = 0; call < order.size(); ++call) {
            const auto& v = c.values[order[call]];
            const auto params = params_for(r, features_of(backends, call), v);
            const auto what = std::string(c.name) + ", " + route_name(r) + ", call " + std::to_string(call) + " (" +
                              v.name + (call > 0 ? ", after " + c.values[order[call - 1]].name : "") +
                              "), features " + std::to_string(params.options.cpu_features);
            const auto reused = expect_as_fresh(*kept, r, frame, c.fill, v, params, what);
            if (!reused.answer || v.keeps_statistics)
                continue;
            if (first_image.empty())
                first_image = reused.rows;
            else if (reused.rows != first_image)
                images_differ = true;
        }
        // Values that all give one image could not show an image kept from an earlier call.
        if (backends == backend_choice::portable) {
            EXPECT_TRUE(images_differ) << c.name << ", " << route_name(r) << ": every value gives one image";
        }
    }
}

std::vector<reuse_case> reuse_cases()
{
    std::vector<reuse_case> cases;
    for (size_t i = 0; i < adjustment_cases.size(); ++i)
        for (const auto backends : backend_choices)
            cases.push_back({i, backends});
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<reuse_case>& info)
{
    std::string name = adjustment_cases[info.param.adjustment].name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + "_" + backend_choice_names[static_cast<int>(info.param.backends)];
}

INSTANTIATE_TEST_SUITE_P(Adjustments, ReusedState, ::testing::ValuesIn(reuse_cases()), case_name);

// One state serves every route in turn, at two sizes, so that each call finds the selection, the scratch and the
// tables of another pair of types, and later those of its own again.
TEST(ReusedState, AnswersAsAFreshStateAcrossRoutesAndSizes)
{
    const route_list every_route = routes({mono, bayer, bayer_raw, bayer_repacked, pwl_bgr, pwl_float, yuv, polarized});
    const std::vector<value> values = {combined_values()[2], sharpness_denoise(3, 2), saturation_hue(1.5f, 0.2f)};
    const size2 sizes[] = {{32, 16}, frame};
    for (const auto backends : backend_choices) {
        auto kept = new_state();
        size_t call = 0;
        for (const auto& v : values)
            for (const auto& r : every_route)
                for (const auto size : sizes) {
                    const auto params = params_for(r, features_of(backends, call++), v);
                    const auto what = v.name + ", " + route_name(r) + " " + std::to_string(size.width) + "x" +
                                      std::to_string(size.height) + ", features " +
                                      std::to_string(params.options.cpu_features);
                    expect_as_fresh(*kept, r, size, varied, v, params, what);
                }
    }
}

} // namespace
