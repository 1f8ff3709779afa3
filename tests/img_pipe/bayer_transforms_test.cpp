/*
 * Checks transform_pipe on Bayer mosaics by comparing its output byte for byte with the same route
 * put together from single image functions. Both sides start from the same source pattern and a
 * destination filled with 99, so a skipped, added or reordered step shows as a difference. Most
 * tests run on a fresh portable state with one parameter set switched on at a time; two also
 * repeat their cases with the NEON features. The later tests cover refusals, which must leave the
 * destination untouched, sources that must not be written, and a run of each listed route with all
 * its steps enabled.
 */
#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/lut_context.h>
#include <img_pipe/post_processing.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace img_pipe;
namespace fn = img_pipe::functions;
using bytes = std::vector<uint8_t>;

// The image functions called directly on a state receive no options of their own, so the state
// itself has to be put on the portable backend before it is handed out.
transform_state_ptr portable_state()
{
    auto state = create_transform_state({1, nullptr, false});
    apply_transform_options(*state, {cpu_portable, 0});
    return state;
}

// Names the same feature set as portable_state, so that the pipe and the expectation built beside
// it run the same kernels. Tests for other backends overwrite options.cpu_features afterwards.
transform_pipe_params portable_params()
{
    transform_pipe_params params;
    params.options.cpu_features = cpu_portable;
    params.copy_if_no_transform = false;
    return params;
}

// The destination's bytes after one call on a fresh state and a fresh source (steps may balance it in place).
bytes piped(const char* dst_fourcc, const char* src_fourcc, int32_t width, int32_t height,
            const transform_pipe_params& params)
{
    // State and source are built anew on each call because balancing or tone mapping may write
    // into the source; a shared one would carry the changes of one call into the next comparison.
    auto state = portable_state();
    owned_image src(src_fourcc, width, height);
    owned_image dst(dst_fourcc, width, height, 99);
    tonemapping_result result;
    // EXPECT is used because the ASSERT macros need a function returning void. After a failure the
    // function still returns the destination's bytes, so the caller's comparison may fail as well.
    EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result)) << dst_fourcc << " from " << src_fourcc;
    return dst.bytes;
}

// Whether one call is refused: it answers false and leaves the destination as it was.
bool refused(const char* dst_fourcc, const char* src_fourcc, int32_t width, int32_t height,
             const transform_pipe_params& params)
{
    auto state = portable_state();
    owned_image src(src_fourcc, width, height);
    owned_image dst(dst_fourcc, width, height, 99);
    const auto before = dst.bytes;
    tonemapping_result result;
    // The pipe runs first and the bytes are compared only if it answered false, so a call that
    // succeeds counts as not refused whatever it wrote.
    return !transform_pipe(*state, dst.desc, src.desc, params, result) && dst.bytes == before;
}

// Expectations are built from the image functions on the same source pattern.
struct expectation
{
    // Direct calls in a test use this state, separate from the one piped() creates, so nothing
    // kept in a state can pass between the two sides of a comparison.
    transform_state_ptr state = portable_state();
    owned_image src;
    owned_image dst;

    // The destination gets the same fill of 99 as in piped(), so that bytes which no step writes
    // also agree when the whole buffers are compared.
    expectation(const char* dst_fourcc, const char* src_fourcc, int32_t width, int32_t height)
        : src(src_fourcc, width, height), dst(dst_fourcc, width, height, 99)
    {
    }
};

// The portable backend alone, and the NEON one before it (it hands the sizes below its minimum on).
constexpr uint32_t feature_sets[] = {cpu_portable, cpu_portable | cpu_armv8_neon_a64};

// Leaves the other parameters at their defaults, so the hue is the one difference from a plain
// transform_params.
transform_params with_hue(float hue)
{
    transform_params p;
    p.hue = hue;
    return p;
}

// Four settings select the route: the defaults take the edge demosaic, a hue takes the matrix
// demosaic straight to colour, a gamma goes through a planar image, and force_matrix_demosaic
// takes the matrix with nothing else changed.
TEST(BayerTransforms, Bayer8ToBgrTakesTheEdgeTheMatrixOrThePlanarRoute)
{
    auto params = portable_params();
    expectation edge("BGR3", "RGGB", 16, 8);
    ASSERT_TRUE(fn::transform_by_edge_to_dst(*edge.state, edge.dst.desc, edge.src.desc, transform_params{}));
    EXPECT_EQ(piped("BGR3", "RGGB", 16, 8, params), edge.dst.bytes);

    params.hue = 0.1f;
    expectation matrix("BGR3", "RGGB", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*matrix.state, matrix.dst.desc, matrix.src.desc, with_hue(0.1f)));
    EXPECT_EQ(piped("BGR3", "RGGB", 16, 8, params), matrix.dst.bytes);
    // Were both demosaics to give the same image, the two equalities above could not tell which
    // route the pipe took.
    EXPECT_NE(matrix.dst.bytes, edge.dst.bytes);

    // Starts again from the defaults, because the hue of 0.1 would otherwise stay set and alter
    // the planar expectation.
    params = portable_params();
    params.gamma = 2.f;
    expectation planar("BGR3", "RGGB", 16, 8);
    owned_image yuv("YU8p", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*planar.state, yuv.desc, planar.src.desc));
    // The lookup table works in place on the planar image, so it has to come after the demosaic
    // has filled it and before the conversion to BGR3 reads it.
    fn::apply_lut(*planar.state, yuv.desc, get_lut_context(*planar.state, 2.f));
    ASSERT_TRUE(fn::transform_image(*planar.state, planar.dst.desc, yuv.desc));
    EXPECT_EQ(piped("BGR3", "RGGB", 16, 8, params), planar.dst.bytes);

    params = portable_params();
    params.force_matrix_demosaic = true;
    expectation forced("BGR4", "RGGB", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*forced.state, forced.dst.desc, forced.src.desc));
    EXPECT_EQ(piped("BGR4", "RGGB", 16, 8, params), forced.dst.bytes);
}

// A sharpness of 8 with no denoising gives three steps: matrix demosaic to YU8p, filter into a
// second YU8p image, then conversion. Sharpening the finished BGR4 image would be another order
// and is not what the pipe is held to.
TEST(BayerTransforms, SharpeningRunsOnThePlanarImageBeforeItsConversion)
{
    auto params = portable_params();
    params.sharpness = 8;
    expectation e("BGR4", "GRBG", 16, 8);
    owned_image yuv("YU8p", 16, 8);
    owned_image sharpened("YU8p", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*e.state, yuv.desc, e.src.desc));
    ASSERT_TRUE(fn::transform_sharpness_denoise(*e.state, sharpened.desc, yuv.desc, 8, 0));
    ASSERT_TRUE(fn::transform_image(*e.state, e.dst.desc, sharpened.desc));
    EXPECT_EQ(piped("BGR4", "GRBG", 16, 8, params), e.dst.bytes);
}

// Rows of 16 / 2 bytes per chroma plane of a 16 x 8 "I420" or "YV12" image.
bytes chroma_plane(const owned_image& image, int plane)
{
    // Rows are gathered by pitch, leaving out any padding between them. For 16 x 8 that makes 4
    // rows of 8 bytes, 32 in all.
    const auto& p = image.desc.planes[static_cast<size_t>(plane)];
    bytes out;
    for (int32_t y = 0; y < image.desc.height / 2; ++y)
        out.insert(out.end(), p.data + y * p.pitch, p.data + y * p.pitch + image.desc.width / 2);
    return out;
}

// The defaults that lead to the edge demosaic for BGR3 lead to the matrix here. The YV12 image is
// checked against the I420 one: equal luma, with planes 1 and 2 exchanged.
TEST(BayerTransforms, Bayer8ToI420AlwaysTakesTheMatrixAndYv12ExchangesTheChroma)
{
    const auto params = portable_params();
    expectation e("I420", "RGGB", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*e.state, e.dst.desc, e.src.desc));

    auto state = portable_state();
    // One source serves both calls, which works because the parameters enable neither white
    // balance nor tone mapping, the steps that would change it in place.
    owned_image src("RGGB", 16, 8);
    owned_image i420("I420", 16, 8, 99);
    owned_image yv12("YV12", 16, 8, 99);
    tonemapping_result result;
    ASSERT_TRUE(transform_pipe(*state, i420.desc, src.desc, params, result));
    ASSERT_TRUE(transform_pipe(*state, yv12.desc, src.desc, params, result));
    EXPECT_EQ(i420.bytes, e.dst.bytes);
    // Compares 16 * 8 = 128 luma bytes in one run, which relies on luma rows that follow each
    // other without padding at this width.
    EXPECT_EQ(0, std::memcmp(yv12.desc.planes[0].data, i420.desc.planes[0].data, 16 * 8));
    EXPECT_EQ(chroma_plane(yv12, 1), chroma_plane(i420, 2));
    EXPECT_EQ(chroma_plane(yv12, 2), chroma_plane(i420, 1));
}

// The expected order is unpacking BG12 to the 8-bit mosaic BA81, balancing that mosaic in place,
// then the edge demosaic. Balancing has to come before the demosaic, which mixes neighbouring
// samples of different colours.
TEST(BayerTransforms, DeepBayerWithWhiteBalanceOnThePortableBackendUnpacksThenBalances)
{
    auto params = portable_params();
    params.wb_enable = true;
    params.wb_gains[0] = 2.f;
    params.wb_gains[2] = 0.5f;

    expectation e("BGR4", "BG12", 16, 8);
    owned_image mosaic("BA81", 16, 8);
    ASSERT_TRUE(fn::transform_image(*e.state, mosaic.desc, e.src.desc));
    // The gains are converted from the same params the pipe receives, so that the comparison tests
    // the order of the steps with identical gains.
    fn::apply_whitebalance(*e.state, mosaic.desc, impl::transform_helper::whitebalance_from_params(params));
    ASSERT_TRUE(fn::transform_by_edge_to_dst(*e.state, e.dst.desc, mosaic.desc, transform_params{}));
    EXPECT_EQ(piped("BGR4", "BG12", 16, 8, params), e.dst.bytes);
    // The same call without gains must differ; otherwise a pipe that ignored the white balance
    // could pass.
    EXPECT_NE(piped("BGR4", "BG12", 16, 8, portable_params()), e.dst.bytes);
}

// GB12 needs a 16-bit mosaic, GB16, in between, while BG16 already is one and goes straight into
// the matrix demosaic. Both keep their own colour order throughout.
TEST(BayerTransforms, DeepBayerToRgb64UnpacksAndDemosaicsByMatrix)
{
    expectation e("RGB6", "GB12", 16, 8);
    owned_image mosaic("GB16", 16, 8);
    ASSERT_TRUE(fn::transform_image(*e.state, mosaic.desc, e.src.desc));
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*e.state, e.dst.desc, mosaic.desc));
    EXPECT_EQ(piped("RGB6", "GB12", 16, 8, portable_params()), e.dst.bytes);

    expectation direct("RGB6", "BG16", 16, 8);
    ASSERT_TRUE(fn::transform_by_matrix_to_dst(*direct.state, direct.dst.desc, direct.src.desc));
    EXPECT_EQ(piped("RGB6", "BG16", 16, 8, portable_params()), direct.dst.bytes);
}

// On the matrix route a saturation beyond a million millions gives the image of that limit, an infinite one
// included (0 times infinity made the colour coefficients NaN, and the image black, and so did the largest finite
// floats): to colour and to I420, from 8-bit, packed and 16-bit mosaics, on both backends.
TEST(BayerTransforms, AnInfiniteOrHugeSaturationGivesTheImageOfItsLimit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float limit = 1e12f;
    const std::pair<const char*, const char*> pairs[] = {
        {"BGR4", "RGGB"}, {"BGR3", "GBRG"}, {"I420", "BA81"}, {"BGR4", "RG12"}, {"RGB6", "BG16"}, {"RGB6", "GRAp"}};
    // Each pair holds an extreme value and the limit it must act like, with its sign kept:
    // negative infinity has to match -1e12, not 1e12.
    const std::pair<float, float> saturations[] = {{inf, limit}, {-inf, -limit}, {largest, limit}, {-largest, -limit}};
    for (const uint32_t features : feature_sets)
        for (const auto& [dst, src] : pairs)
            for (const auto& [beyond, finite] : saturations) {
                auto given = portable_params(), limited = portable_params();
                // Both calls get the same features, so a difference can come only from the
                // saturation and not from two backends rounding differently.
                given.options.cpu_features = limited.options.cpu_features = features;
                given.saturation = beyond;
                limited.saturation = finite;
                const bytes image = piped(dst, src, 64, 8, given);
                EXPECT_EQ(image, piped(dst, src, 64, 8, limited))
                    << dst << " from " << src << ", saturation " << beyond << ", features " << features;
                // Guards against a saturation that is ignored: then the extreme and the limited
                // image would be equal to each other, but also to the image at default saturation.
                EXPECT_NE(image, piped(dst, src, 64, 8, portable_params())) << dst << " from " << src;
            }
}

// "RGB6" rows only two bytes apart from a multiple of 8 (the sample size is all the entry asks of a pitch): every
// deep mosaic converts row for row as into a plain image, and the padding stays. Narrow rows are written pixel by
// pixel, wider ones in blocks with their border columns after them.
TEST(BayerTransforms, DeepBayerToRgb64WritesRowsOfAnyEvenPitch)
{
    // 32 mosaic formats, each at two widths and with two feature sets, make 128 conversions. The
    // format stands in the failure messages because one wrong unpacker would otherwise be hard to
    // find.
    const char* const deep_mosaics[] = {"RG10", "BG10", "BA10", "GB10", "RGAp", "BGAp", "GRAp", "GBAp",
                                        "RGAP", "BGAP", "GRAP", "GBAP", "RG12", "BG12", "BA12", "GB12",
                                        "RGCp", "BGCp", "GRCp", "GBCp", "RGCP", "BGCP", "GRCP", "GBCP",
                                        "RGDP", "BGDP", "GRDP", "GBDP", "RG16", "BG16", "BA16", "GB16"};
    for (const uint32_t features : feature_sets)
        for (const char* src_fourcc : deep_mosaics)
            for (const int32_t width : {12, 48}) {
                auto params = portable_params();
                params.options.cpu_features = features;
                auto state = portable_state();
                const owned_image src(src_fourcc, width, 8, 5);
                owned_image plain("RGB6", width, 8, 99);
                // Two extra bytes follow each row: at width 12 the pixels take 96 bytes and the
                // pitch is 98, a multiple of 2 but not of 8. Code that assumes rows aligned to
                // whole pixels would fail here.
                pitched_image dst("RGB6", width, 8, 2, false, 99);
                // Taken before the conversion, so that the check at the end of the loop finds any
                // write beyond the end of a row.
                const auto padding = dst.padding();
                tonemapping_result result;
                ASSERT_TRUE(transform_pipe(*state, plain.desc, src.desc, params, result)) << src_fourcc;
                ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result)) << src_fourcc;
                // An RGB6 pixel takes 8 bytes, so a row has 96 bytes at width 12 and 384 at width
                // 48. The plain image has no padding, and its row y therefore starts at line * y.
                const auto line = static_cast<size_t>(8 * width);
                for (int32_t y = 0; y < 8; ++y)
                    EXPECT_EQ(dst.row(y), bytes(plain.bytes.begin() + static_cast<ptrdiff_t>(line * y),
                                                plain.bytes.begin() + static_cast<ptrdiff_t>(line * (y + 1))))
                        << src_fourcc << " " << width << " wide, features " << features << ", row " << y;
                EXPECT_EQ(dst.padding(), padding) << src_fourcc;
            }
}

// Mono output is taken from a full BGR3 image, not from the mosaic samples themselves. A deep
// mosaic is first reduced to 8 bits in the same colour order, then follows the same two steps.
TEST(BayerTransforms, MosaicsToMonoAreTheLumaOfTheEdgeDemosaic)
{
    expectation e("Y800", "GBRG", 16, 8);
    owned_image colour("BGR3", 16, 8);
    ASSERT_TRUE(fn::transform_by_edge_to_dst(*e.state, colour.desc, e.src.desc, transform_params{}));
    ASSERT_TRUE(fn::transform_image(*e.state, e.dst.desc, colour.desc));
    EXPECT_EQ(piped("Y800", "GBRG", 16, 8, portable_params()), e.dst.bytes);

    expectation deep("Y800", "GBAP", 16, 8);
    owned_image mosaic("GBRG", 16, 8);
    ASSERT_TRUE(fn::transform_image(*deep.state, mosaic.desc, deep.src.desc));
    // Reuses the colour image of the first half; the demosaic overwrites it with the second mosaic
    // before the luma is read.
    ASSERT_TRUE(fn::transform_by_edge_to_dst(*deep.state, colour.desc, mosaic.desc, transform_params{}));
    ASSERT_TRUE(fn::transform_image(*deep.state, deep.dst.desc, colour.desc));
    EXPECT_EQ(piped("Y800", "GBAP", 16, 8, portable_params()), deep.dst.bytes);
}

// With automatic factors off and no values given, the result must equal that of anchor 0.4,
// exponent 0.5 and scale 1. A scale of 0 switches the mapping off.
TEST(BayerTransforms, ManualToneMappingUsesItsDefaultsOrNothing)
{
    auto params = portable_params();
    params.tonemapping.enable = true;
    params.tonemapping.auto_factors = false;
    const auto with_defaults = piped("BGR3", "RGGB", 16, 8, params);

    params.tonemapping.anchor = 0.4f;
    params.tonemapping.exponent = 0.5f;
    params.tonemapping.scale = 1.f;
    EXPECT_EQ(piped("BGR3", "RGGB", 16, 8, params), with_defaults);
    EXPECT_NE(piped("BGR3", "RGGB", 16, 8, portable_params()), with_defaults);

    // The exponent is moved off its default as well, which shows that a zero scale gives the plain
    // image whatever exponent is set.
    params.tonemapping.exponent = 0.7f;
    params.tonemapping.scale = 0.f;
    EXPECT_EQ(piped("BGR3", "RGGB", 16, 8, params), piped("BGR3", "RGGB", 16, 8, portable_params()));
}

// Only enable is set, so the factors are left in automatic mode, and the caller learns of them
// through the optional result.
TEST(BayerTransforms, AutomaticToneMappingOnTheMosaicFillsTheResult)
{
    auto params = portable_params();
    params.tonemapping.enable = true;
    auto state = portable_state();
    owned_image src("RGGB", 16, 8);
    owned_image dst("BGR3", 16, 8);
    tonemapping_result result;
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result));
    // Asserted, because the next line reads through the optional and must not run when it is
    // empty.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->auto_factors);
}

// The pipe can stop a chain only if each step answers false when it has not run, so the steps are
// called here directly with sizes they cannot take.
TEST(BayerTransforms, DemosaicAndSharpeningStepsReportWhetherTheyRan)
{
    auto state = portable_state();
    owned_image odd("RGGB", 7, 5);
    owned_image odd_colour("BGR3", 7, 5, 99);
    const auto before = odd_colour.bytes;
    EXPECT_FALSE(fn::transform_by_edge_to_dst(*state, odd_colour.desc, odd.desc, transform_params{}));
    EXPECT_FALSE(fn::transform_by_matrix_to_dst(*state, odd_colour.desc, odd.desc));
    EXPECT_EQ(odd_colour.bytes, before);

    owned_image yuv("YU8p", 7, 5);
    owned_image other("YU8p", 6, 5);
    // The source is 7 wide and the destination 6, so the step must decline instead of filtering a
    // part of the image.
    EXPECT_FALSE(impl::transform_helper::apply_sharpness_denoise(*state, other.desc, yuv.desc, portable_params()));
    owned_image small("RGGB", 3, 3);
    owned_image filtered("RGGB", 3, 3);
    EXPECT_FALSE(impl::transform_helper::apply_bayer_green_filter(*state, filtered.desc, small.desc));
}

// The mono kernels run the same chain: smoothing outranks the empia fix, and on 16-bit mono neither runs.
TEST(BayerTransforms, TheMonoChainSmoothsBeforeAnyEmpiaFix)
{
    // Smoothing and the empia fix are tried alone and together. The combined image must equal the
    // smoothed one and differ from the fixed one, which shows that the fix gives way.
    auto smooth = portable_params();
    smooth.smooth_2x2 = true;
    auto empia = portable_params();
    empia.empia_fix = true;
    auto both = smooth;
    both.empia_fix = true;

    EXPECT_NE(piped("Y800", "Y800", 16, 8, smooth), piped("Y800", "Y800", 16, 8, portable_params()));
    EXPECT_EQ(piped("Y800", "Y800", 16, 8, both), piped("Y800", "Y800", 16, 8, smooth));
    EXPECT_NE(piped("Y800", "Y800", 16, 8, both), piped("Y800", "Y800", 16, 8, empia));
    // On Y16 both switches together must change nothing compared with the default parameters.
    EXPECT_EQ(piped("Y16 ", "Y16 ", 16, 8, both), piped("Y16 ", "Y16 ", 16, 8, portable_params()));
}

// Each case picks a size that one step in the chain cannot handle. The pipe must then refuse the
// whole call, neither skipping that step nor writing a partial result.
TEST(BayerTransforms, AChainStopsWhereAStepFindsNoImplementation)
{
    // The matrix demosaic needs 8 x 4, so the planar route of gamma has nothing to convert.
    auto gamma = portable_params();
    gamma.gamma = 2.f;
    // 6 x 2 is even and lies below the matrix demosaic's 8 x 4. The pipe must not fall back on the
    // edge demosaic, since the gamma would then be lost.
    EXPECT_TRUE(refused("BGR3", "RGGB", 6, 2, gamma));
    EXPECT_TRUE(refused("RGB6", "BG16", 6, 2, gamma));

    // The edge demosaic refuses odd sizes, so no luma is taken of an unwritten colour image.
    EXPECT_TRUE(refused("Y800", "RGGB", 7, 5, portable_params()));
    // Unpacking comes first here, so a step has already succeeded on scratch memory when the
    // demosaic declines; the destination still has to keep its fill.
    EXPECT_TRUE(refused("Y800", "BG12", 7, 5, portable_params()));

    // The green filter needs 4 x 4; the edge demosaic alone would take 4 x 2.
    auto filter = portable_params();
    filter.bayer_inplace_filter = true;
    // Shows that 4 x 2 works without the filter: the output differs from an untouched image of
    // 99s. The refusal on the next line is thus due to the filter alone.
    EXPECT_NE(piped("BGR3", "RGGB", 4, 2, portable_params()), owned_image("BGR3", 4, 2, 99).bytes);
    EXPECT_TRUE(refused("BGR3", "RGGB", 4, 2, filter));
    // The raw targets need no demosaic, so 3 x 3 is too small for the green filter only. With
    // white balance on as well, the call must not deliver an image that is balanced but
    // unfiltered.
    filter.wb_enable = true;
    filter.wb_gains[0] = 3.f;
    EXPECT_TRUE(refused("RAW1", "RGGB", 3, 3, filter));
    EXPECT_TRUE(refused("RG16", "RG16", 3, 3, filter));
    EXPECT_TRUE(refused("RAW2", "BG12", 3, 3, filter));
}

// Eight routes are tried with the source both wider and narrower than the destination, 16 and 24
// pixels. The narrower case would read past the source's rows, the wider one could pass unnoticed
// as a cropped image.
TEST(BayerTransforms, ADestinationOfOtherDimensionsIsLeftUnchanged)
{
    auto params = portable_params();
    // Several steps are switched on so that the size check has to hold before any of them, not
    // just on a plain conversion.
    params.wb_enable = true;
    params.gamma = 1.5f;
    params.sharpness = 2;
    const std::pair<const char*, const char*> routes[] = {{"BGR3", "RGGB"}, {"I420", "GRBG"}, {"RGB6", "BG12"},
                                                          {"RGB6", "BG16"}, {"Y800", "BG10"}, {"RAW1", "RGGB"},
                                                          {"RAW2", "BG12"}, {"BA81", "BGAP"}};
    for (const auto& [dst_fourcc, src_fourcc] : routes) {
        for (const auto& [dst_width, src_width] : {std::pair{16, 24}, std::pair{24, 16}}) {
            auto state = portable_state();
            owned_image src(src_fourcc, src_width, 8);
            owned_image dst(dst_fourcc, dst_width, 8, 99);
            const auto before = dst.bytes;
            tonemapping_result result;
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result));
            EXPECT_EQ(dst.bytes, before) << dst_fourcc << " " << dst_width << " from " << src_fourcc << " "
                                         << src_width;
        }
    }
}

TEST(BayerTransforms, RawTargetsAreBalancedOnlyFromAnUnpackedMosaicOrABayerDestination)
{
    auto params = portable_params();
    params.wb_enable = true;
    params.wb_gains[2] = 2.f;
    const auto wb = impl::transform_helper::whitebalance_from_params(params);

    // "BA81" to "RAW1" balances the samples as a blue-green mosaic.
    expectation copy("RAW1", "BA81", 10, 6);
    // The copied descriptor still refers to the pixels of copy.src, so balancing it changes
    // copy.src.bytes, which then serve as the expected output.
    auto mosaic = copy.src.desc;
    fn::apply_whitebalance(*copy.state, mosaic, wb);
    EXPECT_EQ(piped("RAW1", "BA81", 10, 6, params), copy.src.bytes);

    // A packed source to "RAW1" is unpacked only; to its 8-bit Bayer it is balanced too.
    expectation unpacked("RAW1", "BGAP", 12, 6);
    ASSERT_TRUE(fn::transform_image(*unpacked.state, unpacked.dst.desc, unpacked.src.desc));
    // Has to come before the balancing below, which changes unpacked.dst.bytes in place. The same
    // buffer is first the expectation without gains, then the one with them.
    EXPECT_EQ(piped("RAW1", "BGAP", 12, 6, params), unpacked.dst.bytes);
    auto balanced = unpacked.dst.desc;
    // A RAW1 image does not say which sample has which colour. Labelling the same bytes as BA81
    // gives the white balance the colour order of the BGAP source.
    balanced.fourcc = fcc("BA81");
    fn::apply_whitebalance(*unpacked.state, balanced, wb);
    EXPECT_EQ(piped("BA81", "BGAP", 12, 6, params), unpacked.dst.bytes);

    expectation wide("RAW2", "RG12", 10, 6);
    auto view = wide.dst.desc;
    // Unpacking and balancing go through an RG16 label on the RAW2 buffer, for the same reason.
    // Here the gains are expected in the raw output too.
    view.fourcc = fcc("RG16");
    ASSERT_TRUE(fn::transform_image(*wide.state, view, wide.src.desc));
    fn::apply_whitebalance(*wide.state, view, wb);
    EXPECT_EQ(piped("RAW2", "RG12", 10, 6, params), wide.dst.bytes);
}

// The flag must protect the source without changing the picture: the marked and the unmarked
// source have to give identical destinations, while only the unmarked one is altered.
TEST(BayerTransforms, ASourceMarkedToKeepItsPixelsIsNeverWritten)
{
    auto params = portable_params();
    params.wb_enable = true;
    params.wb_gains[0] = 2.f;
    params.tonemapping.enable = true;
    params.tonemapping.auto_factors = false;

    for (const auto& [src_fourcc, dst_fourcc] : {std::pair{"RGGB", "BGR3"}, std::pair{"RG16", "RGB6"}}) {
        auto state = portable_state();
        owned_image kept(src_fourcc, 16, 8);
        kept.desc.flags |= impl::transform_helper::keep_pixels_flag;
        const auto original = kept.bytes;
        owned_image from_kept(dst_fourcc, 16, 8);
        tonemapping_result result;
        ASSERT_TRUE(transform_pipe(*state, from_kept.desc, kept.desc, params, result));
        EXPECT_EQ(kept.bytes, original) << src_fourcc;

        // Without the mark the mosaic is balanced and tone-mapped in place, and the result is the same.
        owned_image plain(src_fourcc, 16, 8);
        owned_image from_plain(dst_fourcc, 16, 8);
        ASSERT_TRUE(transform_pipe(*state, from_plain.desc, plain.desc, params, result));
        // Confirms that these settings really write into an unmarked source; without this the
        // check on the marked one would prove nothing.
        EXPECT_NE(plain.bytes, original) << src_fourcc;
        EXPECT_EQ(from_plain.bytes, from_kept.bytes) << src_fourcc;
    }
}

// The source comes first here, whereas piped() and refused() take the destination first. Both are
// plain strings, so a swapped pair would still compile.
struct route
{
    const char* src;
    const char* dst;
    int32_t width;
    int32_t height;
};

// Test names must be unique and may hold only letters, digits and underscores. The route from RGGB
// to BGR3 at 18 x 6 becomes BGR3_from_RGGB_18x6.
std::string route_name(const testing::TestParamInfo<route>& info)
{
    std::string name = std::string{info.param.dst} + "_from_" + info.param.src + "_" +
                       std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    for (auto& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// Carries no state of its own; each route builds its images and state inside the test body.
class EveryTake : public testing::TestWithParam<route>
{
};

// With every step switched on, each route writes its destination: all of its scratch takes fitted, at sizes whose
// images are no multiple of the arena's granularity and, where the route allows, odd ones.
TEST_P(EveryTake, FitsTheReservedScratch)
{
    const auto& r = GetParam();
    auto params = portable_params();
    params.bayer_inplace_filter = true;
    params.wb_enable = true;
    params.wb_gains[1] = 1.5f;
    params.tonemapping.enable = true;
    params.tonemapping.auto_factors = false;
    params.sharpness = 4;
    params.denoise = 2;
    params.gamma = 0.8f;

    auto state = portable_state();
    owned_image src(r.src, r.width, r.height);
    // Since the source may not be written, balancing and tone mapping need a copy of the mosaic,
    // which adds to the scratch memory the route takes.
    src.desc.flags |= impl::transform_helper::keep_pixels_flag;
    owned_image dst(r.dst, r.width, r.height, 99);
    const auto before = dst.bytes;
    tonemapping_result result;
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result));
    // Proves only that something was written over the fill of 99; that the pixels are right is
    // left to the tests that compare with an expectation.
    EXPECT_NE(dst.bytes, before);
}

// The odd size 7 x 5 appears only with raw targets, because the demosaics refuse odd sizes. A new
// route should keep an even size, at least 8 x 4, if it demosaics.
INSTANTIATE_TEST_SUITE_P(Routes, EveryTake,
                         testing::Values(route{"RGGB", "BGR3", 18, 6}, route{"BA81", "BGR4", 18, 6},
                                         route{"GRBG", "I420", 18, 6}, route{"GBRG", "YV12", 18, 6},
                                         route{"BG12", "BGR3", 18, 6}, route{"RGAP", "BGR4", 20, 6},
                                         route{"GBCp", "YV12", 18, 6}, route{"BG16", "RGB6", 18, 6},
                                         route{"BA10", "RGB6", 18, 6}, route{"RGDP", "RGB6", 18, 6},
                                         route{"RGGB", "RAW1", 7, 5}, route{"GB16", "RAW2", 7, 5},
                                         route{"BG12", "RAW2", 7, 5}, route{"GRBG", "Y800", 18, 6},
                                         route{"BG10", "Y800", 18, 6}, route{"RGCP", "RGGB", 18, 6}),
                         route_name);

} // namespace
