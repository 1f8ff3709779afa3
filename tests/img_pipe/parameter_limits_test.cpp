#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/transform_pipe.h>

#include <pixel_convert/tonemap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Float parameters beyond their range, NaN included, on every route that turns them into coefficients: each gives
// the image of the finite value it is held at (a NaN that of the neutral value), never the black image that NaN
// coefficients leave.
namespace {

using namespace img_pipe;
using bytes = std::vector<uint8_t>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float largest = std::numeric_limits<float>::max();
constexpr float limit = 1e12f;          // saturation, colour matrix entries and tone-mapping intensity
constexpr float lowest_exposure = -88.f; // e^88 is still a float

// The portable backend alone, and the NEON one before it.
constexpr uint32_t feature_sets[] = {cpu_portable, cpu_portable | cpu_armv8_neon_a64};

// Two image types and the setting that sends the call down one route.
struct route
{
    const char* name;
    const char* dst;
    const char* src;
    void (*select)(transform_pipe_params&);
};

// A parameter (or several) set to `given`, and the finite value whose image that must give.
struct limit_case
{
    std::string what;
    std::function<void(transform_pipe_params&, float)> set;
    float given;
    float acts_as;
    bool black; // the image of `acts_as` is black by design
};

// The destination after one call on a fresh state and a fresh source (steps may change the source in place).
bytes piped(const route& r, const transform_pipe_params& params)
{
    auto state = create_transform_state({1, nullptr, false});
    owned_image src(r.src, 64, 8, 5);
    owned_image dst(r.dst, 64, 8, 99);
    tonemapping_result result;
    EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result)) << r.name;
    return dst.bytes;
}

// What NaN coefficients leave in every plane.
bool all_zero(const bytes& image)
{
    return std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0; });
}

void run_cases(const std::vector<route>& routes, const std::vector<limit_case>& cases)
{
    for (const uint32_t features : feature_sets)
        for (const route& r : routes)
            for (const limit_case& c : cases) {
                SCOPED_TRACE(c.what + " " + std::to_string(c.given) + " on the " + r.name +
                             " route, features " + std::to_string(features));
                transform_pipe_params given, held;
                given.options.cpu_features = held.options.cpu_features = features;
                given.copy_if_no_transform = held.copy_if_no_transform = false;
                r.select(given);
                r.select(held);
                c.set(given, c.given);
                c.set(held, c.acts_as);
                const bytes image = piped(r, given);
                EXPECT_EQ(image, piped(r, held));
                if (!c.black) {
                    EXPECT_FALSE(all_zero(image));
                }
            }
}

void no_selection(transform_pipe_params&) {}

void force_matrix(transform_pipe_params& p)
{
    p.force_matrix_demosaic = true;
}

// The matrix demosaic to 8-bit and 16-bit colour and to I420, the edge demosaic (only the colour matrix leaves
// 8-bit Bayer on it), and planar YUV for hue.
const route matrix_to_bgr{"matrix to BGR4", "BGR4", "RGGB", force_matrix};
const route matrix_to_rgb64{"16-bit matrix to RGB6", "RGB6", "BG16", no_selection};
const route matrix_to_i420{"matrix to I420", "I420", "RGGB", no_selection};
const route edge{"edge to BGR3", "BGR3", "RGGB", no_selection};
const route planar_yuv{"planar YUV", "YUY2", "YUY2", no_selection};

// A hue whose angle overflows the float range is held at the half turn of its sign, as an infinite one is and as
// planar YUV holds every hue beyond it.
TEST(ParameterLimits, AHueWhoseAngleOverflowsIsHeldAtTheHalfTurnOnEveryRoute)
{
    const auto hue = [](transform_pipe_params& p, float v) { p.hue = v; };
    run_cases({matrix_to_bgr, matrix_to_rgb64, matrix_to_i420, planar_yuv},
              {{"hue", hue, largest, 1.f, false},
               {"hue", hue, -largest, -1.f, false},
               {"hue", hue, inf, 1.f, false},
               {"hue", hue, -inf, -1.f, false}});
}

// Every entry of the colour matrix: a NaN counts as 0, a magnitude beyond 10^12 as that limit, on the matrix and
// the edge demosaic (whose fixed-point coefficients hold any such entry at the end of their own range).
TEST(ParameterLimits, AColourMatrixEntryIsHeldAtItsLimitAndANaNCountsAsZero)
{
    std::vector<limit_case> cases;
    for (int i = 0; i < 9; ++i) {
        const auto entry = [i](transform_pipe_params& p, float v) {
            p.use_color_matrix = true;
            p.color_matrix[i] = v;
        };
        for (const auto& [given, acts_as] :
             {std::pair{nan, 0.f}, {inf, limit}, {-inf, -limit}, {largest, limit}, {-largest, -limit}})
            cases.push_back({"colour matrix entry " + std::to_string(i), entry, given, acts_as, false});
    }
    run_cases({matrix_to_bgr, matrix_to_rgb64, matrix_to_i420, edge}, cases);
}

// Manual tone mapping with an offset, so that an image mapped to nothing but the offset is not black.
void manual_tonemapping(transform_pipe_params& p)
{
    p.tonemapping.enable = true;
    p.tonemapping.auto_factors = false;
    p.tonemapping.offset = 0.25f;
}

void automatic_tonemapping(transform_pipe_params& p)
{
    p.tonemapping.enable = true;
}

const route tonemapped_mono8{"tone-mapped Y800", "Y800", "Y800", manual_tonemapping};
const route tonemapped_mono16{"tone-mapped Y16", "Y16 ", "Y16 ", manual_tonemapping};
const route tonemapped_bayer8{"tone-mapped RGGB to BGR3", "BGR3", "RGGB", manual_tonemapping};
const route tonemapped_bayer16{"tone-mapped BG16 to RGB6", "RGB6", "BG16", manual_tonemapping};

void exposure(transform_pipe_params& p, float v)
{
    p.tonemapping.exposure = v;
}

void intensity(transform_pipe_params& p, float v)
{
    p.tonemapping.intensity = v;
}

void offset(transform_pipe_params& p, float v)
{
    p.tonemapping.offset = v;
}

void exposure_intensity_and_offset(transform_pipe_params& p, float v)
{
    exposure(p, v);
    intensity(p, v);
    offset(p, v);
}

// A NaN exposure, intensity or offset counts as its default; an exposure below -88 (e^-exposure leaves the float
// range below about -88.7) is held there, an intensity beyond 10^12 at that limit. An exposure of +infinity needs no hold: from
// about 104 on e^-exposure is 0 already. Mono and Bayer, 8 and 16 bits, on both backends.
TEST(ParameterLimits, ManualToneMappingHoldsExposureAndIntensityAndANaNIsTheDefault)
{
    const transform_pipe_params defaults;
    run_cases({tonemapped_mono8, tonemapped_mono16, tonemapped_bayer8, tonemapped_bayer16},
              {{"exposure", exposure, nan, defaults.tonemapping.exposure, false},
               {"intensity", intensity, nan, defaults.tonemapping.intensity, false},
               {"offset", offset, nan, defaults.tonemapping.offset, false},
               {"exposure", exposure, -inf, lowest_exposure, false},
               {"exposure", exposure, -largest, lowest_exposure, false},
               {"exposure", exposure, inf, largest, false},
               {"intensity", intensity, inf, limit, false},
               {"intensity", intensity, -inf, -limit, false},
               {"intensity", intensity, largest, limit, false},
               {"intensity", intensity, -largest, -limit, false},
               {"offset", offset, inf, largest, false},
               {"offset", offset, -inf, -largest, true},
               {"exposure, intensity and offset", exposure_intensity_and_offset, inf, largest, false},
               {"exposure, intensity and offset", exposure_intensity_and_offset, -inf, -largest, true}});
}

// The automatic factors clamp exposure and intensity; a NaN counts as the default there too.
TEST(ParameterLimits, AutomaticToneMappingTakesANaNAsTheDefault)
{
    const transform_pipe_params defaults;
    const route automatic_mono8{"automatically tone-mapped Y800", "Y800", "Y800", automatic_tonemapping};
    const route automatic_bayer16{"automatically tone-mapped BG16 to RGB6", "RGB6", "BG16", automatic_tonemapping};
    run_cases({automatic_mono8, automatic_bayer16},
              {{"exposure", exposure, nan, defaults.tonemapping.exposure, false},
               {"intensity", intensity, nan, defaults.tonemapping.intensity, false}});
}

// The limits themselves, and so every finite value short of them, reach the tone curve as given: the pipe gives
// what the tone-mapping function makes of the same factors.
TEST(ParameterLimits, ToneMappingAtTheLimitsUsesThemAsGiven)
{
    for (const route& r : {tonemapped_mono8, tonemapped_mono16})
        for (const auto& [e, i] : {std::pair{lowest_exposure, 0.f}, {1.f, limit}, {1.f, -limit}, {100.f, 0.5f}}) {
            SCOPED_TRACE(std::string(r.name) + ", exposure " + std::to_string(e) + ", intensity " + std::to_string(i));
            transform_pipe_params params;
            manual_tonemapping(params);
            params.tonemapping.exposure = e;
            params.tonemapping.intensity = i;

            auto state = create_transform_state({1, nullptr, false});
            apply_transform_options(*state, {});
            owned_image expected(r.src, 64, 8, 5);
            functions::apply_tonemapping(*state, expected.desc, {e, i, 0.4f, 0.5f, 1.f, 0.25f}, nullptr, 0);
            EXPECT_EQ(piped(r, params), expected.bytes);
        }
}

} // namespace
