/*
 * Runs each image adjustment on two states with the same input pixels and bounds the largest
 * difference between the two results. A table holds one entry per function, with the call wrapped
 * in a lambda, and a single parameterised test walks it over several widths and feature sets.
 * Adjustments that work in place get the source pixels copied into both destinations beforehand,
 * while the others read a separate source. The random generator has a fixed seed, so a failure can
 * be repeated.
 */
#include "test_images.h"

#include <img_pipe/backend_dispatch.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/transform_pipe.h>
#include <pixel_convert/tonemap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The image functions reach the NEON adjustment kernels when the NEON backend is collected ({8, 0} or {15, 0})
// and the image is wide enough, and with both backends ({15, 0}) the portable ones below that width: compared
// with the portable backend alone ({1, 0}), each result is the same below the NEON width and within the kernel's
// tolerance from it.
namespace {

using namespace img_pipe;

auto state_with(uint32_t features)
{
    // The feature set and the backend list are filled from the same value and have to stay in
    // step. This goes past the transform options, so the caller's set is used as given.
    auto state = create_transform_state({1, nullptr, false});
    state->cpu_features = features;
    state->backends = std::make_unique<backend_list>(collect_backend_tables(features));
    return state;
}

struct random_image
{
    std::vector<uint8_t> bytes;
    // Built over the storage of bytes, so bytes must not be resized afterwards. A copy of this
    // struct would still describe the pixels of the one it was copied from.
    img::img_descriptor desc;

    random_image(const char* fourcc, int32_t width, int32_t height, std::mt19937& random, bool floats = false)
    {
        const img::img_type type{fcc(fourcc), width, height};
        bytes.resize(static_cast<size_t>(type.size));
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        // Float images are filled four bytes at a time with values from 0 to 1, because random
        // bytes could form NaNs or huge numbers. This needs an image size that is a multiple of 4.
        for (size_t i = 0; i < bytes.size(); i += floats ? 4 : 1) {
            if (floats) {
                const float v = unit(random);
                std::memcpy(&bytes[i], &v, 4);
            } else {
                bytes[i] = static_cast<uint8_t>(byte(random));
            }
        }
        desc = img::allocate_image(type, bytes.data());
    }
};

using run_fn = std::function<void(transform_state&, const img::img_descriptor& dst, const img::img_descriptor& src)>;

struct dispatch_case
{
    const char* name;
    const char* fourcc; // the image adjusted in place, or the destination
    const char* source; // a source of another format, else null (in place, or the same format)
    // When set, the test fills the destination with the source's pixels first, and the lambda
    // ignores its source argument.
    bool in_place;
    int32_t neon_width; // the NEON kernel's smallest width
    int tolerance;      // largest difference of one sample from the portable result at that width
    run_fn run;
};

// With wide set, two bytes form one sample, low byte first. The samples 255 and 256 then differ by
// 1, while their single bytes would differ by 255. Both vectors must have the same length. Adding
// to i instead of subtracting from the size keeps the loop condition right for an empty vector.
int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool wide)
{
    int largest = 0;
    for (size_t i = 0; i + (wide ? 1 : 0) < a.size(); i += wide ? 2 : 1) {
        const int va = wide ? a[i] | a[i + 1] << 8 : a[i];
        const int vb = wide ? b[i] | b[i + 1] << 8 : b[i];
        largest = std::max(largest, std::abs(va - vb));
    }
    return largest;
}

const pixel_convert::tonemapping_factors flat_curve{0.f, 0.5f, 0.4f, 0.f, 1.1f, -0.02f}; // sigma 1 everywhere

// A tolerance of 0 demands equal bytes even where the NEON kernel runs.
const dispatch_case dispatch_cases[] = {
    {"whitebalance", "RGGB", nullptr, true, 16, 0,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_whitebalance(s, d, {true, {1.7f, 0.8f, 2.5f, 1.1f}});
     }},
    {"whitebalance16", "BA16", nullptr, true, 16, 0,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_whitebalance(s, d, {true, {1.7f, 0.8f, 2.5f, 1.1f}});
     }},
    {"brightness_contrast", "YU8p", nullptr, true, 16, 0,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_brightness_contrast_params(s, d, 0.1f, 0.6f);
     }},
    {"brightness_contrast16", "Y16 ", nullptr, true, 16, 0,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_brightness_contrast_params(s, d, -0.1f, -0.4f);
     }},
    {"saturation_hue", "YU8p", nullptr, true, 16, 2,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_saturation_hue_params(s, d, 1.4f, 0.3f);
     }},
    {"sharpness_denoise", "Y800", "Y800", false, 16, 2,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor& src) {
         // Denoise alone here, and sharpness alone in the 16-bit case below, so each effect is
         // measured without the other.
         functions::transform_sharpness_denoise(s, d, src, 0, 12);
     }},
    {"sharpness_denoise16", "YUGp", "YUGp", false, 16, 1,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor& src) {
         functions::transform_sharpness_denoise(s, d, src, 4, 0);
     }},
    {"tonemap16", "RG16", nullptr, true, 16, 1,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         // The caller supplies the working memory. The widest image this entry meets is 2 * 16 + 3
         // = 35 pixels, so larger test widths may need a larger buffer.
         std::vector<uint8_t> scratch(4096);
         functions::apply_tonemapping(s, d, flat_curve, scratch.data(), scratch.size());
     }},
    {"smooth_2x2", "Y800", nullptr, true, 32, 1,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor&) {
         functions::apply_2x2_smooth_y8(s, d);
     }},
    {"float_to_byte", "Y800", "MONf", false, 16, 1,
     [](transform_state& s, const img::img_descriptor& d, const img::img_descriptor& src) {
         functions::transform_pwl_fccfloat_to_fcc8(s, d, src, 2.f);
     }},
};

class NeonAdjustmentDispatch : public testing::TestWithParam<dispatch_case>
{};

TEST_P(NeonAdjustmentDispatch, NeonFromItsWidthPortableBelow)
{
    const auto c = GetParam();
    // "YUGp" is named on its own because its samples are compared as 16-bit values too, which the
    // test on bits per pixel alone is not relied on to find.
    const bool wide = img::bits_per_pixel(fcc(c.fourcc)) == 16 || std::string(c.fourcc) == "YUGp";
    std::mt19937 random(31);
    // A minimum of 16 gives the widths 15, 16, 17 and 35: just below, exactly at, one pixel over,
    // and two runs of 16 with 3 left.
    for (const int32_t width : {c.neon_width - 1, c.neon_width, c.neon_width + 1, 2 * c.neon_width + 3}) {
        for (const uint32_t neon_features : {8u, 15u}) {
            if (width < c.neon_width && neon_features == 8)
                continue; // the NEON backend alone declines narrow images
            const char* source_format = c.source != nullptr ? c.source : c.fourcc;
            random_image src(source_format, width, 6, random, std::string(source_format) == "MONf");
            // The two destinations are filled with different random bytes. Where the function is
            // not in place, a sample that one backend fails to write therefore shows up as a
            // difference.
            random_image with_neon(c.fourcc, width, 6, random), portable(c.fourcc, width, 6, random);
            if (c.in_place) {
                std::copy(src.bytes.begin(), src.bytes.end(), with_neon.bytes.begin());
                std::copy(src.bytes.begin(), src.bytes.end(), portable.bytes.begin());
            }
            auto neon_state = state_with(neon_features);
            auto portable_state = state_with(1);
            c.run(*neon_state, with_neon.desc, src.desc);
            c.run(*portable_state, portable.desc, src.desc);
            // Below the minimum both states end up in the portable kernel, so not even a
            // difference of 1 is accepted.
            const int tolerance = width < c.neon_width ? 0 : c.tolerance;
            EXPECT_LE(largest_difference(with_neon.bytes, portable.bytes, wide), tolerance)
                << c.name << " width " << width << " features " << neon_features;
            // In place, two calls that did nothing would agree perfectly, hence this check. The
            // other cases don't need it, as their destinations start out different.
            if (c.in_place) {
                EXPECT_NE(portable.bytes, src.bytes) << c.name; // the function did run
            }
        }
    }
}

// The entry's name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Functions, NeonAdjustmentDispatch, testing::ValuesIn(dispatch_cases),
                         [](const testing::TestParamInfo<dispatch_case>& info) { return std::string(info.param.name); });

} // namespace
