/*
 * Checks that the NEON backend is registered, is chosen ahead of the portable one where it
 * applies, and gives matching results. The pipeline tests tell which backend ran from the mono
 * value of pure blue, which differs by 1 between them. The demosaic test compares resolved
 * function pointers and runs no kernel. The differential suite converts random images under two
 * feature sets and bounds the largest difference, going straight to the conversion lookup instead
 * of through the pipeline.
 */
#include "test_images.h"

#include <img_pipe/backend_dispatch.h>
#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <pixel_convert/neon/neon_demosaic.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/demosaic_kernels.h>
#include <pixel_convert/portable/portable_registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace img_pipe;
using pixel_convert::neon::get_neon_backend_table;

TEST(NeonRegistry, TableSlotsAndLists)
{
    const auto backend = get_neon_backend_table();
    EXPECT_EQ(backend.cpu_mask, 8u);
    // These counts pin the size of the registry: adding or removing a table or a resolver means
    // changing them here as well.
    EXPECT_EQ(backend.table_getters.size(), 21u);
    EXPECT_EQ(backend.dynamic_resolvers.size(), 2u);
    EXPECT_EQ(backend.param_resolvers.size(), 2u);
    // The pixel fix and the polarization resolvers are always the portable backend's.
    EXPECT_EQ(backend.apply_k418_pixelfix, nullptr);
    EXPECT_EQ(backend.find_pol_fmt_to_visualization, nullptr);
    EXPECT_EQ(backend.find_pol_accu_adi_rgb, nullptr);
    // Equal data pointers show that the backend refers to the registry's own array and not to a
    // copy of it.
    EXPECT_EQ(backend.table_getters.data(), pixel_convert::neon::neon_table_getters.data());
}

TEST(NeonRegistry, CollectedFirstOnlyWhenItsFeatureIsInTheSet)
{
    // The masks are listed in the order the backends are asked, so {8, 1} means NEON first and
    // portable as the fallback. The second case shows that the two 32-bit ARM features bring in no
    // NEON table.
    struct
    {
        uint32_t features;
        std::vector<uint32_t> masks;
    } const cases[] = {{cpu_portable, {1}},
                       {cpu_portable | cpu_armv7_neon | cpu_armv8_neon_a32, {1}},
                       {cpu_portable | cpu_armv8_neon_a64, {8, 1}},
                       {15, {8, 1}}};
    for (const auto& c : cases) {
        std::vector<uint32_t> masks;
        for (const auto& backend : collect_backend_tables(c.features))
            masks.push_back(backend.cpu_mask);
        EXPECT_EQ(masks, c.masks) << c.features;
    }
}

// The camera's main road: "BGR3" to "Y800" keeps white and black on both rows, at every width and feature set;
// pure blue tells the rows apart (30 from the NEON row from 8 pixels wide, 29 from the portable one).
TEST(NeonBackend, Bgr24ToMono8KeepsWhiteAndBlackOnEveryRow)
{
    struct
    {
        transform_options options;
        int32_t width;
        uint8_t blue;
    } const cases[] = {{{8, 0}, 8, 30}, {{15, 0}, 8, 30}, {{15, 0}, 7, 29}, {{1, 0}, 8, 29}, {{1, 0}, 7, 29}};
    const struct
    {
        uint8_t b, g, r;
    } colours[] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}};
    for (const auto& c : cases) {
        auto state = create_transform_state({1, nullptr, false});
        for (const auto& colour : colours) {
            owned_image src("BGR3", c.width, 2);
            // The pixels are written as one run across both rows, which relies on rows without
            // padding: at width 7 the second row starts at byte 21.
            for (size_t i = 0; i + 2 < src.bytes.size(); i += 3) {
                src.bytes[i] = colour.b;
                src.bytes[i + 1] = colour.g;
                src.bytes[i + 2] = colour.r;
            }
            owned_image dst("Y800", c.width, 2);
            ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, c.options));
            // Green is tested first because white has blue at 255 too. Only pure blue reaches the
            // value that depends on the backend, and black falls through to 0.
            const uint8_t expected = colour.g == 255 ? 255 : colour.b == 255 ? c.blue : 0;
            // The whole image is compared, so the pixels at the end of each row must agree with
            // those at its start.
            EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), expected))
                << c.options.cpu_features << " width " << c.width << " blue " << int{colour.b};
        }
    }
}

TEST(NeonBackend, DefaultFeaturesPickNeonOnlyWhereTheProcessorHasIt)
{
    auto state = create_transform_state({1, nullptr, false});
    owned_image src("BGR3", 16, 1);
    for (size_t i = 0; i < src.bytes.size(); ++i)
        src.bytes[i] = i % 3 == 0 ? 255 : 0; // blue
    owned_image dst("Y800", 16, 1);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    // The expected value follows the processor the test runs on, so the same test holds with NEON
    // (30) and without it (29).
    const bool neon = (get_cpu_features() & cpu_armv8_neon_a64) != 0;
    EXPECT_EQ(dst.bytes[0], neon ? 30 : 29);
}

// The demosaic slots: with both backends the NEON kernels from 32 pixels (36 for "I420"), the portable ones below.
TEST(NeonBackend, DemosaicSlotsPreferNeonFromTheirMinimumWidth)
{
    using pixel_convert::conversion_backend_table;
    namespace neon = pixel_convert::neon;
    namespace portable = pixel_convert::portable;
    auto state = create_transform_state({1, nullptr, false});
    // The feature set is spelled out instead of taken from the processor, so the expected kernels
    // are the same wherever the test runs.
    apply_transform_options(*state, {cpu_portable | cpu_armv8_neon_a64, 0});
    const struct
    {
        // A pointer to member that names the resolver to ask in each backend's table, which lets
        // one loop cover the edge and the matrix demosaic.
        pixel_convert::demosaic_resolver conversion_backend_table::*slot;
        const char* dst;
        const char* src;
        int32_t width;
        pixel_convert::demosaic_fn expected;
    } cases[] = {
        {&conversion_backend_table::find_by_edge, "BGR3", "RGGB", 32, neon::neon_edge_demosaic_to_bgr24},
        {&conversion_backend_table::find_by_edge, "BGR3", "RGGB", 30, portable::edge_demosaic_to_bgr3},
        {&conversion_backend_table::find_by_matrix, "BGR4", "GBRG", 32, neon::neon_matrix_demosaic_bayer8},
        {&conversion_backend_table::find_by_matrix, "BGR4", "GBRG", 30, portable::matrix_demosaic_u8},
        {&conversion_backend_table::find_by_matrix, "I420", "BA81", 36, neon::neon_matrix_demosaic_bayer8_to_i420},
        {&conversion_backend_table::find_by_matrix, "I420", "BA81", 34, portable::matrix_demosaic_u8_to_i420},
        {&conversion_backend_table::find_by_matrix, "Y16 ", "BA16", 32, neon::neon_matrix_demosaic_bayer16},
        {&conversion_backend_table::find_by_matrix, "Y16 ", "BA16", 30, portable::matrix_demosaic_u16},
    };
    // The widths come in pairs around each minimum: 32 and 30, or 36 and 34 for "I420", the lower
    // one being the nearest even width that must fall back to the portable kernel.
    for (const auto& c : cases) {
        owned_image dst(c.dst, c.width, 4);
        owned_image src(c.src, c.width, 4);
        EXPECT_EQ(call_backend_resolver(c.slot, *state, dst.desc, src.desc), c.expected)
            << c.dst << " <- " << c.src << " " << c.width;
    }
}

// Differential harness: every NEON row ({8, 0}: the NEON backend alone) against the portable backend ({1, 0})
// on random images, at widths around the row's minimum, odd widths and multiples of the blocks. Below the
// minimum the NEON backend declines, and with both backends ({15, 0}) the portable row serves.
struct differential_case
{
    const char* dst;
    const char* src;
    int32_t min_width;
    // Test widths not divisible by this are left out. With a minimum of 4 and a multiple of 2,
    // only 4, 32 and 64 remain of the list.
    int32_t width_multiple;
    int tolerance; // largest difference of one sample
};

// Only the rows that make mono out of colour allow a difference, from 1 up to 5. All the others
// must match the portable result bit for bit.
constexpr differential_case differential_cases[] = {
    {"BGR3", "RGB6", 4, 1, 0}, {"BGR4", "RGB6", 2, 1, 0}, {"BG16", "RGB6", 4, 2, 0}, {"GB16", "RGB6", 4, 2, 0},
    {"BA16", "RGB6", 4, 2, 0}, {"RG16", "RGB6", 4, 2, 0}, {"Y16 ", "RGB6", 8, 1, 5}, {"Y800", "BGR3", 8, 1, 3},
    {"Y800", "BGR4", 8, 1, 3}, {"Y800", "RGB6", 8, 1, 1},
    {"BGR3", "Y800", 1, 1, 0}, {"BGR4", "Y800", 1, 1, 0}, {"RGB6", "Y800", 1, 1, 0}, {"BGR3", "Y16 ", 1, 1, 0},
    {"BGR4", "Y16 ", 1, 1, 0}, {"RGB6", "Y16 ", 1, 1, 0}, {"BA81", "BG16", 1, 1, 0}, {"BG16", "BA81", 1, 1, 0},
    {"Y16 ", "Y10P", 1, 1, 0}, {"RGGB", "RGCp", 1, 1, 0}, {"GB16", "GBAp", 1, 1, 0}, {"Y800", "Y12 ", 1, 1, 0},
};

struct random_image
{
    std::vector<uint8_t> bytes;
    img::img_descriptor desc;

    random_image(const char* fourcc, int32_t width, int32_t height, std::mt19937& random)
    {
        const img::img_type type{fcc(fourcc), width, height};
        // The storage gets its final size before desc is built over it. Resizing it later could
        // leave desc pointing at freed memory.
        bytes.resize(static_cast<size_t>(type.size));
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(byte(random));
        desc = img::allocate_image(type, bytes.data());
    }
};

// The conversion the dispatch finds for the pair under a feature set (not every pair is a pipeline transform).
bool convert_with(uint32_t features, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    auto state = create_transform_state({1, nullptr, false});
    state->cpu_features = features;
    state->backends = std::make_unique<backend_list>(collect_backend_tables(features));
    const auto fn = find_conversion(*state, dst, src);
    if (fn == nullptr)
        return false;
    fn(dst, src);
    return true;
}

// Wide samples are joined low byte first, so the bytes 44 and 1 read as 44 + 256 = 300. A single
// byte left over at the end is skipped. Both vectors must have the same length.
int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool wide_samples)
{
    int largest = 0;
    const size_t step = wide_samples ? 2 : 1;
    for (size_t i = 0; i + step <= a.size(); i += step) {
        const int va = wide_samples ? a[i] | a[i + 1] << 8 : a[i];
        const int vb = wide_samples ? b[i] | b[i + 1] << 8 : b[i];
        largest = std::max(largest, std::abs(va - vb));
    }
    return largest;
}

class NeonDifferential : public testing::TestWithParam<differential_case>
{};

TEST_P(NeonDifferential, MatchesPortableWithinTheTolerance)
{
    const auto c = GetParam();
    // Only a destination of 16 bits per pixel is compared in two-byte samples. The rest go byte by
    // byte, where a tolerance of 0 means the same thing for samples of either size.
    const bool wide = img::bits_per_pixel(fcc(c.dst)) == 16;
    std::mt19937 random(1234);
    // A minimum of 1 would put width 0 in the list, which the w < 1 test drops, so such rows have
    // no narrow case. A minimum of 8 yields 9 twice, which only repeats that width on other random
    // pixels.
    std::vector<int32_t> widths = {c.min_width - 1, c.min_width, c.min_width + 1, 9, 13, 31, 32, 33, 64, 101};
    widths.erase(std::remove_if(widths.begin(), widths.end(),
                                [&](int32_t w) { return w < 1 || w % c.width_multiple != 0; }),
                 widths.end());
    for (const int32_t width : widths) {
        for (const int32_t height : {1, 3, 4}) {
            random_image src(c.src, width, height, random);
            owned_image neon(c.dst, width, height);
            owned_image portable(c.dst, width, height);
            const bool narrow = width < c.min_width;
            // The NEON table is asked directly, so that a refusal shows. The conversion below
            // can't reveal it, since a narrow image is served by the fallback there.
            EXPECT_EQ(pixel_convert::find_backend_conversion(get_neon_backend_table(), img::img_type_of(neon.desc),
                                                             img::img_type_of(src.desc)) == nullptr,
                      narrow)
                << width;
            // Narrow images need the set with both backends, because with 8 alone no conversion
            // would be found and this would fail. Both sides then run the portable row, so the
            // results must be equal.
            ASSERT_TRUE(convert_with(narrow ? 15u : 8u, neon.desc, src.desc));
            ASSERT_TRUE(convert_with(1, portable.desc, src.desc));
            EXPECT_LE(largest_difference(neon.bytes, portable.bytes, wide), narrow ? 0 : c.tolerance)
                << c.dst << " <- " << c.src << " " << width << "x" << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NeonDifferential, testing::ValuesIn(differential_cases),
                         [](const testing::TestParamInfo<differential_case>& info) {
                             // Some format codes end in a space, which a test name may not
                             // contain: "Y16 " from "RGB6" becomes "Y16__from_RGB6". Each pair may
                             // appear only once in the table, or two tests would share a name.
                             std::string name = std::string(info.param.dst) + "_from_" + info.param.src;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
