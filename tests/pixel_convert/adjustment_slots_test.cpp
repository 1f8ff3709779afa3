/*
 * Two kinds of checks on the portable backend's image adjustments. The first tests call the
 * resolvers in the backend table with descriptions of a destination and source, and compare what
 * comes back with an expected answer: a kernel pointer, or null where the format or size is
 * refused. The later ones call kernels directly on images of a few pixels whose results are worked
 * out by hand. Where a kernel writes to a separate destination, that image gets spare bytes so
 * that a write past a line shows up.
 */
#include "conversion_test_support.h"

#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/portable/colour_adjustment.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/transform_params.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert::portable;

struct pair_case
{
    const char* dst;
    const char* src;
    // Height is shared by both images, so a size mismatch in these cases is a mismatch of widths.
    int32_t dst_w, src_w, height;
    // True when the resolver must return some kernel; the comparison is against null, so which
    // kernel it is stays unchecked.
    bool served;
};

TEST(AdjustmentSlots, SharpnessDenoiseNeedsOneFormatAndSize)
{
    const auto backend = get_portable_backend_table();
    // Each refused case breaks one condition: two different mono formats of equal size, widths 8
    // and 9 of one format, and a colour format whose two sides match.
    for (const auto& c : {pair_case{"Y800", "Y800", 8, 8, 8, true}, pair_case{"YU8p", "YU8p", 1, 1, 1, true},
                          pair_case{"Y16 ", "Y16 ", 9, 9, 3, true}, pair_case{"YUGp", "YUGp", 8, 8, 8, true},
                          pair_case{"Y800", "YU8p", 8, 8, 8, false}, pair_case{"Y800", "Y800", 8, 9, 8, false},
                          pair_case{"BGR3", "BGR3", 8, 8, 8, false}})
        EXPECT_EQ(backend.find_sharpness_denoise(type_of(c.dst, c.dst_w, c.height),
                                                 type_of(c.src, c.src_w, c.height)) != nullptr,
                  c.served)
            << c.dst << " <- " << c.src;
}

TEST(AdjustmentSlots, TonemappingAcceptsMonoAtAnySizeAndBayerFrom2x2)
{
    const auto backend = get_portable_backend_table();
    struct one
    {
        const char* name;
        int32_t w, h;
        bool served;
    };
    // The Bayer sizes probe each dimension separately: 1x480 fails on width, 2x1 fails on height,
    // and 2x2 is the smallest accepted. "BGAp" and "BGR3" are large enough, so they are refused
    // for their format.
    for (const auto& c : {one{"Y800", 1, 1, true}, one{"Y16 ", 1, 1, true}, one{"RGGB", 1, 480, false},
                          one{"RGGB", 2, 2, true}, one{"BG16", 2, 1, false}, one{"GB16", 640, 480, true},
                          one{"BAf0", 2, 2, true}, one{"BGAp", 64, 64, false}, one{"BGR3", 8, 8, false}})
        EXPECT_EQ(backend.find_tonemapping(type_of(c.name, c.w, c.h)) != nullptr, c.served) << c.name << " " << c.w;
}

TEST(AdjustmentSlots, ColourSlotsHandOutTheirKernelByFormat)
{
    const auto backend = get_portable_backend_table();
    struct one
    {
        // The resolver under test travels with the case, so one loop covers three table slots. A
        // null expectation means the slot must refuse the format.
        pixel_convert::adjustment_resolver slot;
        const char* name;
        pixel_convert::adjustment_fn expected;
    };
    const auto wb = backend.find_whitebalance;
    const auto bc = backend.find_brightness_contrast;
    const auto sh = backend.find_saturation_hue;
    // All four mosaic phases of one sample type share a kernel, so the returned pointer says
    // nothing about the phase. The null cases include packed and 12-bit mosaics as well as plain
    // mono and colour formats.
    for (const auto& c : {
             one{wb, "GRBG", whitebalance_bayer8},       one{wb, "BA81", whitebalance_bayer8},
             one{wb, "RGGB", whitebalance_bayer8},       one{wb, "GBRG", whitebalance_bayer8},
             one{wb, "BG16", whitebalance_bayer16},      one{wb, "BA16", whitebalance_bayer16},
             one{wb, "GB16", whitebalance_bayer16},      one{wb, "RG16", whitebalance_bayer16},
             one{wb, "BGf0", whitebalance_bayer_float},  one{wb, "BAf0", whitebalance_bayer_float},
             one{wb, "GBf0", whitebalance_bayer_float},  one{wb, "RGf0", whitebalance_bayer_float},
             one{wb, "BG12", nullptr},                   one{wb, "Y800", nullptr},
             one{wb, "BGAP", nullptr},                   one{wb, "BGR3", nullptr},
             one{bc, "YU8p", brightness_contrast_8},     one{bc, "Y800", brightness_contrast_8},
             one{bc, "YUGp", brightness_contrast_16},    one{bc, "Y16 ", brightness_contrast_16},
             one{bc, "Y12 ", nullptr},                   one{bc, "I420", nullptr},
             one{bc, "RGGB", nullptr},                   one{bc, "BGR4", nullptr},
             one{sh, "YU8p", saturation_hue_8},          one{sh, "YUGp", saturation_hue_16},
             one{sh, "Y800", nullptr},                   one{sh, "YUfp", nullptr},
             one{sh, "I420", nullptr},                   one{sh, "BGR3", nullptr},
         }) {
        // No size condition: the smallest and an odd-sized image get the same answer.
        EXPECT_EQ(c.slot(type_of(c.name, 1, 1)), c.expected) << c.name;
        EXPECT_EQ(c.slot(type_of(c.name, 641, 479)), c.expected) << c.name;
    }
}

TEST(AdjustmentSlots, FloatToByteServesItsSixPairs)
{
    const auto backend = get_portable_backend_table();
    // The mosaic names of a matching pair do not always share their first letters: "BA81" goes
    // with "BGf0", and "GRBG" with "BAf0". The last two cases fail for a different phase and for
    // widths 4 and 5.
    for (const auto& c : {pair_case{"BA81", "BGf0", 4, 4, 2, true}, pair_case{"GBRG", "GBf0", 4, 4, 2, true},
                          pair_case{"GRBG", "BAf0", 4, 4, 2, true}, pair_case{"RGGB", "RGf0", 4, 4, 2, true},
                          pair_case{"Y800", "MONf", 4, 4, 2, true}, pair_case{"RAW1", "RAWf", 4, 4, 2, true},
                          pair_case{"BA81", "RGf0", 4, 4, 2, false}, pair_case{"Y800", "MONf", 4, 5, 2, false}})
        EXPECT_EQ(backend.find_pwl_fccfloat_to_fcc8(type_of(c.dst, c.dst_w, c.height),
                                                    type_of(c.src, c.src_w, c.height)) != nullptr,
                  c.served)
            << c.dst << " <- " << c.src;
    // These slots are only checked to be filled; nothing is called through them here.
    EXPECT_NE(backend.apply_k418_pixelfix, nullptr);
    EXPECT_NE(backend.apply_2x2_smooth_y8, nullptr);
}

TEST(FloatToByteWithGain, RoundsAndSaturates)
{
    struct gain_case
    {
        float gain_db, value;
        uint8_t expected;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // With no gain, 0.5 scales to 127.5 and must become 128. A gain of 6.0206 dB doubles the
    // value, so 0.6 becomes 1.2 and saturates at 255. Infinities, 1e30 and NaN are here because
    // converting a float outside the integer's range is undefined in C++: the kernel has to limit
    // the value before the cast, and NaN, for which every ordered comparison is false, must end up
    // as 0.
    for (const auto& c : {gain_case{0.f, 0.5f, 128}, gain_case{0.f, 1.f, 255}, gain_case{0.f, -0.2f, 0},
                          gain_case{6.0206f, 0.6f, 255}, gain_case{0.f, inf, 255}, gain_case{0.f, -inf, 0},
                          gain_case{0.f, std::numeric_limits<float>::quiet_NaN(), 0}, gain_case{0.f, 1e30f, 255}}) {
        test_image src("MONf", 1, 1), dst("Y800", 1, 1, 2);
        // Copying the bytes stores the float's exact bit pattern, NaN included, without writing
        // through a cast pointer.
        std::memcpy(src.row(0), &c.value, 4);
        pixel_convert::transform_params p;
        p.gain_db = c.gain_db;
        float_to_u8_with_gain(dst.descriptor(), src.descriptor(), p);
        EXPECT_EQ(dst.row(0)[0], c.expected) << c.value << " at " << c.gain_db << " dB";
        EXPECT_TRUE(dst.guard_intact());
    }
}

TEST(Smooth2x2, EveryResultFromUnchangedValues)
{
    test_image image("Y800", 2, 2, 1);
    image.row(0)[0] = 10;
    image.row(0)[1] = 20;
    image.row(1)[0] = 30;
    image.row(1)[1] = 41;
    // The filter works in place. Only the top left pixel has neighbours to the right, below and
    // diagonally: 10 + 20 + 30 + 41 = 101, and a quarter of that, rounded down, is 25. The last
    // column and the last row keep their values.
    smooth_2x2_y8(image.descriptor());
    EXPECT_EQ(line_of(image, 0), bytes({25, 20}));
    EXPECT_EQ(line_of(image, 1), bytes({30, 41}));

    // With a width of 1 no pixel has a right neighbour, so the first pixel must stay as it was.
    test_image narrow("Y800", 1, 3);
    narrow.row(0)[0] = 9;
    smooth_2x2_y8(narrow.descriptor());
    EXPECT_EQ(narrow.row(0)[0], 9);
}

TEST(GreenFilter, ChosenForBayerFrom4x4)
{
    EXPECT_EQ(choose_bayer_green_filter(type_of("RGGB", 4, 4), type_of("RGGB", 4, 4)), &bayer_green_filter_u8);
    EXPECT_EQ(choose_bayer_green_filter(type_of("BG16", 4, 4), type_of("BG16", 4, 4)), &bayer_green_filter_u16);
    // The refusals in turn: a width below 4, a format that is no mosaic, heights 8 and 6, and two
    // mosaics of different depth.
    EXPECT_EQ(choose_bayer_green_filter(type_of("RGGB", 3, 4), type_of("RGGB", 3, 4)), nullptr);
    EXPECT_EQ(choose_bayer_green_filter(type_of("Y800", 8, 8), type_of("Y800", 8, 8)), nullptr);
    EXPECT_EQ(choose_bayer_green_filter(type_of("RGGB", 8, 8), type_of("RGGB", 8, 6)), nullptr);
    EXPECT_EQ(choose_bayer_green_filter(type_of("RGGB", 8, 8), type_of("BG16", 8, 8)), nullptr);
}

TEST(GreenFilter, OnlyGreenSitesChange)
{
    test_image src("RGGB", 6, 5), dst("RGGB", 6, 5, 2);
    // Since x stays below 10, every pixel starts with its own value, and a sample copied from the
    // wrong place is noticed.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            src.row(y)[x] = static_cast<uint8_t>(10 * y + x);
    // Column 1 of row 2 is a green site, and the four pixels set after it are its diagonal
    // neighbours, which are green too. The centre counts four times and each diagonal once: 4 *
    // 100 + 0 + 0 + 0 + 8, plus 4 for rounding, divided by 8 gives 51.
    src.row(2)[1] = 100;
    src.row(1)[0] = src.row(1)[2] = src.row(3)[0] = 0;
    src.row(3)[2] = 8;
    bayer_green_filter_u8(dst.descriptor(), src.descriptor());
    EXPECT_EQ(dst.row(2)[1], 51); // (400 + 8 + 4) >> 3
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool green = (x + y) % 2 == 1;
            // Marks the sites the loop leaves unchecked; it does not prove that they changed. Red
            // and blue sites, the first and last rows and the last two columns must be exact
            // copies of the source.
            const bool filtered = green && y > 0 && y < 4 && x < 4;
            if (!filtered) {
                EXPECT_EQ(dst.row(y)[x], src.row(y)[x]) << x << "," << y;
            }
        }
    EXPECT_TRUE(dst.guard_intact());
}

} // namespace
} // namespace pixel_convert_test
