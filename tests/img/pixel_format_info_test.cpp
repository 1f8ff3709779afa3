/*
 * Pins what the library derives from a FourCC: bits per pixel, format flags and planes, then the
 * line, plane and image sizes that follow from them, and last the descriptors that allocate_image
 * lays over a block. The later expectations build on the earlier ones, so a wrong bit count or
 * plane layout also shows up as wrong sizes and plane offsets. Planar formats differ throughout:
 * their bits per pixel cover the planes together, while line helpers go by one plane.
 */
#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace {

using img::make_fourcc;

// Reads exactly four characters, so shorter codes need their padding space, as in "Y16 ". The case
// tables keep the text instead of the number so that it can also serve as a test name.
uint32_t fourcc_of(const char* text)
{
    return make_fourcc(text[0], text[1], text[2], text[3]);
}

TEST(FourCC, FirstCharacterIsTheLowestByte)
{
    // 'Y' is 0x59 and ends up lowest, then '8' as 0x38 and two '0' as 0x30, which reads 0x30303859
    // as a number.
    EXPECT_EQ(make_fourcc("Y800"), 0x30303859u);
    EXPECT_EQ(make_fourcc("BGR3"), 0x33524742u);
}

// The cases fill this by position, and the six bools are neighbours of one type, so a swapped pair
// compiles and shows up as a failing test at best.
struct format_case
{
    const char* fourcc;
    int32_t bits;
    bool mono, yuv, is_float, hsv, polarization, pwl;
    int32_t width_multiple, height_multiple, planes;
};

class PixelFormatInfo : public testing::TestWithParam<format_case>
{};

TEST_P(PixelFormatInfo, DescribesTheLayout)
{
    const auto& c = GetParam();
    const auto info = img::img_descriptor_for_fourcc(fourcc_of(c.fourcc));
    EXPECT_EQ(info.bits_per_pixel, c.bits);
    EXPECT_EQ(info.is_mono, c.mono);
    EXPECT_EQ(info.is_yuv, c.yuv);
    EXPECT_EQ(info.is_float, c.is_float);
    EXPECT_EQ(info.is_hsv, c.hsv);
    EXPECT_EQ(info.is_polarization, c.polarization);
    EXPECT_EQ(info.is_pwl, c.pwl);
    EXPECT_EQ(info.width_multiple, c.width_multiple);
    EXPECT_EQ(info.height_multiple, c.height_multiple);
    EXPECT_EQ(info.plane_count, c.planes);
}

// The bit counts of subsampled formats are averages: YV12 has 8 bits plus two planes of 8 at a
// quarter of the pixels, 8 + 2 + 2 = 12. The width multiple of packed formats is the smallest
// group that fills whole bytes: 4 pixels of 10 bits make 5 bytes, 2 of 12 bits make 3. Compressed
// MJPG has 0 bits, the unknown XYZW has -1, and both still report one plane.
INSTANTIATE_TEST_SUITE_P(Table, PixelFormatInfo,
                         testing::Values(format_case{"Y800", 8, true, false, false, false, false, false, 1, 1, 1},
                                         format_case{"Y16 ", 16, true, false, false, false, false, false, 1, 1, 1},
                                         format_case{"RAW3", 24, true, false, false, false, false, false, 1, 1, 1},
                                         format_case{"Y10p", 10, true, false, false, false, false, false, 4, 1, 1},
                                         format_case{"Y1DP", 12, true, false, false, false, false, false, 2, 1, 1},
                                         format_case{"RAWf", 32, true, false, true, false, false, false, 1, 1, 1},
                                         format_case{"BA81", 8, false, false, false, false, false, false, 1, 1, 1},
                                         format_case{"RG12", 16, false, false, false, false, false, false, 1, 1, 1},
                                         format_case{"GRAP", 10, false, false, false, false, false, false, 4, 1, 1},
                                         format_case{"RGCp", 12, false, false, false, false, false, false, 2, 1, 1},
                                         format_case{"GBf0", 32, false, false, true, false, false, false, 1, 1, 1},
                                         format_case{"RGB6", 64, false, false, false, false, false, false, 1, 1, 1},
                                         format_case{"HSV4", 32, false, false, false, true, false, false, 1, 1, 1},
                                         format_case{"UYVY", 16, false, true, false, false, false, false, 2, 1, 1},
                                         format_case{"Y412", 12, false, true, false, false, false, false, 4, 1, 1},
                                         format_case{"YV12", 12, false, true, false, false, false, false, 2, 2, 3},
                                         format_case{"SGB6", 12, false, true, false, false, false, false, 2, 2, 2},
                                         format_case{"YUfp", 96, false, true, true, false, false, false, 1, 1, 3},
                                         format_case{"P2Cp", 12, false, false, false, false, true, false, 2, 2, 1},
                                         format_case{"ADC2", 128, false, false, false, false, true, false, 1, 1, 1},
                                         format_case{"ADp2", 16, false, false, false, false, true, false, 1, 1, 4},
                                         format_case{"PWL1", 12, false, false, false, false, false, true, 2, 1, 1},
                                         format_case{"PWL3", 16, false, false, false, false, false, true, 1, 1, 1},
                                         format_case{"MJPG", 0, false, false, false, false, false, false, 1, 1, 1},
                                         format_case{"XYZW", -1, false, false, false, false, false, false, 1, 1, 1}),
                         [](const auto& info) {
                             std::string name = info.param.fourcc;
                             // A space is not valid in a GoogleTest name, and this is the one case
                             // that has one.
                             return name == "Y16 " ? std::string{"Y16_"} : name;
                         });

TEST(PixelFormatInfo, FourCCZeroHasNoPlanes)
{
    // Zero is told apart from an unknown FourCC by its plane count of 0 instead of 1. The -1 bits
    // do not leak into the size, which is 0.
    const auto info = img::img_descriptor_for_fourcc(0);
    EXPECT_EQ(info.bits_per_pixel, -1);
    EXPECT_EQ(info.plane_count, 0);
    EXPECT_EQ(img::image_size_for_fourcc(0, 640, 480), 0);
}

TEST(PixelFormatInfo, PlanarLayoutsListTheirPlanes)
{
    const auto i420 = img::img_descriptor_for_fourcc(make_fourcc("I420"));
    // The last two numbers divide width and height, so {2, 2} is a plane with half the columns and
    // half the rows. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(i420.planes[0], (img::plane_info{make_fourcc("Y800"), 8, 1, 1}));
    EXPECT_EQ(i420.planes[1], (img::plane_info{make_fourcc("RAW1"), 8, 2, 2}));
    EXPECT_EQ(i420.planes[2], (img::plane_info{make_fourcc("RAW1"), 8, 2, 2}));
    EXPECT_EQ(i420.planes[3], img::plane_info{});

    const auto sgb6 = img::img_descriptor_for_fourcc(make_fourcc("SGB6"));
    EXPECT_EQ(sgb6.planes[1], (img::plane_info{make_fourcc("RAW2"), 16, 2, 2}));
    EXPECT_EQ(sgb6.planes[2], img::plane_info{});

    const auto adp1 = img::img_descriptor_for_fourcc(make_fourcc("ADp1"));
    // Goes over the whole array, so a single unused entry would fail here.
    for (const auto& plane : adp1.planes)
        EXPECT_EQ(plane, (img::plane_info{make_fourcc("RAW1"), 8, 1, 1}));

    const auto y800 = img::img_descriptor_for_fourcc(make_fourcc("Y800"));
    // A single-plane format leaves even entry 0 at its default; its layout is in the format's own
    // bits per pixel.
    EXPECT_EQ(y800.planes[0], img::plane_info{});
}

TEST(PixelFormatInfo, EveryFourCCOfThePfncTableIsDescribed)
{
    for (const auto& row : img::pfnc_fourcc_table) {
        SCOPED_TRACE(std::string{row.name});
        // An unknown FourCC has -1 bits, so this fails for a table row without a description,
        // while compressed formats pass with 0.
        EXPECT_GE(img::bits_per_pixel(row.fourcc), 0);
        EXPECT_GE(img::plane_count(row.fourcc), 1);
    }
}

struct size_case
{
    const char* fourcc;
    int32_t width, height;
    int32_t line_bytes;
    int32_t size;
};

class ImageSize : public testing::TestWithParam<size_case>
{};

TEST_P(ImageSize, FollowsTheSizeRule)
{
    const auto& c = GetParam();
    const auto fourcc = fourcc_of(c.fourcc);
    EXPECT_EQ(img::line_bytes(fourcc, c.width), c.line_bytes);
    EXPECT_EQ(img::image_size_for_fourcc(fourcc, c.width, c.height), c.size);
    const img::img_type type{fourcc, c.width, c.height};
    EXPECT_EQ(type.size, c.size);
}

// Fractions of a byte are dropped: 641 pixels of Y10p are 6'410 bits, 801.25 bytes, so 801. I420
// at 641 x 481 takes its size from the average of 12 bits, 641 * 481 * 12 / 8 = 462'481.5, so
// 462'481, and not from planes rounded one by one. Its line bytes count the first plane alone,
// 641.
INSTANTIATE_TEST_SUITE_P(
    Rules, ImageSize,
    testing::Values(size_case{"I420", 640, 480, 640, 460'800}, size_case{"I420", 641, 481, 641, 462'481},
                    size_case{"SGB6", 641, 481, 641, 462'481}, size_case{"BGR3", 641, 481, 1'923, 924'963},
                    size_case{"YUGp", 640, 480, 1'280, 1'843'200}, size_case{"Y10p", 641, 2, 801, 1'602},
                    size_case{"Y12P", 641, 1, 961, 961}, size_case{"Y411", 643, 1, 964, 964},
                    size_case{"ADC2", 3, 2, 48, 96}, size_case{"MJPG", 640, 480, 0, 0}));

TEST(ImageSize, LineBitsAndPlaneHelpers)
{
    EXPECT_EQ(img::line_bits(make_fourcc("Y10p"), 641), 6'410);
    // 641 * 8 bits of the first plane, not 641 * 12.
    EXPECT_EQ(img::line_bits(make_fourcc("I420"), 641), 5'128);
    EXPECT_TRUE(img::is_planar(make_fourcc("YU8p")));
    EXPECT_FALSE(img::is_planar(make_fourcc("BGR3")));
    EXPECT_EQ(img::plane_line_bytes(make_fourcc("I420"), 640, 1), 320);
    // Plane 2 is 320 x 240 at one byte per pixel. For BGR3, which has no plane list, index 0 below
    // stands for the whole image.
    EXPECT_EQ(img::plane_size(make_fourcc("I420"), 640, 480, 2), 76'800);
    EXPECT_EQ(img::plane_line_bytes(make_fourcc("BGR3"), 10, 0), 30);
    EXPECT_EQ(img::plane_size(make_fourcc("BGR3"), 10, 4, 0), 120);
}

TEST(ImgType, EqualityByFieldsOrByFormatAndDimensions)
{
    const img::img_type a{make_fourcc("Y800"), 4, 2};
    auto b = a;
    // The constructor worked out 8 bytes; changing the size alone breaks equality but not the
    // match by format and dimensions.
    b.size = 99;
    EXPECT_NE(a, b);
    EXPECT_TRUE(img::same_format_and_dimensions(a, b));
    EXPECT_FALSE(img::same_format_and_dimensions(a, img::img_type{make_fourcc("Y800"), 4, 3}));
}

TEST(AllocateImage, LaysPlanesOneAfterAnother)
{
    std::vector<uint8_t> block(460'800);
    const auto image = img::allocate_image({make_fourcc("I420"), 640, 480}, block.data());
    EXPECT_EQ(image.data_size, 460'800);
    EXPECT_EQ(image.flags, 0u);
    EXPECT_EQ(image.plane_count, 3);
    // The offsets add up the plane sizes: 640 * 480 = 307'200, plus 320 * 240 = 76'800 gives
    // 384'000, and the last plane ends at the data size of 460'800.
    EXPECT_EQ(image.planes[0].data - block.data(), 0);
    EXPECT_EQ(image.planes[1].data - block.data(), 307'200);
    EXPECT_EQ(image.planes[2].data - block.data(), 384'000);
    EXPECT_EQ(image.planes[0].pitch, 640);
    EXPECT_EQ(image.planes[1].pitch, 320);
    EXPECT_EQ(image.planes[2].pitch, 320);
    EXPECT_EQ(image.planes[3].data, nullptr);

    const auto sgb6 = img::allocate_image({make_fourcc("SGB6"), 640, 480}, block.data());
    EXPECT_EQ(sgb6.plane_count, 2);
    EXPECT_EQ(sgb6.planes[1].data - block.data(), 307'200);
    EXPECT_EQ(sgb6.planes[0].pitch, 640);
    // Half the columns at 16 bits each, 320 * 2 bytes, so the same pitch as the first plane.
    EXPECT_EQ(sgb6.planes[1].pitch, 640);
}

TEST(AllocateImage, SinglePlaneUsesPlaneZeroAtLineBytes)
{
    std::vector<uint8_t> block(1'602);
    const auto image = img::allocate_image({make_fourcc("Y10p"), 641, 2}, block.data());
    // A descriptor of a single-plane image has a plane count of 0, where the format info says 1. A
    // loop over the planes must therefore handle 0 as one image in plane 0.
    EXPECT_EQ(image.plane_count, 0);
    EXPECT_EQ(image.planes[0].data, block.data());
    EXPECT_EQ(image.planes[0].pitch, 801);
    EXPECT_EQ(image.data_size, 1'602);
    EXPECT_EQ(img::img_type_of(image), (img::img_type{make_fourcc("Y10p"), 641, 2}));
}

TEST(ImgTypeOf, IgnoresTheStoredDataSize)
{
    uint8_t pixel = 0;
    // The stored size of 5 contradicts the dimensions; the type's size is worked out anew as 641 *
    // 481 * 3.
    const auto image = img::make_img_descriptor(make_fourcc("BGR3"), 641, 481, 5, 0, &pixel, 1'923);
    EXPECT_EQ(img::img_type_of(image).size, 924'963);
}

} // namespace
