/*
 * Checks the NEON adjustment kernels and the resolvers that hand them out. Most kernels are held
 * against the portable ones, exactly or within a stated tolerance, and several also against a
 * scalar model of their own arithmetic written here, which they must match byte for byte. Inputs
 * come from seeded generators, so failures repeat. The images surround their lines with guard
 * bytes, or, in the last kernel test, end exactly with the last line so that a sanitizer sees
 * stray accesses.
 */
#include "conversion_test_support.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/neon/neon_adjustments.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/portable/colour_adjustment.h>
#include <pixel_convert/sharpness_denoise.h>
#include <pixel_convert/tonemap.h>

#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;
using namespace pixel_convert::neon;

// An image whose planes each sit in a block of their own; every row is followed by guard bytes and each block by
// one more guarded row, so a kernel that writes outside its lines is caught.
class guarded_image
{
public:
    // Each plane gets the full width and height, so the class suits planar formats without chroma
    // subsampling. Padding is the same for each plane, and a padding of 0 also drops the guard
    // row.
    guarded_image(const char* name, int32_t width, int32_t height, int32_t padding = 8)
    {
        sample_bytes_ = 0;
        const img::pixel_format_info info = img::img_descriptor_for_fourcc(fourcc(name));
        const bool planar = info.plane_count > 1;
        desc.fourcc = fourcc(name);
        desc.width = width;
        desc.height = height;
        // A single-plane image carries a plane count of 0, although its data still sits in
        // planes[0].
        desc.plane_count = planar ? info.plane_count : 0;
        for (int p = 0; p < (planar ? info.plane_count : 1); ++p) {
            const int32_t bits = img::bits_per_pixel(planar ? info.planes[p].fourcc : desc.fourcc);
            const int32_t line = width * bits / 8;
            // The first plane sets the sample size for the whole image, and later planes leave it
            // alone. It selects the 8-bit, 16-bit or float path in the sample helpers below.
            if (sample_bytes_ == 0)
                sample_bytes_ = bits / 8;
            lines_.push_back(line);
            pitches_.push_back(line + padding);
            // A tight image (no padding) has no guard row, so the address sanitizer sees reads past its end.
            blocks_.emplace_back(static_cast<size_t>(line + padding) * (height + (padding > 0 ? 1 : 0)), guard_byte);
            // The pointer stays valid when blocks_ grows, because moving a vector hands its heap
            // buffer over unchanged.
            desc.planes[p] = {blocks_.back().data(), line + padding, 0};
            for (int32_t y = 0; y < height; ++y)
                std::fill_n(blocks_.back().data() + static_cast<size_t>(y) * pitches_.back(), line, uint8_t{0});
        }
        // The size covers plane 0 alone, padding included and guard row excluded.
        desc.data_size = pitches_[0] * height;
    }
    // A copied descriptor would still point into the other image, so a kernel run on the copy
    // would change the original. The tests copy one source many times and depend on each copy
    // owning its pixels.
    guarded_image(const guarded_image& other)
        : desc(other.desc), sample_bytes_(other.sample_bytes_), lines_(other.lines_), pitches_(other.pitches_),
          blocks_(other.blocks_)
    {
        for (size_t p = 0; p < blocks_.size(); ++p)
            desc.planes[p].data = blocks_[p].data();
    }
    // A default assignment would leave the descriptor pointing into the source's blocks, the very
    // thing the copy constructor repairs.
    guarded_image& operator=(const guarded_image&) = delete;

    int planes() const { return static_cast<int>(blocks_.size()); }
    uint8_t* row(int plane, int32_t y) { return blocks_[plane].data() + static_cast<size_t>(y) * pitches_[plane]; }

    template <typename T>
    T get(int plane, int32_t x, int32_t y)
    {
        // x counts samples of T, so a 16-bit sample 3 starts at byte 6. The copy avoids reading a
        // byte buffer through a pointer of another type, which the aliasing rule forbids.
        T v;
        std::memcpy(&v, row(plane, y) + sizeof(T) * x, sizeof(T));
        return v;
    }
    template <typename T>
    void set(int plane, int32_t x, int32_t y, T v)
    {
        std::memcpy(row(plane, y) + sizeof(T) * x, &v, sizeof(T));
    }

    // Every sample of every plane, drawn from [0, top].
    template <typename T>
    void fill_random(std::mt19937& random, T top)
    {
        // The column limit comes from the line's bytes and not from the image width. Filling a
        // 16-bit plane as uint8_t therefore covers both bytes of each sample instead of half the
        // line.
        for (int p = 0; p < planes(); ++p)
            for (int32_t y = 0; y < desc.height; ++y)
                for (int32_t x = 0; x < lines_[p] / static_cast<int32_t>(sizeof(T)); ++x) {
                    if constexpr (std::is_floating_point_v<T>)
                        set<T>(p, x, y, std::uniform_real_distribution<T>(0, top)(random));
                    else
                        set<T>(p, x, y, static_cast<T>(std::uniform_int_distribution<int>(0, top)(random)));
                }
    }
    template <typename T>
    void fill(int plane, T value)
    {
        for (int32_t y = 0; y < desc.height; ++y)
            for (int32_t x = 0; x < lines_[plane] / static_cast<int32_t>(sizeof(T)); ++x)
                set<T>(plane, x, y, value);
    }

    // Every sample random over its whole range: 8-bit, 16-bit, or floats in [0, 1].
    void fill_random_samples(std::mt19937& random)
    {
        // A sample size other than 1 or 2 bytes is filled as float, so this fits the
        // single-precision formats but no wider ones.
        if (sample_bytes_ == 1)
            fill_random<uint8_t>(random, 255);
        else if (sample_bytes_ == 2)
            fill_random<uint16_t>(random, 65535);
        else
            fill_random<float>(random, 1.f);
    }
    void fill_samples(int plane, int value)
    {
        if (sample_bytes_ == 1)
            fill<uint8_t>(plane, static_cast<uint8_t>(value));
        else
            fill<uint16_t>(plane, static_cast<uint16_t>(value));
    }
    // An 8-bit or 16-bit sample.
    int sample(int plane, int32_t x, int32_t y)
    {
        return sample_bytes_ == 1 ? get<uint8_t>(plane, x, y) : get<uint16_t>(plane, x, y);
    }
    bool wide() const { return sample_bytes_ == 2; }

    // The line bytes of one plane, row after row.
    std::vector<uint8_t> plane_bytes(int plane) const
    {
        // Leaves the padding out, so images with different pitches can be compared and guard bytes
        // play no part in the comparison.
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < desc.height; ++y) {
            const uint8_t* r = blocks_[plane].data() + static_cast<size_t>(y) * pitches_[plane];
            out.insert(out.end(), r, r + lines_[plane]);
        }
        return out;
    }

    bool guards_intact() const
    {
        for (size_t p = 0; p < blocks_.size(); ++p)
            for (size_t i = 0; i < blocks_[p].size(); ++i) {
                // The row test catches the extra guard row, whose index equals the height, and the
                // column test catches the padding behind each line.
                const bool in_line = static_cast<int32_t>(i / pitches_[p]) < desc.height &&
                                     static_cast<int32_t>(i % pitches_[p]) < lines_[p];
                if (!in_line && blocks_[p][i] != guard_byte)
                    return false;
            }
        return true;
    }

    img::img_descriptor desc;

private:
    int32_t sample_bytes_;
    std::vector<int32_t> lines_;
    std::vector<int32_t> pitches_;
    std::vector<std::vector<uint8_t>> blocks_;
};

// The largest difference of two planes of equal layout, in samples of T.
template <typename T>
double largest_difference(guarded_image& a, guarded_image& b, int plane)
{
    // The bounds come from the first image, so the second must be at least as large. Values are
    // compared as double, which holds 8-bit, 16-bit and float samples exactly.
    double largest = 0;
    for (int32_t y = 0; y < a.desc.height; ++y)
        for (int32_t x = 0; x < a.desc.width; ++x)
            largest = std::max(largest, std::abs(double(a.get<T>(plane, x, y)) - double(b.get<T>(plane, x, y))));
    return largest;
}

// ---------------------------------------------------------------------------------------------------------------
// Slots and resolvers

TEST(NeonAdjustmentSlots, TheTableHandsOutTheNeonResolvers)
{
    // Comparing function addresses proves which resolver sits in which slot; none of them is
    // called here.
    const auto backend = get_neon_backend_table();
    EXPECT_EQ(backend.find_sharpness_denoise, neon_find_sharpness_denoise);
    EXPECT_EQ(backend.find_tonemapping, neon_find_tonemapping);
    EXPECT_EQ(backend.find_whitebalance, neon_find_whitebalance);
    EXPECT_EQ(backend.find_brightness_contrast, neon_find_brightness_contrast);
    EXPECT_EQ(backend.find_saturation_hue, neon_find_saturation_hue);
    EXPECT_EQ(backend.apply_2x2_smooth_y8, neon_smooth_2x2_y8);
    EXPECT_EQ(backend.find_pwl_fccfloat_to_fcc8, neon_find_pwl_fccfloat_to_fcc8);
}

struct image_slot_case
{
    adjustment_resolver resolver;
    const char* fourcc;
    int32_t width, height;
    adjustment_fn expected; // null: declined
};

TEST(NeonAdjustmentSlots, SingleImageResolversAcceptTheirFormatsFrom16Wide)
{
    // The tone mapping kernels behind the resolver aren't named in this test, so their addresses
    // are fetched once from accepted sizes and then serve as the expected values of the table
    // below.
    const adjustment_fn tonemap16 = neon_find_tonemapping({fourcc("BG16"), 16, 2});
    const adjustment_fn tonemap_float = neon_find_tonemapping({fourcc("RGf0"), 16, 2});
    ASSERT_NE(tonemap16, nullptr);
    ASSERT_NE(tonemap_float, nullptr);
    EXPECT_NE(tonemap16, tonemap_float);
    // Widths 15 and 16 mark the lower limit. Tone mapping also refuses height 1, since it takes
    // samples from a neighbouring row, while white balance accepts 16 x 1.
    const image_slot_case cases[] = {
        {neon_find_tonemapping, "GB16", 8, 8, nullptr},        {neon_find_tonemapping, "RG16", 64, 1, nullptr},
        {neon_find_tonemapping, "BA16", 16, 2, tonemap16},     {neon_find_tonemapping, "GB16", 640, 480, tonemap16},
        {neon_find_tonemapping, "BAf0", 16, 2, tonemap_float}, {neon_find_tonemapping, "Y800", 64, 64, nullptr},
        {neon_find_tonemapping, "Y16 ", 64, 64, nullptr},      {neon_find_tonemapping, "BA81", 64, 64, nullptr},
        {neon_find_whitebalance, "BGf0", 64, 64, nullptr},     {neon_find_whitebalance, "BA81", 15, 4, nullptr},
        {neon_find_whitebalance, "BA81", 16, 1, neon_whitebalance_bayer8},
        {neon_find_whitebalance, "GRBG", 33, 3, neon_whitebalance_bayer8},
        {neon_find_whitebalance, "RG16", 16, 2, neon_whitebalance_bayer16},
        {neon_find_whitebalance, "Y800", 64, 2, nullptr},
        {neon_find_brightness_contrast, "Y800", 16, 1, neon_brightness_contrast_8},
        {neon_find_brightness_contrast, "YU8p", 16, 1, neon_brightness_contrast_8},
        {neon_find_brightness_contrast, "YUGp", 16, 1, neon_brightness_contrast_16},
        {neon_find_brightness_contrast, "Y16 ", 15, 1, nullptr},
        {neon_find_brightness_contrast, "BA81", 64, 1, nullptr},
        {neon_find_saturation_hue, "YU8p", 16, 1, neon_saturation_hue_8},
        {neon_find_saturation_hue, "YUGp", 16, 1, neon_saturation_hue_16},
        {neon_find_saturation_hue, "YU8p", 15, 1, nullptr},    {neon_find_saturation_hue, "Y800", 64, 1, nullptr},
        {neon_find_saturation_hue, "Y16 ", 64, 1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.resolver({fourcc(c.fourcc), c.width, c.height}), c.expected)
            << c.fourcc << " " << c.width << "x" << c.height;
}

TEST(NeonAdjustmentSlots, PairResolversNeedTheSameSizeAndFormatsFrom16Wide)
{
    struct
    {
        const char* dst;
        const char* src;
        int32_t dst_width, src_width;
        adjustment_pair_fn expected;
    } const sharpness[] = {{"Y800", "Y800", 15, 15, nullptr},
                           {"Y800", "Y800", 16, 16, neon_sharpness_denoise_8},
                           {"YU8p", "YU8p", 32, 32, neon_sharpness_denoise_8},
                           {"Y16 ", "Y16 ", 16, 16, neon_sharpness_denoise_16},
                           {"YUGp", "YUGp", 17, 17, neon_sharpness_denoise_16},
                           {"Y800", "YU8p", 32, 32, nullptr},
                           {"Y800", "Y800", 32, 33, nullptr},
                           {"BA81", "BA81", 32, 32, nullptr}};
    for (const auto& c : sharpness)
        EXPECT_EQ(neon_find_sharpness_denoise({fourcc(c.dst), c.dst_width, 4}, {fourcc(c.src), c.src_width, 4}),
                  c.expected)
            << c.dst << " " << c.dst_width;

    struct
    {
        const char* dst;
        const char* src;
        int32_t width;
        bool found;
    } const floats[] = {{"BA81", "BGf0", 16, true},  {"GBRG", "GBf0", 16, true}, {"GRBG", "BAf0", 64, true},
                        {"RGGB", "RGf0", 16, true},  {"Y800", "MONf", 16, true}, {"RAW1", "RAWf", 16, true},
                        {"RGGB", "RGf0", 15, false}, {"BA81", "RGf0", 16, false}};
    // Only the address comparison is recorded, so `found` means that exactly this kernel came
    // back. The Bayer order has to match: "BGf0" goes to "BA81", but "RGf0" to "BA81" is declined.
    for (const auto& c : floats)
        EXPECT_EQ(neon_find_pwl_fccfloat_to_fcc8({fourcc(c.dst), c.width, 2}, {fourcc(c.src), c.width, 2}) ==
                      neon_pwl_fccfloat_to_fcc8,
                  c.found)
            << c.dst << " <- " << c.src << " " << c.width;
    EXPECT_EQ(neon_find_pwl_fccfloat_to_fcc8({fourcc("Y800"), 16, 2}, {fourcc("MONf"), 16, 3}), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Sharpness and denoise

// The NEON arithmetic of one 8-bit output, sample by sample.
int neon_filter_8(const sharpness_curve& k, int v, int e, int total)
{
    // Works in two optional steps, denoise and then sharpen, where v is the sample, e the edge
    // strength from 0 to 255 and total the sum of the 5 x 5 window. A zero g or a switches its
    // step off; with both off the sample passes unchanged.
    int c = v;
    if (k.g != 0) {
        // Strong edges get less smoothing, because the weight shrinks as e grows. With g = 64 and
        // o = 0, a flat spot has a weight of 255 and an edge of 255 has 0.
        const int kd = std::clamp(k.o + (((255 - e) * k.g) >> 6), 0, 255);
        // 1310 / 32768 is just under 1 / 25, and the added 12 makes up for it by rounding. A flat
        // window of 100 gives (2512 x 1310) >> 15 = 100, where the bare product would give 99.
        const int m = ((total + 12) * 1310) >> 15;
        // The weights add up to 255 but the shift divides by 256, and each half is cut off on its
        // own. A flat 255 therefore ends as 254 or 253.
        c = ((v * (255 - kd)) >> 8) + ((m * kd) >> 8);
    }
    if (k.a != 0) {
        // Brings each product into the signed 16-bit range before the subtraction. The order
        // matters: limiting just the difference could give another result for large products.
        auto quotient = [](int product) { return std::clamp(product >> 12, -32768, 32767); };
        const int s = std::clamp(quotient(c * k.a) - quotient(total * k.b), 0, 255);
        // The edge strength blends the sharpened value in, so flat areas keep c, scaled by 255 /
        // 256.
        c = ((c * (255 - e)) >> 8) + ((s * e) >> 8);
    }
    return c;
}

// The NEON arithmetic of one 16-bit output, in single precision.
int neon_filter_16(const sharpness_curve_f& k, float v, float e_int, float total)
{
    // The factor is 1 / 65535 and turns the edge strength into 0 to 1. The test compares bytes, so
    // the order of the single-precision operations below matters: an algebraically equal form may
    // round differently.
    const float e = e_int * 1.5259021893143654e-05f;
    float c = v;
    if (k.gf != 0.f) {
        const float kd = std::clamp((k.gf + k.of) - k.gf * e, 0.f, 1.f);
        // 0.04 is 1 / 25, the mean of the window; the weight kd moves the sample from its own
        // value towards that mean.
        c = (total * 0.04f - v) * kd + v;
    }
    if (k.af != 0.f) {
        const float s = std::clamp(c * k.af - total * k.bf, 0.f, 65535.f);
        c = (s - c) * e + c;
    }
    // The cast cuts off the fraction, so 99.9 becomes 99.
    return static_cast<int>(std::clamp(c, 0.f, 65535.f));
}

// What the NEON row driver gives for plane 0 of a whole image: border rows and columns from the source, the
// interior by `pixel` (v, e, T).
template <typename T, typename Pixel>
void expected_plane(guarded_image& expected, guarded_image& src, int plane, int limit, Pixel pixel)
{
    const int32_t w = src.desc.width, h = src.desc.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            auto p = [&](int dx, int dy) { return int(src.get<T>(plane, x + dx, y + dy)); };
            int out = p(0, 0);
            // The 5 x 5 window needs two samples on each side, so the outer two rows and columns
            // keep the source value. An image of 16 x 5 has a single interior row.
            if (y >= 2 && y < h - 2 && x >= 2 && x < w - 2) {
                int total = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        total += p(dx, dy);
                // gx is the right column of the 3 x 3 neighbourhood minus the left one, and gy the
                // lower row minus the upper one. A vertical step from 100 to 120 gives gx = 60 and
                // gy = 0, so the edge strength is 120; a step of 43 already hits the 8-bit limit
                // of 255.
                int gx = 0, gy = 0;
                for (int d = -1; d <= 1; ++d) {
                    gx += p(1, d) - p(-1, d);
                    gy += p(d, 1) - p(d, -1);
                }
                out = pixel(p(0, 0), std::min(2 * (std::abs(gx) + std::abs(gy)), limit), total);
            }
            expected.set<T>(plane, x, y, static_cast<T>(out));
        }
}

struct sharpness_levels
{
    int32_t sharpness, denoise;
    int tolerance = 0; // largest 8-bit difference from portable
};

// One step differs from portable by up to 2; with both, the sharpen gain (up to 6.6 at S = 14) magnifies the
// denoise step's difference.
constexpr sharpness_levels level_cases[] = {{0, 1, 2},  {0, 10, 2}, {0, 20, 2}, {0, 25, 2}, {1, 0, 2},
                                            {5, 0, 2},  {9, 0, 2},  {14, 0, 2}, {20, 0, 0}, {3, 7, 5},
                                            {7, 20, 5}, {14, 25, 10}, {12, 3, 8}};

adjustment_params levels(sharpness_levels l)
{
    adjustment_params p;
    p.sharpness = l.sharpness;
    p.denoise = l.denoise;
    return p;
}

TEST(NeonSharpnessDenoise, EightBitLumaFollowsItsArithmeticAndStaysNearPortable)
{
    std::mt19937 random(7);
    for (int32_t width : {16, 17, 23, 31, 32, 33, 64}) {
        guarded_image src("Y800", width, 9);
        src.fill_random<uint8_t>(random, 255);
        for (const auto l : level_cases) {
            guarded_image neon(src), portable(src), expected(src);
            // The copy starts out equal to the source, so the plane is cleared first. Otherwise
            // border pixels the kernel forgot to write would still look right.
            neon.fill<uint8_t>(0, 0);
            neon_sharpness_denoise_8(neon.desc, src.desc, levels(l));
            sharpness_denoise_8(portable.desc, src.desc, levels(l));
            const sharpness_curve k = sharpness_curve_params(l.denoise, l.sharpness);
            expected_plane<uint8_t>(expected, src, 0, 255,
                                    [&](int v, int e, int total) { return neon_filter_8(k, v, e, total); });
            EXPECT_EQ(neon.plane_bytes(0), expected.plane_bytes(0))
                << width << " S " << l.sharpness << " D " << l.denoise;
            EXPECT_LE(largest_difference<uint8_t>(neon, portable, 0), l.tolerance)
                << width << " S " << l.sharpness << " D " << l.denoise;
            EXPECT_TRUE(neon.guards_intact());
        }
    }
}

TEST(NeonSharpnessDenoise, SixteenBitLumaFollowsItsArithmeticAndIsWithinOneOfPortable)
{
    std::mt19937 random(8);
    for (int32_t width : {16, 17, 18, 19, 31, 32, 33}) {
        guarded_image src("Y16 ", width, 8);
        src.fill_random_samples(random);
        // A smooth band, where the denoise step does most of its work.
        for (int32_t x = 0; x < width; ++x)
            src.set<uint16_t>(0, x, 4, static_cast<uint16_t>(30000 + 7 * x));
        for (const auto l : level_cases) {
            guarded_image neon(src), portable(src), expected(src);
            neon_sharpness_denoise_16(neon.desc, src.desc, levels(l));
            sharpness_denoise_16(portable.desc, src.desc, levels(l));
            const sharpness_curve_f k = sharpness_curve_params_f(l.denoise, l.sharpness);
            // The largest window sum, 25 x 65535 = 1638375, is below 2 to the power of 24, so the
            // conversion to float loses nothing.
            expected_plane<uint16_t>(expected, src, 0, 65535, [&](int v, int e, int total) {
                return neon_filter_16(k, float(v), float(e), float(total));
            });
            EXPECT_EQ(neon.plane_bytes(0), expected.plane_bytes(0))
                << width << " S " << l.sharpness << " D " << l.denoise;
            EXPECT_LE(largest_difference<uint16_t>(neon, portable, 0), 1) << width << " S " << l.sharpness;
            EXPECT_TRUE(neon.guards_intact());
        }
    }
}

TEST(NeonSharpnessDenoise, FlatAreas)
{
    struct
    {
        sharpness_levels levels;
        uint8_t flat;
        // Zero is a marker here and not an expected sample: for these cases the loop accepts
        // either 253 or 254.
        uint8_t interior; // 0: 253 or 254
    } const cases[] = {
        {{5, 0}, 100, 99},   // e = 0: (100 x 255) >> 8
        {{20, 0}, 100, 100}, // no curve entry, no denoise: the source
        {{0, 12}, 255, 0},   // denoise alone never reaches 255
        {{0, 25}, 255, 0},
    };
    for (const auto& c : cases) {
        guarded_image src("Y800", 16, 6), dst("Y800", 16, 6);
        src.fill<uint8_t>(0, c.flat);
        neon_sharpness_denoise_8(dst.desc, src.desc, levels(c.levels));
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // In a 16 x 6 image the interior is columns 2 to 13 of rows 2 and 3; everything
                // else must repeat the source.
                const bool border = x < 2 || x > 13 || y < 2 || y > 3;
                const int v = dst.get<uint8_t>(0, x, y);
                if (border)
                    EXPECT_EQ(v, c.flat) << x << "," << y;
                else if (c.interior == 0)
                    EXPECT_TRUE(v == 253 || v == 254) << v;
                else
                    EXPECT_EQ(v, c.interior) << x << "," << y;
            }
    }
}

// Each step ends in a blend whose weights add up to 255 out of 256, so even 255 can reach no more
// than (255 x 255) >> 8 = 254. Every third row is set to 255 to press against that limit.
TEST(NeonSharpnessDenoise, ResultsNeverExceed254AfterAStep)
{
    std::mt19937 random(9);
    guarded_image src("Y800", 40, 12), dst("Y800", 40, 12);
    src.fill_random<uint8_t>(random, 255);
    for (int32_t y = 0; y < 12; y += 3)
        for (int32_t x = 0; x < 40; ++x)
            src.set<uint8_t>(0, x, y, 255);
    for (const auto l : level_cases) {
        // This level switches both steps off and copies the source, so 255 may survive there.
        if (l.sharpness == 20)
            continue;
        neon_sharpness_denoise_8(dst.desc, src.desc, levels(l));
        for (int32_t y = 2; y < 10; ++y)
            for (int32_t x = 2; x < 38; ++x)
                ASSERT_LE(dst.get<uint8_t>(0, x, y), 254) << l.sharpness << " " << l.denoise;
    }
}

TEST(NeonSharpnessDenoise, ChromaPlanesAreCopiedWithoutDenoiseAndBoxFilteredWithIt)
{
    std::mt19937 random(10);
    for (const char* name : {"YU8p", "YUGp"})
        for (int32_t width : {16, 24, 31, 32, 40}) {
            guarded_image src(name, width, 7);
            src.fill_random_samples(random);
            const bool wide = src.wide();
            for (const int32_t denoise : {0, 10}) {
                guarded_image neon(src), portable(src);
                // Both chroma planes are cleared, so with denoise 0 a match with the source proves
                // that the kernel copied them. The fill works on bytes and thus also clears 16-bit
                // samples.
                neon.fill<uint8_t>(1, 0);
                neon.fill<uint8_t>(2, 0);
                const adjustment_params p = levels({0, denoise});
                (wide ? neon_sharpness_denoise_16 : neon_sharpness_denoise_8)(neon.desc, src.desc, p);
                (wide ? sharpness_denoise_16 : sharpness_denoise_8)(portable.desc, src.desc, p);
                for (int plane : {1, 2}) {
                    if (denoise == 0) {
                        EXPECT_EQ(neon.plane_bytes(plane), src.plane_bytes(plane)) << name << " " << width;
                        continue;
                    }
                    guarded_image expected(src);
                    if (wide) {
                        // T x 0.04 in single precision truncates to T / 25 for every sum.
                        expected_plane<uint16_t>(expected, src, plane, 65535,
                                                 [](int, int, int total) { return total / 25; });
                        EXPECT_EQ(neon.plane_bytes(plane), expected.plane_bytes(plane)) << name << " " << width;
                    } else {
                        // Unlike luma, the chroma mean adds no 12 before the product. A flat 100
                        // gives (2500 x 1310) >> 15 = 99, hence the tolerance of 1 against
                        // portable below.
                        expected_plane<uint8_t>(expected, src, plane, 255,
                                                [](int, int, int total) { return (total * 1310) >> 15; });
                        EXPECT_EQ(neon.plane_bytes(plane), expected.plane_bytes(plane)) << name << " " << width;
                        EXPECT_LE(largest_difference<uint8_t>(neon, portable, plane), 1);
                    }
                }
                EXPECT_TRUE(neon.guards_intact());
            }
        }
}

// One window of 25 samples that add up to `total`, at the first output of a 16 x 5 image.
template <typename T>
void set_window_total(guarded_image& image, int total)
{
    // Every sample gets the quotient and the first total % 25 samples one more: a total of 52
    // gives two samples of 3 and 23 of 2. The row expression reduces to i / 5, so the window
    // covers rows and columns 0 to 4, centred on (2, 2).
    for (int i = 0; i < 25; ++i)
        image.set<T>(0, i % 5, 2 + i / 5 - 2, static_cast<T>(total / 25 + (i < total % 25 ? 1 : 0)));
}

TEST(NeonSharpnessDenoise, EightBitBoxMeanIsOneLowFor582Sums)
{
    guarded_image src("Y800", 16, 5), dst("Y800", 16, 5);
    int low = 0;
    // Runs through every sum that 25 samples of 8 bits can have, 0 to 6375.
    for (int total = 0; total <= 25 * 255; ++total) {
        set_window_total<uint8_t>(src, total);
        neon_box_filter_5x5_8(dst.desc, src.desc);
        const int mean = dst.get<uint8_t>(0, 2, 2);
        ASSERT_TRUE(mean == total / 25 || mean == total / 25 - 1) << total;
        low += mean != total / 25;
        // Exact multiples of 25 always come out one low: a sum of 25 gives 32750 >> 15 = 0, while
        // 26 gives 34060 >> 15 = 1.
        if (total % 25 == 0 && total > 0) {
            EXPECT_EQ(mean, total / 25 - 1);
        }
    }
    EXPECT_EQ(low, 582);
}

TEST(NeonSharpnessDenoise, SixteenBitBoxMeanIsExact)
{
    guarded_image src("Y16 ", 16, 5), dst("Y16 ", 16, 5);
    // Steps of 97 sample the range, and from 65000 on each quotient is tried, since rounding is
    // tightest at large sums. At 65535 the rest stays 0, because one more on a sample would wrap
    // to 0.
    for (int quotient = 0; quotient <= 65535; quotient += quotient < 65000 ? 97 : 1)
        for (int rest = 0; rest < (quotient == 65535 ? 1 : 25); rest += 3) {
            const int total = 25 * quotient + rest;
            set_window_total<uint16_t>(src, total);
            neon_box_filter_5x5_16(dst.desc, src.desc);
            ASSERT_EQ(dst.get<uint16_t>(0, 2, 2), total / 25) << total;
        }
}

TEST(NeonSharpnessDenoise, NarrowImagesAndStripes)
{
    std::mt19937 random(11);
    // The kernel leaves a destination narrower than 16 alone; the row function hands it to the portable one.
    guarded_image src("Y800", 15, 6), dst("Y800", 15, 6), portable("Y800", 15, 6);
    src.fill_random<uint8_t>(random, 255);
    // The two calls differ below 16 columns: this kernel returns without writing, so the zeros
    // remain, while the row function that follows must give the portable result.
    neon_sharpness_denoise_8(dst.desc, src.desc, levels({3, 3}));
    EXPECT_EQ(dst.plane_bytes(0), std::vector<uint8_t>(15 * 6, 0));
    neon_sharpness_denoise_rows_8(dst.desc, src.desc, 3, 3);
    sharpness_denoise_rows_8(portable.desc, src.desc, 3, 3);
    EXPECT_EQ(dst.plane_bytes(0), portable.plane_bytes(0));

    // A stripe with rows above and below filters all of its rows, reading two beyond each edge.
    guarded_image whole("Y800", 32, 12), neon_out("Y800", 32, 12), portable_out("Y800", 32, 12);
    whole.fill_random<uint8_t>(random, 255);
    // The descriptor is taken by value, so moving its start four rows down leaves the image's own
    // descriptor alone. Only plane 0 is moved, which is enough for "Y800".
    auto stripe = [](img::img_descriptor d) {
        d.planes[0].data += 4 * d.planes[0].pitch;
        d.height = 4;
        d.flags = 3;
        return d;
    };
    neon_sharpness_denoise_rows_8(stripe(neon_out.desc), stripe(whole.desc), 0, 20);
    sharpness_denoise_rows_8(stripe(portable_out.desc), stripe(whole.desc), 0, 20);
    // Rows 4 to 7 are the whole stripe: no row is left out as a border, because the image has real
    // rows on both sides. The columns still leave out two at each edge.
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 2; x < 30; ++x)
            EXPECT_LE(std::abs(neon_out.get<uint8_t>(0, x, y) - portable_out.get<uint8_t>(0, x, y)), 3);
    EXPECT_EQ(neon_out.get<uint8_t>(0, 5, 3), 0); // the row above the stripe is not written
    EXPECT_TRUE(neon_out.guards_intact());
}

// ---------------------------------------------------------------------------------------------------------------
// Tone mapping

// A curve state (built once per fixture: later factors change only the gain and offset) and a scratch block
// large enough for every image of these tests.
struct tonemap_fixture
{
    std::unique_ptr<tonemap_state> state = std::make_unique<tonemap_state>();
    tonemapping_factors factors{0.5f, 0.6f, 0.3f, 0.8f, 1.2f, -0.05f};
    std::vector<uint8_t> scratch = std::vector<uint8_t>(4096);
};

// The partner-row column of sample x: x or x + 1, whichever holds the partner row's non-green colour; the column
// past the edge stands for width - 2.
int32_t partner_column(int32_t x, int32_t width, bool partner_in_odd_columns)
{
    // At width 17, sample 16 is in an even column. If the partner colour is in even columns, it
    // stays at 16; if in odd ones, 17 lies past the edge and 15 is used, a column of the same
    // parity.
    const int32_t c = ((x & 1) != 0) == partner_in_odd_columns ? x : x + 1;
    return c == width ? width - 2 : c;
}

// The NEON rule on a copy of the original image: every luminance from unchanged samples.
template <typename T, typename Map>
void expected_tonemap(guarded_image& out, guarded_image original, int odd_partner_parity, Map map)
{
    // The original is taken by value, so results written to `out` can't feed into later sums even
    // if the caller passes the same image twice. Width and height must be at least 2, because the
    // edges fall back to w - 2 and h - 2.
    const int32_t w = original.desc.width, h = original.desc.height;
    for (int32_t y = 0; y < h; ++y) {
        // The last row takes its partner from the row above it, which has the same Bayer parity as
        // the missing row below.
        const int32_t partner_row = y + 1 < h ? y + 1 : h - 2;
        const bool odd = (y & 1) == odd_partner_parity;
        for (int32_t x = 0; x < w; ++x) {
            const T v = original.get<T>(0, x, y);
            const T right = original.get<T>(0, x + 1 < w ? x + 1 : w - 2, y);
            const T partner = original.get<T>(0, partner_column(x, w, odd), partner_row);
            out.set<T>(0, x, y, map(v, right, partner));
        }
    }
}

TEST(NeonTonemap, SixteenBitFollowsItsIndexRule)
{
    std::mt19937 random(12);
    struct
    {
        const char* fourcc;
        int odd_partner_parity;
    } const formats[] = {{"BG16", 0}, {"RG16", 0}, {"GB16", 1}, {"BA16", 1}};
    tonemap_fixture t;
    for (const auto& f : formats)
        for (int32_t width : {16, 17, 18, 19, 22, 33})
            for (int32_t height : {2, 3, 5}) {
                guarded_image image(f.fourcc, width, height);
                image.fill_random_samples(random);
                image.set<uint16_t>(0, 0, 0, 0);
                t.factors.offset = height == 3 ? 0.3f : -0.05f; // 0.3 drives results past 65535
                guarded_image expected(image);
                // The table comes from the same state the kernel uses below, so model and kernel
                // work from one curve, and a difference can only come from the index or the
                // arithmetic.
                const float* table = get_tonemap_lut_float(t.state->curve, t.factors);
                const float gain = 65535.f * t.factors.scale, offset = 65535.f * t.factors.offset;
                expected_tonemap<uint16_t>(expected, image, f.odd_partner_parity, [&](int v, int r, int p) {
                    // 2730 / 8192 is just under 1 / 3, and adding 4096 rounds the shift. The
                    // largest sum, 196605, gives 536735746, which fits 32 bits, and an index of
                    // 65519.
                    const uint32_t index = (uint32_t(v + r + p) * 2730 + 4096) >> 13;
                    const float f32 = float(v);
                    const float result = f32 / (f32 + table[index]) * gain + offset;
                    // Clamping comes before the cast, because converting a float outside the
                    // target's range is undefined; the cast then cuts off the fraction.
                    return static_cast<uint16_t>(std::clamp(result, 0.f, 65535.f));
                });
                neon_tonemap_bayer16(image.desc, t.factors, t.state->curve, t.scratch.data(), t.scratch.size());
                EXPECT_EQ(image.plane_bytes(0), expected.plane_bytes(0)) << f.fourcc << " " << width << "x" << height;
                EXPECT_TRUE(image.guards_intact());
            }
}

// The rounded integer index against the portable float index of the same sum: 1 higher at most, 16 lower at most.
TEST(NeonTonemap, SixteenBitIndexIsWithinTheToleranceOfPortable)
{
    int highest = 0, lowest = 0;
    // Goes through every sum of three 16-bit samples. The gap is widest near the top, where the
    // integer index ends at 65519, 16 below 65535.
    for (uint32_t sum = 0; sum <= 3 * 65535; ++sum) {
        const int neon = int((sum * 2730 + 4096) >> 13);
        const int portable = int(tonemap_index(float(sum) * 1.5259022e-5f * 0.33333334f));
        highest = std::max(highest, neon - portable);
        lowest = std::min(lowest, neon - portable);
    }
    EXPECT_EQ(highest, 1);
    EXPECT_GE(lowest, -16);
}

TEST(NeonTonemap, SixteenBitIsWithinOneOfPortableOnAFlatCurve)
{
    std::mt19937 random(13);
    guarded_image image("GB16", 37, 5);
    image.fill_random_samples(random);
    // Each kernel has its own state and scratch, so neither can profit from a curve or line the
    // other left behind.
    tonemap_fixture neon_t, portable_t;
    neon_t.factors.exponent = portable_t.factors.exponent = 0.f; // sigma 1 everywhere: the index does not matter
    guarded_image portable(image);
    neon_tonemap_bayer16(image.desc, neon_t.factors, neon_t.state->curve, neon_t.scratch.data(), neon_t.scratch.size());
    tonemap_bayer16(portable.desc, portable_t.factors, portable_t.state->curve, portable_t.scratch.data(),
                    portable_t.scratch.size());
    EXPECT_LE(largest_difference<uint16_t>(image, portable, 0), 1);
}

TEST(NeonTonemap, FloatFollowsItsIndexRuleAndStaysNearPortable)
{
    std::mt19937 random(14);
    struct
    {
        const char* fourcc;
        int odd_partner_parity;
    } const formats[] = {{"BGf0", 0}, {"RGf0", 0}, {"GBf0", 1}, {"BAf0", 1}};
    tonemap_fixture t, portable_t;
    for (const auto& f : formats)
        for (int32_t width : {16, 17, 18, 19, 31})
            for (int32_t height : {2, 3, 4}) {
                guarded_image image(f.fourcc, width, height);
                image.fill_random<float>(random, 1.f);
                t.factors.offset = portable_t.factors.offset = height == 3 ? -0.4f : 0.f;
                guarded_image expected(image), portable(image);
                // The curve has to be brought up to date for these factors before sigma is read,
                // since the model indexes the table directly.
                update_tonemap_curve(t.state->curve, t.factors);
                const float* sigma = t.state->curve.sigma;
                expected_tonemap<float>(expected, image, f.odd_partner_parity, [&](float v, float r, float p) {
                    // The factor is about 65535 / 3, so a sum of 1.5 gives 32767.497 and, cut off,
                    // index 32767. The limit keeps the index inside the table if the product
                    // rounds up.
                    const auto index = std::min<uint32_t>(uint32_t((v + r + p) * 21844.998046875f), 65535);
                    return std::clamp(v / (v + sigma[index]) * t.factors.scale + t.factors.offset, 0.f, 1.f);
                });
                neon_tonemap_bayer_float(image.desc, t.factors, t.state->curve, t.scratch.data(), t.scratch.size());
                tonemap_bayer_float(portable.desc, portable_t.factors, portable_t.state->curve,
                                    portable_t.scratch.data(), portable_t.scratch.size());
                EXPECT_EQ(image.plane_bytes(0), expected.plane_bytes(0)) << f.fourcc << " " << width << "x" << height;
                // The portable kernel takes its last column's partner from the other side at odd widths.
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width - (width & 1); ++x)
                        ASSERT_NEAR(image.get<float>(0, x, y), portable.get<float>(0, x, y), 2e-3f)
                            << f.fourcc << " " << x << "," << y;
                EXPECT_TRUE(image.guards_intact());
            }
}

TEST(NeonTonemap, ImagesItCannotServeStayUnchanged)
{
    std::mt19937 random(15);
    struct
    {
        const char* fourcc;
        int32_t width, height;
        // Taken off the size reported to the kernel; the buffer itself stays the same. It shows
        // that one missing byte is enough to make the kernel decline.
        int scratch_short; // bytes missing from the scratch
    } const cases[] = {{"BG16", 15, 4, 0}, {"BG16", 16, 1, 0}, {"BG16", 16, 4, 1}, {"RGf0", 16, 4, 4},
                       {"RGf0", 12, 4, 0}, {"Y16 ", 32, 4, 0}, {"BA81", 32, 4, 0}};
    tonemap_fixture t;
    for (const auto& c : cases) {
        guarded_image image(c.fourcc, c.width, c.height);
        // Random bytes may form NaN when read as float, which does no harm here because the images
        // are compared as bytes.
        image.fill_random<uint8_t>(random, 255);
        const auto before = image.plane_bytes(0);
        const size_t bytes = static_cast<size_t>(tonemap_line_buffer_size(image.desc)) - c.scratch_short;
        // Both kernels run on each image, so every case also shows that a kernel leaves the other
        // kernel's format alone.
        neon_tonemap_bayer16(image.desc, t.factors, t.state->curve, t.scratch.data(), bytes);
        neon_tonemap_bayer_float(image.desc, t.factors, t.state->curve, t.scratch.data(), bytes);
        EXPECT_EQ(image.plane_bytes(0), before) << c.fourcc << " " << c.width << "x" << c.height;
    }
}

TEST(NeonTonemap, TheSlotAdapterPassesTheContextsCurveAndScratch)
{
    std::mt19937 random(16);
    guarded_image image("RG16", 20, 4);
    image.fill_random_samples(random);
    guarded_image direct(image);
    // One fixture goes through the adapter and the other straight to the kernel. Equal pixels show
    // that the parameters arrive, and the flag checked at the end shows that the adapter filled
    // the caller's curve.
    tonemap_fixture t, d;
    adjustment_params p;
    p.tonemap_factors = &t.factors;
    p.curve = &t.state->curve;
    p.scratch = {t.scratch.data(), t.scratch.size()};
    neon_find_tonemapping(img::img_type_of(image.desc))(image.desc, p);
    neon_tonemap_bayer16(direct.desc, d.factors, d.state->curve, d.scratch.data(), d.scratch.size());
    EXPECT_EQ(image.plane_bytes(0), direct.plane_bytes(0));
    EXPECT_EQ(t.state->curve.table_valid[table_float], 1);
}

// ---------------------------------------------------------------------------------------------------------------
// White balance, brightness and contrast, saturation and hue

// An in-place adjustment: its kernel for 8-bit samples and its kernel for 16-bit samples.
struct sample_kernels
{
    adjustment_fn narrow, wide;

    // The sample size of the image picks the kernel; float images would land on the 8-bit one, so
    // the tests using this pass 8-bit and 16-bit formats.
    adjustment_fn of(const guarded_image& image) const { return image.wide() ? wide : narrow; }
};

// Each setting on two copies of the source, one through the NEON kernels and one through the portable ones;
// check(neon, portable) compares them, and the NEON copy keeps its guard bytes.
template <typename Check>
void against_portable(const guarded_image& source, std::span<const adjustment_params> settings, sample_kernels neon,
                      sample_kernels portable, Check check)
{
    for (const auto& p : settings) {
        // Both copies are taken afresh for each setting, because the kernels work in place and a
        // second setting would otherwise start from changed pixels.
        guarded_image expected(source), image(source);
        neon.of(source)(image.desc, p);
        portable.of(source)(expected.desc, p);
        check(image, expected);
        EXPECT_TRUE(image.guards_intact());
    }
}

TEST(NeonWhiteBalance, BitIdenticalToPortable)
{
    std::mt19937 random(17);
    // The gains stand in the order red, green in red rows, blue, green in blue rows. The second
    // setting goes to the extremes, with 0 at one end and 200, far above the 4.0 that fills the
    // gain byte, at the other.
    const adjustment_params settings[] = {whitebalance(true, 1.5f, 1.f, 2.2f, 0.9f),
                                          whitebalance(true, 4.f, 0.f, 3.99f, 200.f),
                                          whitebalance(true, 0.5f, 1.25f, 1.f, 1.f)};
    for (const char* name : {"BA81", "GBRG", "GRBG", "RGGB", "BG16", "GB16", "BA16", "RG16"})
        for (int32_t width : {16, 17, 18, 23, 31, 32, 33, 64})
            for (int32_t height : {1, 2, 3}) {
                guarded_image source(name, width, height);
                source.fill_random_samples(random);
                against_portable(source, settings, {neon_whitebalance_bayer8, neon_whitebalance_bayer16},
                                 {portable::whitebalance_bayer8, portable::whitebalance_bayer16},
                                 [&](guarded_image& image, guarded_image& portable) {
                                     EXPECT_EQ(image.plane_bytes(0), portable.plane_bytes(0))
                                         << name << " " << width << "x" << height;
                                 });
            }
}

TEST(NeonWhiteBalance, GainBytesAndSites)
{
    // Gain 4.0 is the byte 255: 200 gives 255, 40 gives (40 x 255) >> 6 = 159.
    guarded_image image("RGGB", 16, 1);
    // Red sits in the even columns of this row. Column 14 therefore takes the gain of 4, while the
    // green sample in column 15 has a gain of 1 and stays at 200.
    image.fill<uint8_t>(0, 200);
    image.set<uint8_t>(0, 14, 0, 40);
    neon_whitebalance_bayer8(image.desc, whitebalance(true, 4.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(image.get<uint8_t>(0, 0, 0), 255);
    EXPECT_EQ(image.get<uint8_t>(0, 14, 0), 159);
    EXPECT_EQ(image.get<uint8_t>(0, 15, 0), 200);

    // Each site takes the gain of its colour: R 2.0, Gr 0.5, B 1.5, Gb 0.25 on samples of 100.
    struct
    {
        const char* fourcc;
        int expected[2][2]; // row parity, column parity
    } const sites[] = {{"BA81", {{150, 25}, {50, 200}}}, {"RGGB", {{200, 50}, {25, 150}}},
                       {"GRBG", {{50, 200}, {150, 25}}}, {"GBRG", {{25, 150}, {200, 50}}},
                       {"BA16", {{50, 200}, {150, 25}}}, {"BG16", {{150, 25}, {50, 200}}},
                       {"GB16", {{25, 150}, {200, 50}}}, {"RG16", {{200, 50}, {25, 150}}}};
    // "RGGB" shows how the table is read: row 0 holds R and Gr, so 100 becomes 200 and 50, and row
    // 1 holds Gb and B, giving 25 and 150. The two greens have different gains, so mixing up their
    // rows would show. The odd size also reaches the leftover column and row.
    for (const auto& s : sites) {
        guarded_image bayer(s.fourcc, 17, 3);
        bayer.fill_samples(0, 100);
        const adjustment_params p = whitebalance(true, 2.f, 0.5f, 1.5f, 0.25f);
        (bayer.wide() ? neon_whitebalance_bayer16 : neon_whitebalance_bayer8)(bayer.desc, p);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 17; ++x) {
                ASSERT_EQ(bayer.sample(0, x, y), s.expected[y & 1][x & 1]) << s.fourcc << " " << x << "," << y;
            }
    }
}

TEST(NeonWhiteBalance, NeutralGainsOrDisabledLeaveTheImage)
{
    std::mt19937 random(18);
    // The first setting has strong gains but is disabled, the second is enabled with gains of 1,
    // so each reason to leave the image alone is tested by itself.
    for (const auto& p : {whitebalance(false, 2.f, 3.f, 0.5f, 1.f), whitebalance(true, 1.f, 1.f, 1.f, 1.f)}) {
        guarded_image image("BA81", 20, 3);
        image.fill_random<uint8_t>(random, 255);
        const auto before = image.plane_bytes(0);
        neon_whitebalance_bayer8(image.desc, p);
        EXPECT_EQ(image.plane_bytes(0), before);
    }
}

adjustment_params colour(float brightness, float contrast, float saturation, float hue)
{
    adjustment_params p;
    p.brightness = brightness, p.contrast = contrast, p.saturation = saturation, p.hue = hue;
    return p;
}

TEST(NeonBrightnessContrast, BitIdenticalToPortableOnPlaneZeroOnly)
{
    std::mt19937 random(19);
    // The last setting lies well outside the others, to see that both versions treat extreme input
    // alike.
    const adjustment_params settings[] = {colour(0.f, 1.f, 1, 0),     colour(0.2f, -0.7f, 1, 0),
                                          colour(-1.f, 2.f, 1, 0),    colour(1.f, -2.f, 1, 0),
                                          colour(0.05f, 0.33f, 1, 0), colour(3.f, 5.f, 1, 0)};
    for (const char* name : {"Y800", "YU8p", "Y16 ", "YUGp"})
        for (int32_t width : {16, 17, 19, 31, 32, 47}) {
            guarded_image source(name, width, 3);
            source.fill_random_samples(random);
            against_portable(source, settings, {neon_brightness_contrast_8, neon_brightness_contrast_16},
                             {portable::brightness_contrast_8, portable::brightness_contrast_16},
                             [&](guarded_image& image, guarded_image& portable) {
                                 for (int plane = 0; plane < image.planes(); ++plane)
                                     EXPECT_EQ(image.plane_bytes(plane), portable.plane_bytes(plane))
                                         << name << " " << width;
                                 // Agreement with portable alone would also hold if both had
                                 // changed the chroma planes, so these are compared with the
                                 // source as well.
                                 for (int plane = 1; plane < image.planes(); ++plane)
                                     EXPECT_EQ(image.plane_bytes(plane), source.plane_bytes(plane)) << name;
                             });
        }
}

TEST(NeonBrightnessContrast, ContrastOneAndNeutral)
{
    guarded_image image("Y800", 16, 1);
    image.fill<uint8_t>(0, 100);
    // Zero brightness and zero contrast are the neutral setting; a contrast of 1 already doubles
    // the gain, as the next call shows.
    neon_brightness_contrast_8(image.desc, colour(0.f, 0.f, 1, 0));
    EXPECT_EQ(image.get<uint8_t>(0, 5, 0), 100);
    neon_brightness_contrast_8(image.desc, colour(0.f, 1.f, 1, 0)); // gain 2, offset -0.5: -128 + 200
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(image.get<uint8_t>(0, x, 0), 72);
}

TEST(NeonSaturationHue, ZeroToTwoBelowPortableOnTheChromaPlanes)
{
    std::mt19937 random(20);
    const adjustment_params settings[] = {colour(0, 0, 1.5f, 0.f),  colour(0, 0, 0.7f, 0.3f), colour(0, 0, 2.f, -0.8f),
                                          colour(0, 0, 1.f, 0.5f),  colour(0, 0, 3.9f, 1.f),  colour(0, 0, 0.f, 0.f),
                                          colour(0, 0, 9.f, 0.25f)};
    for (const char* name : {"YU8p", "YUGp"})
        for (int32_t width : {16, 17, 21, 32, 35}) {
            guarded_image source(name, width, 3);
            source.fill_random_samples(random);
            against_portable(source, settings, {neon_saturation_hue_8, neon_saturation_hue_16},
                             {portable::saturation_hue_8, portable::saturation_hue_16},
                             [&](guarded_image& image, guarded_image& portable) {
                                 EXPECT_EQ(image.plane_bytes(0), source.plane_bytes(0));
                                 for (int plane : {1, 2})
                                     for (int32_t y = 0; y < 3; ++y)
                                         for (int32_t x = 0; x < width; ++x) {
                                             const int n = image.sample(plane, x, y);
                                             const int q = portable.sample(plane, x, y);
                                             // The tolerance is one-sided: the NEON result may be
                                             // up to 2 lower than the portable one but never
                                             // higher.
                                             ASSERT_LE(n, q) << name << " " << width << " " << x;
                                             ASSERT_GE(n, q - 2) << name << " " << width << " " << x;
                                         }
                             });
        }
}

TEST(NeonSaturationHue, NeutralZeroAndClampedSaturation)
{
    std::mt19937 random(21);
    guarded_image image("YU8p", 16, 2);
    image.fill_random<uint8_t>(random, 255);
    const auto before = image.plane_bytes(1);
    neon_saturation_hue_8(image.desc, colour(0, 0, 1.f, 0.f));
    EXPECT_EQ(image.plane_bytes(1), before);

    guarded_image clamped(image), limit(image);
    // A saturation of 50 must give the same bytes as one just below 4, which shows that the value
    // is limited near 4 instead of overflowing.
    neon_saturation_hue_8(clamped.desc, colour(0, 0, 50.f, 0.2f));
    neon_saturation_hue_8(limit.desc, colour(0, 0, 3.99999f, 0.2f));
    EXPECT_EQ(clamped.plane_bytes(1), limit.plane_bytes(1));
    EXPECT_EQ(clamped.plane_bytes(2), limit.plane_bytes(2));

    // Without saturation the chroma collapses to its midpoint, 128, whatever the random samples
    // were; 32 is 16 columns by 2 rows.
    neon_saturation_hue_8(image.desc, colour(0, 0, 0.f, 0.f));
    for (int plane : {1, 2})
        EXPECT_EQ(image.plane_bytes(plane), std::vector<uint8_t>(32, 128));

    guarded_image mono("Y800", 16, 2);
    mono.fill<uint8_t>(0, 50);
    // A single-plane image has no chroma, so even this strong setting must leave it as it is.
    neon_saturation_hue_8(mono.desc, colour(0, 0, 0.f, 0.f));
    EXPECT_EQ(mono.plane_bytes(0), std::vector<uint8_t>(32, 50));
}

// ---------------------------------------------------------------------------------------------------------------
// 2x2 smoothing and float to 8 bits

// Columns up to 16k + 7 by the nested rounded average, the rest up to width - 2 by the exact mean.
void expected_smooth(guarded_image& image)
{
    const int32_t w = image.desc.width, h = image.desc.height;
    // This is the last column covered by the vector loop: 7 at width 32, 23 at widths 33 to 48 and
    // 39 at 49. Below 32 columns it is -1, so every column takes the exact mean.
    const int32_t nested_end = w < 32 ? -1 : 16 * ((w - 32 + 15) / 16) + 7;
    // Works in place from top left to bottom right. The right neighbour and the row below are
    // still unchanged when they are read, so reversing either loop would smooth already smoothed
    // samples. The last row and column have no such neighbour and keep their values.
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            const int r0 = image.get<uint8_t>(0, x, y), r1 = image.get<uint8_t>(0, x + 1, y);
            const int s0 = image.get<uint8_t>(0, x, y + 1), s1 = image.get<uint8_t>(0, x + 1, y + 1);
            auto rh = [](int a, int b) { return (a + b + 1) >> 1; };
            // Rounding up twice can lift the result: 1, 0, 0, 0 gives rh(1, 0) = 1 and again rh(1,
            // 0) = 1, while (1 + 2) >> 2 is 0.
            const int v = x <= nested_end ? rh(rh(r0, s0), rh(r1, s1)) : (r0 + s0 + r1 + s1 + 2) >> 2;
            image.set<uint8_t>(0, x, y, static_cast<uint8_t>(v));
        }
}

TEST(NeonSmooth2x2, NestedAveragesThenTheExactMean)
{
    std::mt19937 random(22);
    for (int32_t width : {31, 32, 33, 47, 48, 49, 63, 64, 100})
        for (int32_t height : {1, 2, 3, 5}) {
            guarded_image image("Y800", width, height);
            image.fill_random<uint8_t>(random, 255);
            guarded_image expected(image), portable(image);
            expected_smooth(expected);
            neon_smooth_2x2_y8(image.desc, adjustment_params{});
            EXPECT_EQ(image.plane_bytes(0), expected.plane_bytes(0)) << width << "x" << height;
            // Below 32 columns no nested averages are used, so the result must equal the portable
            // one exactly.
            if (width < 32) {
                portable::smooth_2x2_y8(portable.desc);
                EXPECT_EQ(image.plane_bytes(0), portable.plane_bytes(0));
            }
            EXPECT_TRUE(image.guards_intact());
        }
}

TEST(NeonSmooth2x2, RoundingDiffersOnlyInTheNestedColumns)
{
    // One sample of 1 among zeros: 1 by the nested average, 0 by the exact mean.
    for (const auto& [x, expected] : {std::pair{7, 1}, std::pair{8, 0}}) {
        // At width 32 the nested averages end with column 7, so columns 7 and 8 lie on either side
        // of the change.
        guarded_image image("Y800", 32, 2);
        image.set<uint8_t>(0, x, 0, 1);
        neon_smooth_2x2_y8(image.desc, adjustment_params{});
        EXPECT_EQ(image.get<uint8_t>(0, x, 0), expected) << x;
    }
}

TEST(NeonFloatToByte, TruncatesAndSaturates)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct
    {
        // The two results differ only by rounding: 0.5 scales to 127.5, which NEON cuts to 127 and
        // portable rounds to 128. NaN and negative values give 0, and 0.6 reaches full scale only
        // through its gain.
        float value, gain_db;
        uint8_t neon, portable;
    } const cases[] = {{1.f, 0.f, 255, 255},        {0.5f, 0.f, 127, 128},  {0.6f / 255.f, 0.f, 0, 1},
                       {inf, 0.f, 255, 255},        {-inf, 0.f, 0, 0},      {nan, 0.f, 0, 0},
                       {2.f, 0.f, 255, 255},        {-0.2f, 0.f, 0, 0},     {0.6f, 6.0206f, 255, 255},
                       {1e30f, 0.f, 255, 255}};
    for (const auto& c : cases)
        for (int32_t width : {16, 17, 31}) {
            guarded_image src("MONf", width, 2), neon("Y800", width, 2), portable("Y800", width, 2);
            src.fill<float>(0, c.value);
            transform_params p;
            p.gain_db = c.gain_db;
            neon_pwl_fccfloat_to_fcc8(neon.desc, src.desc, p);
            portable::float_to_u8_with_gain(portable.desc, src.desc, p);
            EXPECT_EQ(neon.plane_bytes(0), std::vector<uint8_t>(2 * width, c.neon)) << c.value << " " << width;
            EXPECT_EQ(portable.plane_bytes(0), std::vector<uint8_t>(2 * width, c.portable)) << c.value;
            EXPECT_TRUE(neon.guards_intact());
        }
}

TEST(NeonFloatToByte, WithinOneOfPortableAndPortableBelow16)
{
    std::mt19937 random(23);
    for (int32_t width : {15, 16, 17, 31, 32, 33, 70}) {
        guarded_image src("BGf0", width, 3), neon("BA81", width, 3), portable("BA81", width, 3);
        src.fill_random<float>(random, 1.2f);
        transform_params p;
        p.gain_db = -3.f;
        neon_pwl_fccfloat_to_fcc8(neon.desc, src.desc, p);
        portable::float_to_u8_with_gain(portable.desc, src.desc, p);
        // Width 15 is below the vector size and must match portable exactly; from 16 on, cutting
        // off instead of rounding allows a difference of 1.
        EXPECT_LE(largest_difference<uint8_t>(neon, portable, 0), width < 16 ? 0 : 1) << width;
        EXPECT_TRUE(neon.guards_intact());
    }
}

// Tight images end where their last line ends: the sanitizer build sees any step that reads or writes past it.
TEST(NeonAdjustmentKernels, StayInsideTightImages)
{
    std::mt19937 random(24);
    tonemap_fixture t;
    // One set of parameters serves all kernels, with no adjustment left neutral, since a kernel
    // that finds nothing to do could return before touching the image.
    adjustment_params p = whitebalance(true, 1.5f, 0.7f, 2.f, 1.f);
    p.brightness = 0.1f, p.contrast = 0.5f, p.saturation = 1.3f, p.hue = 0.2f, p.sharpness = 6, p.denoise = 9;
    p.tonemap_factors = &t.factors;
    p.curve = &t.state->curve;
    p.scratch = {t.scratch.data(), t.scratch.size()};
    transform_params gain;
    for (int32_t width : {16, 17, 31, 32, 33, 45}) {
        for (const char* name : {"Y800", "YU8p", "Y16 ", "YUGp"}) {
            guarded_image src(name, width, 6, 0), dst(name, width, 6, 0);
            src.fill_random_samples(random);
            // The resolver's result is called unchecked, which holds because all four formats are
            // accepted from 16 columns on. Saturation is checked for null below, as "Y800" and
            // "Y16 " have no chroma to adjust.
            neon_find_sharpness_denoise(img::img_type_of(dst.desc), img::img_type_of(src.desc))(dst.desc, src.desc, p);
            neon_find_brightness_contrast(img::img_type_of(dst.desc))(dst.desc, p);
            if (const auto kernel = neon_find_saturation_hue(img::img_type_of(dst.desc)))
                kernel(dst.desc, p);
        }
        for (const char* name : {"RGGB", "BA16", "GBf0"}) {
            guarded_image image(name, width, 3, 0);
            image.fill_random_samples(random);
            // "GBf0" has no white balance kernel and "RGGB" no tone mapping kernel, so both
            // results need the check.
            if (const auto kernel = neon_find_whitebalance(img::img_type_of(image.desc)))
                kernel(image.desc, p);
            if (const auto kernel = neon_find_tonemapping(img::img_type_of(image.desc)))
                kernel(image.desc, p);
        }
        guarded_image mono("Y800", width, 3, 0), floats("MONf", width, 3, 0);
        // The image is still all zeros here; the test is about which bytes are touched, not about
        // the values.
        neon_smooth_2x2_y8(mono.desc, p);
        floats.fill_random_samples(random);
        neon_pwl_fccfloat_to_fcc8(mono.desc, floats.desc, gain);
    }
}

// The 8-bit kernels hold the curve in signed 16-bit lanes.
TEST(NeonSharpnessDenoise, TheCurveFitsSixteenBitLanes)
{
    // The levels run past both ends of those used in the tests above, so values outside the usual
    // settings must also give a curve within these bounds.
    for (int32_t denoise = -2; denoise <= 30; ++denoise)
        for (int32_t sharpness = -1; sharpness <= 20; ++sharpness) {
            const sharpness_curve k = sharpness_curve_params(denoise, sharpness);
            // With g at most 96, the largest product 255 x 96 = 24480 stays below 32767, the limit
            // of a signed 16-bit lane. The factor a, at most 26912, fits such a lane too.
            EXPECT_TRUE(k.g >= 0 && k.g <= 96 && k.o >= -112 && k.o <= 0) << denoise;
            EXPECT_TRUE(k.a >= 0 && k.a <= 26912 && k.b >= 0 && k.b <= 928) << sharpness;
        }
}

} // namespace
} // namespace pixel_convert_test
