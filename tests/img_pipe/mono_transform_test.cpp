/*
 * Checks the transforms from mono sources by building each expected image out of single steps and
 * comparing bytes with what the pipeline made. The helpers convert, sharpen and apply_gamma run
 * one step apiece, and a test chains them in the order the pipeline is expected to follow. Images
 * built with the same arguments must start with the same pixels, because the pipeline often runs
 * on one and the reference on its twin. The last test instead compares a kernel with itself under
 * two scratch sizes.
 */
#include "test_images.h"

#include <img_pipe/image_functions.h>
#include <img_pipe/lut_context.h>
#include <img_pipe/post_processing.h>
#include <img_pipe/profile_scope.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace img_pipe;
using impl::transform_helper::keep_pixels_flag;

transform_state_ptr camera_state()
{
    // A new state for each call, so that nothing a state holds, such as its scratch or its backend
    // list, carries over from one step to the next.
    return create_transform_state({1, nullptr, false});
}

bool pipe(const owned_image& dst, const owned_image& src, const transform_pipe_params& params)
{
    auto state = camera_state();
    tonemapping_result result;
    return transform_pipe(*state, dst.desc, src.desc, params, result);
}

// What the backends alone make of src: the reference the kernels' conversions are compared with.
void convert(const owned_image& dst, const img::img_descriptor& src)
{
    // The image functions are called here without transform_pipe, so the default options are
    // applied to the new state by hand first.
    auto state = camera_state();
    apply_transform_options(*state, {});
    // ASSERT_TRUE needs a void function, and a failure returns from this helper only: the calling
    // test goes on to its comparison.
    ASSERT_TRUE(functions::transform_image(*state, dst.desc, src));
}

void sharpen(const owned_image& dst, const img::img_descriptor& src, int32_t sharpness)
{
    auto state = camera_state();
    apply_transform_options(*state, {});
    // Denoise is 0, leaving sharpness as the one effect. Callers build dst with the same arguments
    // as the pipeline's destination, so that any bytes this step leaves alone compare equal too.
    functions::transform_sharpness_denoise(*state, dst.desc, src, sharpness, 0);
}

// Gamma through the state's own table, the way the mono chain applies it.
void apply_gamma(const img::img_descriptor& image, float gamma)
{
    auto state = camera_state();
    functions::apply_lut(*state, image, get_lut_context(*state, gamma));
}

transform_pipe_params with_gamma(float gamma)
{
    // Every other parameter keeps its default, and the defaults ask for nothing beyond the
    // conversion, so a difference in the result comes from gamma alone.
    transform_pipe_params p;
    p.gamma = gamma;
    return p;
}

transform_pipe_params with_sharpness(int32_t sharpness)
{
    transform_pipe_params p;
    p.sharpness = sharpness;
    return p;
}

// Records the scopes of one call on this thread.
class profiled {
public:
    profiled() : profiler_(create_scope_profiler()), previous_(set_thread_profiler(profiler_)) {}
    ~profiled()
    {
        // The earlier profiler goes back before this one is destroyed, otherwise the thread would
        // be left with a destroyed profiler.
        set_thread_profiler(previous_);
        destroy_scope_profiler(profiler_);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        // Each record is indented by one space per nesting level, so a test can check depth and
        // name in one string comparison.
        for (const auto& root : collect_profile_report(profiler_))
            for (const auto& record : root)
                out.push_back(std::string(static_cast<size_t>(record.depth), ' ') + record.name);
        return out;
    }

private:
    // Must stay declared before previous_: members are initialised in declaration order, and the
    // profiler has to exist before it is installed on the thread.
    scope_profiler* profiler_;
    scope_profiler* previous_;
};

TEST(MonoTransforms, DefaultsAreOneConversionAndLeaveTheSource)
{
    owned_image src("Y800", 8, 4);
    owned_image dst("BGR4", 8, 4);
    owned_image expected("BGR4", 8, 4);
    const auto before = src.bytes;
    std::vector<std::string> scopes;
    {
        // The block ends the recording before the reference conversion runs, whose scopes would
        // otherwise be counted. The names are copied out first because the profiler goes with the
        // block.
        profiled profile;
        ASSERT_TRUE(pipe(dst, src, {}));
        scopes = profile.names();
    }
    convert(expected, src.desc);
    EXPECT_EQ(dst.bytes, expected.bytes);
    EXPECT_EQ(src.bytes, before);
    // One outer scope, the kernel at depth 1 and a single backend conversion at depth 2. An extra
    // step with a scope of its own would raise the count.
    ASSERT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes[1], " img_pipe::impl::transform_helper::transform_MONO8_to_BGRx");
    // rfind from position 0 is a prefix test, so whatever follows the function name in the scope
    // is left open.
    EXPECT_EQ(scopes[2].rfind("  transform_image ", 0), 0u) << scopes[2];
}

TEST(MonoTransforms, GammaAdjustsTheSourceUnlessItsPixelsAreKept)
{
    owned_image adjusted("Y800", 8, 4);
    // The reference applies gamma to the mono pixels first and converts them afterwards.
    apply_gamma(adjusted.desc, 2.2f);
    owned_image expected("BGR3", 8, 4);
    convert(expected, adjusted.desc);

    owned_image src("Y800", 8, 4);
    owned_image dst("BGR3", 8, 4);
    ASSERT_TRUE(pipe(dst, src, with_gamma(2.2f)));
    // Without the flag the pipeline uses the source as its working image: src now holds the
    // gamma-adjusted pixels.
    EXPECT_EQ(src.bytes, adjusted.bytes);
    EXPECT_EQ(dst.bytes, expected.bytes);
    // The same call again adjusts the adjusted source once more, and gives another image.
    owned_image again("BGR3", 8, 4);
    ASSERT_TRUE(pipe(again, src, with_gamma(2.2f)));
    EXPECT_NE(again.bytes, dst.bytes);

    owned_image kept("Y800", 8, 4);
    // The flag forbids writing to the source, yet the output has to equal that of the unflagged
    // run, so the adjustment must take place in other memory.
    kept.desc.flags = keep_pixels_flag;
    const auto before = kept.bytes;
    owned_image kept_dst("BGR3", 8, 4);
    ASSERT_TRUE(pipe(kept_dst, kept, with_gamma(2.2f)));
    EXPECT_EQ(kept.bytes, before);
    EXPECT_EQ(kept_dst.bytes, expected.bytes);
}

TEST(MonoTransforms, Yv12IsI420WithItsChromaPlanesExchanged)
{
    for (const char* source : {"Y800", "Y16 ", "Y12p"}) {
        // Each run gets its own source, so the second conversion can't be affected by anything the
        // first one did to its input.
        owned_image src_a(source, 8, 6), src_b(source, 8, 6);
        owned_image i420("I420", 8, 6), yv12("YV12", 8, 6, 1);
        ASSERT_TRUE(pipe(i420, src_a, {})) << source;
        ASSERT_TRUE(pipe(yv12, src_b, {})) << source;
        // At 8x6 the luma plane takes 48 bytes and each chroma plane 4 * 3 = 12, 72 in all. The
        // I420 bytes 48 to 59 must turn up at 60 to 71 in YV12, and the other way round.
        const size_t luma = 48, chroma = 12;
        EXPECT_TRUE(std::equal(i420.bytes.begin(), i420.bytes.begin() + luma, yv12.bytes.begin())) << source;
        EXPECT_TRUE(std::equal(i420.bytes.begin() + luma, i420.bytes.begin() + luma + chroma,
                               yv12.bytes.begin() + luma + chroma))
            << source;
        EXPECT_TRUE(std::equal(i420.bytes.begin() + luma + chroma, i420.bytes.end(), yv12.bytes.begin() + luma))
            << source;
    }
}

TEST(MonoTransforms, DeepMonoSharpensOnlyThroughATemporary)
{
    owned_image src("Y12p", 16, 8);
    owned_image straight("Y800", 16, 8);
    ASSERT_TRUE(pipe(straight, src, {}));
    owned_image expected("Y800", 16, 8);
    convert(expected, src.desc);
    EXPECT_EQ(straight.bytes, expected.bytes);

    owned_image sharpened("Y800", 16, 8, 5);
    ASSERT_TRUE(pipe(sharpened, src, with_sharpness(10)));
    owned_image expected_sharp("Y800", 16, 8, 5);
    // The reference sharpens the finished Y800 conversion into a second image, which is the order
    // the pipeline must follow for a packed source.
    sharpen(expected_sharp, expected.desc, 10);
    EXPECT_EQ(sharpened.bytes, expected_sharp.bytes);
    // Shows that sharpness 10 changes the picture, so the equality above is not just two plain
    // conversions agreeing.
    EXPECT_NE(sharpened.bytes, straight.bytes);
}

TEST(MonoTransforms, DeepMonoRunsTheChainOnItsResult)
{
    for (const char* dst_format : {"Y800", "Y16 "}) {
        owned_image src("Y12 ", 8, 4);
        owned_image dst(dst_format, 8, 4);
        ASSERT_TRUE(pipe(dst, src, with_gamma(0.5f))) << dst_format;
        owned_image expected(dst_format, 8, 4);
        convert(expected, src.desc);
        // Gamma follows the conversion here and works on the destination, at 8 and at 16 bits
        // alike. A Y800 source converted to BGR3 has it the other way round.
        apply_gamma(expected.desc, 0.5f);
        EXPECT_EQ(dst.bytes, expected.bytes) << dst_format;
    }
}

TEST(MonoTransforms, DeepMonoToBgra32AdjustsItsMono8Temporary)
{
    owned_image src("Y16 ", 8, 4);
    const auto before = src.bytes;
    owned_image dst("BGR4", 8, 4);
    ASSERT_TRUE(pipe(dst, src, with_gamma(2.f)));
    // The expected road has two conversions with gamma between them: Y16 to Y800, gamma on the
    // 8-bit pixels, then Y800 to BGR4.
    owned_image mono8("Y800", 8, 4);
    convert(mono8, src.desc);
    apply_gamma(mono8.desc, 2.f);
    owned_image expected("BGR4", 8, 4);
    convert(expected, mono8.desc);
    EXPECT_EQ(dst.bytes, expected.bytes);
    // The source stays as it was even without the keep flag, since the temporary takes the gamma.
    EXPECT_EQ(src.bytes, before);
}

TEST(MonoTransforms, SameFormatCopiesThenAdjustsOrSharpens)
{
    owned_image src("Y800", 8, 4);
    const auto before = src.bytes;
    owned_image copy("Y800", 8, 4, 9);
    ASSERT_TRUE(pipe(copy, src, {}));
    EXPECT_EQ(copy.bytes, before);

    owned_image adjusted("Y800", 8, 4, 9);
    ASSERT_TRUE(pipe(adjusted, src, with_gamma(2.f)));
    owned_image expected("Y800", 8, 4);
    apply_gamma(expected.desc, 2.f);
    EXPECT_EQ(adjusted.bytes, expected.bytes);
    // With equal formats the gamma goes onto the copy in the destination, so an unflagged source
    // is unchanged too.
    EXPECT_EQ(src.bytes, before);

    auto params = with_sharpness(6);
    params.gamma = 2.f;
    // Sharpening reads one image and writes another, so gamma has to come before it, on something
    // other than the flagged source.
    src.desc.flags = keep_pixels_flag;
    owned_image sharpened("Y800", 8, 4, 9);
    ASSERT_TRUE(pipe(sharpened, src, params));
    owned_image expected_sharp("Y800", 8, 4, 9);
    sharpen(expected_sharp, expected.desc, 6);
    EXPECT_EQ(sharpened.bytes, expected_sharp.bytes);
    EXPECT_EQ(src.bytes, before);
}

TEST(MonoTransforms, ADestinationOfOtherDimensionsIsLeftUnchanged)
{
    for (const char* dst_format : {"Y800", "BGR4", "I420"}) {
        owned_image src("Y800", 8, 4);
        // Only the height differs, 6 against 4. Both are even, so "I420" is refused for the
        // mismatch and not for an odd size.
        owned_image dst(dst_format, 8, 6, 9);
        const auto before = dst.bytes;
        EXPECT_FALSE(pipe(dst, src, with_gamma(2.f))) << dst_format;
        EXPECT_EQ(dst.bytes, before) << dst_format;
    }
}

// Every step at once: the scratch the kernels take fits what their rows reserve, odd sizes included, so the
// result equals that of a state with room to spare. The pixel fix serves even widths and heights that are multiples
// of 4; at other sizes the empia fix is the first step.
TEST(MonoTransforms, EveryStepFitsTheReservedScratch)
{
    transform_pipe_params all;
    all.tonemapping = {.enable = true, .auto_factors = false};
    all.brightness = 20;
    all.contrast = 10;
    all.gamma = 1.5f;
    all.sharpness = 4;
    all.denoise = 2;
    struct pair
    {
        const char* src;
        const char* dst;
    };
    struct size
    {
        int32_t width, height;
    };
    for (const auto& c : {pair{"Y800", "BGR3"}, pair{"Y800", "BGR4"}, pair{"Y800", "I420"}, pair{"Y800", "YV12"},
                          pair{"Y800", "Y800"}, pair{"Y16 ", "Y16 "}, pair{"Y16 ", "Y800"}, pair{"Y10p", "Y16 "},
                          pair{"Y12P", "Y800"}, pair{"Y16 ", "BGR4"}, pair{"Y1DP", "BGR4"}, pair{"Y10 ", "I420"}})
        for (auto sz : {size{9, 7}, size{8, 8}})
            for (const uint32_t flags : {0u, keep_pixels_flag}) {
                // sz is a copy, so 9x7 becomes 9x6 for this pair alone and the next pair starts
                // from 9x7 again.
                if (img::img_descriptor_for_fourcc(fcc(c.dst)).height_multiple == 2)
                    sz.height &= ~1; // 4:2:0 rows come in pairs
                const std::string what = std::string(c.src) + " -> " + c.dst + " at " + std::to_string(sz.width) +
                                         "x" + std::to_string(sz.height) + " flags " + std::to_string(flags);
                owned_image src(c.src, sz.width, sz.height), roomy_src(c.src, sz.width, sz.height);
                src.desc.flags = roomy_src.desc.flags = flags;
                owned_image dst(c.dst, sz.width, sz.height, 9), roomy_dst(c.dst, sz.width, sz.height, 9);
                const auto before = dst.bytes;

                // Exactly one of the two fixes is on in each round: 8x8 takes the pixel fix, 9x7
                // and 9x6 the empia fix.
                all.pixelfix = sz.width % 2 == 0 && sz.height % 4 == 0;
                all.empia_fix = !all.pixelfix;

                auto exact = camera_state();
                // The lookup comes before the kernel call because it prepares the state's scratch
                // for this pair. The kernel is then called directly, with no further reservation
                // by the test.
                const auto kernel = find_transform(*exact, dst.desc, src.desc, {});
                ASSERT_NE(kernel, nullptr) << what;
                tonemapping_result result;
                EXPECT_TRUE(kernel(*exact, dst.desc, src.desc, all, result)) << what;

                auto roomy = camera_state();
                // The returned kernel is dropped: the call is made for what it sets up in this
                // state. The scratch then grows to 1 MiB beyond what the exact state has.
                find_transform(*roomy, roomy_dst.desc, roomy_src.desc, {});
                ASSERT_TRUE(roomy->scratch.reserve(exact->scratch.capacity() + (1 << 20)));
                EXPECT_TRUE(kernel(*roomy, roomy_dst.desc, roomy_src.desc, all, result)) << what;

                // A kernel that wrote nothing would leave both destinations equal, so the result
                // is first compared with the starting bytes.
                EXPECT_NE(dst.bytes, before) << what;
                EXPECT_EQ(dst.bytes, roomy_dst.bytes) << what;
                // The sources are compared as well, since without the keep flag the steps may
                // write into them.
                EXPECT_EQ(src.bytes, roomy_src.bytes) << what;
            }
}

} // namespace
