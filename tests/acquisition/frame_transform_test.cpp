/*
 * Checks what a source image becomes in a stream buffer: moved by the offsets, changed by effects,
 * converted to the buffer's format, or copied when both share one format. The tests lay image
 * descriptors over plain memory, run transform_image or copy_plain_image and compare bytes, with
 * tables supplying offsets and paths and two tests walking through lists of pixel formats. Many
 * destinations are prefilled with nonzero bytes, so a byte that was not written shows up. Each run
 * gets a fresh stream_runtime_state, which keeps runs independent.
 */
#include "bgr_image.h"

#include "virtual_camera/DevicePixelFormats.h"
#include "virtual_camera/FrameTransform.h"
#include "virtual_camera/ImageOffsets.h"
#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc.h>
#include <img/fourcc_names.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img_pipe/transform_table.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace VirtualCamera;
using pixel = std::array<uint8_t, 3>;

namespace {

struct offset_case
{
    const char* name;
    int32_t offset_x, offset_y;
};

class Offsets : public testing::TestWithParam<offset_case> {};

// Buffer pixel (x, y) shows source pixel (x - offset_x, y - offset_y) where that exists, zero elsewhere.
TEST_P(Offsets, MoveThePictureInsideTheBuffer)
{
    const auto& c = GetParam();
    device_properties p;
    p.OffsetX = c.offset_x;
    p.OffsetY = c.offset_y;
    auto src = bgr_image::numbered(40, 20);
    bgr_image dst{40, 20};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Worked out in 64 bits: in the MostNegative case 0 - INT32_MIN is 2147483648, one
            // more than int32_t holds. The cast back to 32 bits happens only for positions known
            // to lie inside the source.
            const int64_t sx = int64_t{x} - c.offset_x;
            const int64_t sy = int64_t{y} - c.offset_y;
            const bool inside = sx >= 0 && sx < 40 && sy >= 0 && sy < 20;
            ASSERT_EQ(dst.at(x, y), (inside ? src.at(int32_t(sx), int32_t(sy)) : pixel{0, 0, 0})) << x << "," << y;
        }
}

// With Right, columns 10 to 39 show source columns 0 to 29 and the first ten are black; with Left,
// columns 0 to 29 show 10 to 39. The last two cases push the whole picture out, and INT32_MIN
// cannot be negated in 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, Offsets,
                         testing::Values(offset_case{"None", 0, 0}, offset_case{"Right", 10, 0},
                                         offset_case{"Left", -10, 0}, offset_case{"DownLeft", -3, 5},
                                         offset_case{"BeyondTheImage", 50, 0},
                                         offset_case{"MostNegative", INT32_MIN, INT32_MIN}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(ShiftImageRegion, IgnoresNegativeShiftsAndEmptyImages)
{
    auto image = bgr_image::numbered(4, 4);
    auto view = image.view();
    shift_image_region(view, -1, 0);
    EXPECT_EQ(view.width, 4);
    img::img_descriptor empty;
    shift_image_region(empty, 1, 1);
    EXPECT_EQ(empty.width, 0);
    // The view shrinks to what lies beyond its new corner: 4 - 1 = 3 columns and 4 - 2 = 2 rows,
    // with the data pointer moved to pixel (1, 2).
    shift_image_region(view, 1, 2);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.planes[0].data, image.pixel(1, 2));
}

TEST(TransformImage, NeutralEffectsConvertTheSourceUnchanged)
{
    device_properties p; // transform enabled, every effect neutral
    auto src = bgr_image::numbered(16, 8);
    bgr_image dst{16, 8};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    EXPECT_EQ(dst.bytes, src.bytes);
    EXPECT_NE(runtime.transform_context, nullptr);
}

TEST(TransformImage, AppliesEffectsWithoutTouchingTheSource)
{
    device_properties p;
    p.ReverseX = true;
    p.BlackLevel = 10;
    auto src = bgr_image::numbered(8, 2);
    const auto original = src.bytes;
    bgr_image dst{8, 2};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    EXPECT_EQ(src.bytes, original);
    // ReverseX maps column 0 to 8 - 1 - 0 = 7, so this is source pixel (7, 1) with the black level
    // applied.
    EXPECT_EQ(dst.at(0, 1), (pixel{17, 11, 17}));
}

TEST(TransformImage, AFormatWithoutConversionLeavesTheBufferAlone)
{
    device_properties p;
    auto src = bgr_image::numbered(16, 8);
    // Polarized layouts are drawn, never converted from colour.
    std::vector<uint8_t> polarized(16 * 8, 0);
    const auto dst = img::make_img_descriptor(img::make_fourcc("P180"), 16, 8, 16 * 8, 0, polarized.data(), 16);
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst);
    EXPECT_EQ(polarized, std::vector<uint8_t>(16 * 8, 0));
}

struct clearing_case
{
    const char* name;
    const char* fourcc;
    int32_t bytes_per_pixel;
    int32_t padding; // bytes after each line
    int32_t offset_x, offset_y;
    bool effects;
    bool plain; // the plain path: the source is in the buffer's format
};

class BufferClearing : public testing::TestWithParam<clearing_case> {};

// A buffer is written once: whatever it held before, every byte ends as it would in a buffer cleared first.
TEST_P(BufferClearing, OldContentsNeverShow)
{
    const auto& c = GetParam();
    device_properties p;
    p.OffsetX = c.offset_x;
    p.OffsetY = c.offset_y;
    p.Gain = c.effects ? 3.0 : 0.0;
    p.ReverseY = c.effects;
    constexpr int32_t w = 12;
    constexpr int32_t h = 6;
    const auto fourcc = img::make_fourcc(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]);
    const int32_t pitch = w * c.bytes_per_pixel + c.padding;
    auto src = bgr_image::numbered(w, h);
    std::vector<uint8_t> plain_src(static_cast<std::size_t>(pitch * h));
    // The pattern also fills the source's own line padding, so a copy of whole pitches would carry
    // these bytes into the buffer's padding, which must be zero.
    for (std::size_t i = 0; i < plain_src.size(); ++i)
        plain_src[i] = static_cast<uint8_t>(i * 13 + 1);
    const auto plain_view = img::make_img_descriptor(fourcc, w, h, pitch * h, 0, plain_src.data(), pitch);

    const auto frame = [&](uint8_t old_contents) {
        std::vector<uint8_t> memory(static_cast<std::size_t>(pitch * h), old_contents);
        const auto dst = img::make_img_descriptor(fourcc, w, h, pitch * h, 0, memory.data(), pitch);
        stream_runtime_state runtime;
        if (c.plain)
            copy_plain_image(p, plain_view, dst);
        else
            transform_image(runtime, p, src.view(), dst);
        return memory;
    };
    const auto cleared_first = frame(0);
    // A byte left unwritten would be 0 in the reference but 0xEE or 0x11 in these runs, so
    // equality shows that old contents have no influence.
    EXPECT_EQ(frame(0xEE), cleared_first);
    EXPECT_EQ(frame(0x11), cleared_first);
    // The padding is zero.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t b = w * c.bytes_per_pixel; b < pitch; ++b)
            ASSERT_EQ(cleared_first[static_cast<std::size_t>(y * pitch + b)], 0) << y << "," << b;
}

// BgrEffectsBeyond moves 40 columns in a 12-column image and PlainMonoBeyond 9 rows in a 6-row
// one, so the whole buffer is uncovered. PlainWordsShifted has 2 bytes per pixel: its pitch is 12
// * 2 + 2 = 26, and its shift of 3 pixels is 6 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferClearing,
    testing::Values(clearing_case{"Bgr", "BGR3", 3, 0, 0, 0, false, false},
                    clearing_case{"BgrPadded", "BGR3", 3, 3, 0, 0, false, false},
                    clearing_case{"BgrShifted", "BGR3", 3, 1, 4, -2, false, false},
                    clearing_case{"BgrEffectsShifted", "BGR3", 3, 2, -3, 2, true, false},
                    clearing_case{"BgrEffectsBeyond", "BGR3", 3, 0, 40, 0, true, false},
                    clearing_case{"MonoConverted", "Y800", 1, 2, 2, 1, false, false},
                    clearing_case{"MonoEffectsConverted", "Y800", 1, 0, -1, -1, true, false},
                    clearing_case{"PlainMono", "Y800", 1, 3, 5, 3, false, true},
                    clearing_case{"PlainMonoBeyond", "Y800", 1, 1, 0, -9, false, true},
                    clearing_case{"PlainWordsShifted", "Y16 ", 2, 2, -3, 1, false, true}),
    [](const auto& info) { return std::string{info.param.name}; });

// How a frame reaches the buffer: converted from BGR24, converted with an effect on (in bands), or copied in the
// buffer's own format.
enum class frame_path { converted, effected, plain };

struct uncovered_case
{
    const char* name;
    frame_path path;
    int32_t offset_x, offset_y;
};

class UncoveredPixels : public testing::TestWithParam<uncovered_case> {};

// Every pixel the offsets uncover is the format's black, what the pipeline converts a black BGR24 pixel to (zeros
// where it converts nothing to the format); the line padding is zero. Whatever the buffer held before.
TEST_P(UncoveredPixels, AreTheBlackOfEveryFormat)
{
    const auto& c = GetParam();
    constexpr int32_t w = 32; // a whole number of every layout's pixel groups, as is the shift of 16
    constexpr int32_t h = 6;
    constexpr int32_t padding = 3;
    device_properties p;
    p.OffsetX = c.offset_x;
    p.OffsetY = c.offset_y;
    p.Gain = c.path == frame_path::effected ? 3.0 : 0.0;
    auto src = bgr_image::numbered(w, h);
    for (const uint32_t pfnc : device_pixel_formats) {
        const uint32_t fourcc = img::pfnc_to_fourcc(pfnc);
        SCOPED_TRACE(img::fourcc_name(fourcc));
        const int32_t line = img::line_bytes(fourcc, w);
        const int32_t pitch = line + padding;
        const auto buffer = [&](std::vector<uint8_t>& memory) {
            return img::make_img_descriptor(fourcc, w, h, pitch * h, 0, memory.data(), pitch);
        };
        // The expected black comes from the pipeline itself because a format may store black as
        // nonzero bytes, as YUV does with its neutral chroma.
        std::vector<uint8_t> black(static_cast<std::size_t>(pitch * h), 0);
        const auto state = img_pipe::create_transform_state({1, nullptr, false});
        bgr_image black_bgr{w, h};
        if (!img_pipe::transform_pipe(*state, buffer(black), black_bgr.view(), {0, 0}))
            std::ranges::fill(black, uint8_t{0});

        std::vector<uint8_t> frame(black.size(), 0xEE);
        stream_runtime_state runtime;
        if (c.path == frame_path::plain) {
            std::vector<uint8_t> plain(black.size(), 0x5A);
            copy_plain_image(p, buffer(plain), buffer(frame));
        } else {
            transform_image(runtime, p, src.view(), buffer(frame));
        }
        // The bytes of the uncovered columns: left of a positive shift, right of a negative one.
        const int32_t shift_bytes = img::line_bytes(fourcc, 16);
        // For an 8-bit format the line is 32 bytes and the shift 16, so a shift to the right
        // uncovers bytes 0 to 15 and one to the left bytes 16 to 31. Without a horizontal shift
        // the range is empty.
        const int32_t uncovered_from = c.offset_x < 0 ? line - shift_bytes : 0;
        const int32_t uncovered_to = c.offset_x > 0 ? shift_bytes : c.offset_x < 0 ? line : 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t b = 0; b < pitch; ++b) {
                const auto at = static_cast<std::size_t>(y * pitch + b);
                // Padding is tested first because uncovered rows have it too, and it is zero even
                // where the format's black is not. Rows count as uncovered at the top alone, which
                // fits a table without negative offset_y. Bytes showing the picture are not
                // compared.
                if (b >= line) {
                    ASSERT_EQ(frame[at], 0) << "padding " << y << "," << b;
                } else if (y < c.offset_y || (b >= uncovered_from && b < uncovered_to)) {
                    ASSERT_EQ(frame[at], black[at]) << "row " << y << ", byte " << b;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UncoveredPixels,
    testing::Values(uncovered_case{"ConvertedRight", frame_path::converted, 16, 0},
                    uncovered_case{"ConvertedDown", frame_path::converted, 0, 2},
                    uncovered_case{"ConvertedLeftAndDown", frame_path::converted, -16, 1},
                    uncovered_case{"EffectedRightAndDown", frame_path::effected, 16, 3},
                    uncovered_case{"EffectedLeft", frame_path::effected, -16, 0},
                    uncovered_case{"PlainRightAndDown", frame_path::plain, 16, 2},
                    uncovered_case{"PlainLeft", frame_path::plain, -16, 0}),
    [](const auto& info) { return std::string{info.param.name}; });

// With effects the frame goes through in bands of rows (effected, converted, overlaid); every single-plane format the
// pipeline makes from BGR8 gets the bytes of the whole-frame steps one after the other: the effects into a full
// image, its conversion with the offsets, the overlay.
TEST(TransformImage, BandsGiveTheBytesOfTheWholeFrameSteps)
{
    constexpr int32_t w = 497; // bands of 42 rows: the overlay's first line crosses a band edge
    // Without a vertical offset, 131 rows make three bands of 42 and a last one of 5, so a short
    // band is covered too.
    constexpr int32_t h = 131;
    constexpr int32_t padding = 3;
    bgr_image src{w, h};
    // With i * 131 alone the bytes would repeat every 256; the i / 7 term breaks that cycle, so
    // reading the wrong source rows is far more likely to show.
    for (std::size_t i = 0; i < src.bytes.size(); ++i)
        src.bytes[i] = static_cast<uint8_t>(i * 131 + i / 7);
    device_properties p;
    p.Gain = 2.5;
    p.Gamma = 0.8;
    p.VignetteEnable = true;
    // Row 0 now comes from source row 130, so a band cannot be handled as a small image of its
    // own: the first one reads from the far end of the source.
    p.ReverseY = true;
    p.GeneratorShowDeviceOverlay = true;
    const frame_stamp stamp{42, 123456789, true};

    const auto vignette = img_filter::filter::ffc::make_vignette_ffc_context(
        {p.VignetteParamAmount, p.VignetteParamPower, p.VignetteParamInnerOffset, p.VignetteParamOuterOffset}, w, h);
    // The plan receives the address of tone and the raw vignette pointer, so both must live until
    // render_effects returns.
    const auto tone = effects::make_tone_lut(effects::tone_parameters::of(p));
    bgr_image effected{w, h};
    std::vector<uint8_t> scratch;
    // Done once, ahead of the loops: the effects act on the BGR picture, while format and offsets
    // come in later with convert_to_stream_format.
    effects::render_effects(effects::make_effect_plan(p, vignette.get(), &tone), src.view(), effected.view(), 0, 0,
                            scratch);

    // BGR3 is added by hand to cover the case without a change of format. Formats with several
    // planes are dropped because the descriptors below are given a single data pointer and pitch.
    auto formats = img_pipe::transform_targets(img::make_fourcc("BGR3"));
    formats.push_back(img::make_fourcc("BGR3"));
    std::erase_if(formats, [](uint32_t fourcc) { return img::plane_count(fourcc) > 1; });
    // Keeps the test from passing on an empty or very short list.
    ASSERT_GE(formats.size(), 10u);
    for (const uint32_t fourcc : formats)
        for (const auto& [offset_x, offset_y] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{-2, -7}}) {
            p.OffsetX = offset_x;
            p.OffsetY = offset_y;
            const int32_t pitch = img::line_bytes(fourcc, w) + padding;
            const auto buffer = [&](std::vector<uint8_t>& memory) {
                return img::make_img_descriptor(fourcc, w, h, pitch * h, 0, memory.data(), pitch);
            };
            // The reference starts from zeros and the banded buffer from 0xEE, so the banded run
            // has to write every byte itself, line padding included.
            std::vector<uint8_t> expected(static_cast<std::size_t>(pitch * h), 0);
            const auto state = img_pipe::create_transform_state({1, nullptr, false});
            convert_to_stream_format(*state, effected.view(), buffer(expected), offset_x, offset_y);
            // Drawn into the converted buffer, after the offsets have been applied, so the text
            // does not move with the picture.
            auto expected_view = buffer(expected);
            img_overlay::draw_frame_information(expected_view, stamp.frame_id, stamp.timestamp_ns, stamp.complete);

            std::vector<uint8_t> banded(expected.size(), 0xEE);
            stream_runtime_state runtime;
            transform_image(runtime, p, src.view(), buffer(banded), stamp);
            EXPECT_EQ(banded, expected) << img::fourcc_name(fourcc) << " offsets " << offset_x << "," << offset_y;
        }
}

} // namespace
