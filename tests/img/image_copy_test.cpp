/*
 * Checks copying between image descriptors, copying of plane rows, and filling, by looking at the
 * raw bytes afterwards. Sources hold a counting pattern, and destinations are mostly preset to
 * 0xEE, so that bytes left alone can be told from bytes written. The descriptors point into
 * vectors of the test, which must keep their storage until the checks are done. Several tests give
 * a data size, pitch or height that disagrees with the buffer, to pin down which value bounds the
 * copy.
 */
#include <img/fourcc.h>
#include <img/image_copy.h>
#include <img/img_descriptor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using img::make_fourcc;

const uint32_t y800 = make_fourcc("Y800");

// Byte i holds (i + 1) mod 256: the count wraps from 255 to 0, so the pattern repeats after 256
// bytes. Rows 100 bytes apart still differ.
std::vector<uint8_t> counting_bytes(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

// The pointer moves down by first_row * pitch, but data_size is passed on as given, so a shifted
// region can claim more bytes than lie behind its pointer. Zero or negative heights and a zero
// pitch go through unchanged.
img::img_descriptor mono8(std::vector<uint8_t>& block, int32_t width, int32_t height, int32_t pitch, int32_t data_size,
                          std::size_t first_row = 0)
{
    return img::make_img_descriptor(y800, width, height, data_size, 0, block.data() + first_row * pitch, pitch);
}

TEST(CopyImageIfSameFormat, DifferentFormatsCopyNothing)
{
    auto src = counting_bytes(640 * 480 * 3);
    std::vector<uint8_t> dst(640 * 480 * 4, 0xEE);
    img::copy_image_if_same_format(img::allocate_image({make_fourcc("BGR4"), 640, 480}, dst.data()),
                                   img::allocate_image({make_fourcc("BGR3"), 640, 480}, src.data()));
    EXPECT_TRUE(std::ranges::all_of(dst, [](uint8_t b) { return b == 0xEE; }));

    // Here the format agrees and the height differs, 481 against 480; that too must stop the copy.
    std::vector<uint8_t> other(640 * 481 * 3, 0xEE);
    img::copy_image_if_same_format(img::allocate_image({make_fourcc("BGR3"), 640, 481}, other.data()),
                                   img::allocate_image({make_fourcc("BGR3"), 640, 480}, src.data()));
    EXPECT_TRUE(std::ranges::all_of(other, [](uint8_t b) { return b == 0xEE; }));
}

TEST(CopyImageIfSameFormat, RowsLandAtTheDestinationPitchAndPaddingStays)
{
    auto src = counting_bytes(1'000);
    std::vector<uint8_t> dst(1'280, 0xEE);
    img::copy_image_if_same_format(mono8(dst, 100, 10, 128, 1'280), mono8(src, 100, 10, 100, 1'000));
    for (int y = 0; y < 10; ++y) {
        EXPECT_TRUE(std::equal(src.begin() + y * 100, src.begin() + (y + 1) * 100, dst.begin() + y * 128)) << y;
        EXPECT_TRUE(std::all_of(dst.begin() + y * 128 + 100, dst.begin() + (y + 1) * 128, [](uint8_t b) {
            return b == 0xEE;
        })) << y;
    }
}

TEST(CopyImageIfSameFormat, PackedRowsCopyAsOneBlockBoundedByTheDataSizes)
{
    auto src = counting_bytes(1'000);
    std::vector<uint8_t> dst(1'000, 0xEE);
    // Both pitches equal the row length, so the rows are contiguous. The destination's data size
    // of 600 ends the copy after six rows, though its vector has room for ten.
    img::copy_image_if_same_format(mono8(dst, 100, 10, 100, 600), mono8(src, 100, 10, 100, 1'000));
    EXPECT_TRUE(std::equal(src.begin(), src.begin() + 600, dst.begin()));
    EXPECT_TRUE(std::all_of(dst.begin() + 600, dst.end(), [](uint8_t b) { return b == 0xEE; }));
}

// A region shifted down by two rows keeps the data size of the whole image.
TEST(CopyImageIfSameFormat, ShiftedRegionCopiesOnlyItsOwnRows)
{
    constexpr int width = 16, height = 8, shift = 2;
    // The guard is as long as the shift, 2 * 16 = 32 bytes. The region has 6 rows, 96 bytes; a
    // copy of the full data size of 128 from byte 32 would reach byte 160 and overwrite the whole
    // guard.
    constexpr int guard = 32;
    auto whole = counting_bytes(width * height);
    std::vector<uint8_t> dst(width * height + guard, 0xEE);

    // Destination shifted: the region ends where the image ends, and guard bytes follow.
    img::copy_image_if_same_format(mono8(dst, width, height - shift, width, width * height, shift),
                                   mono8(whole, width, height - shift, width, width * height));
    EXPECT_TRUE(std::all_of(dst.begin(), dst.begin() + shift * width, [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::equal(dst.begin() + shift * width, dst.end() - guard, whole.begin()));
    EXPECT_TRUE(std::all_of(dst.end() - guard, dst.end(), [](uint8_t b) { return b == 0xEE; }));

    // Source shifted: only height - shift rows exist behind its pointer.
    std::vector<uint8_t> out(width * height, 0xEE);
    // The source has 96 bytes from row 2 on, so copying its data size of 128 would read 32 bytes
    // past the vector.
    img::copy_image_if_same_format(mono8(out, width, height - shift, width, width * height),
                                   mono8(whole, width, height - shift, width, width * height, shift));
    EXPECT_TRUE(std::equal(out.begin(), out.end() - shift * width, whole.begin() + shift * width));
    EXPECT_TRUE(std::all_of(out.end() - shift * width, out.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(CopyImageIfSameFormat, EmptyRegionsCopyNothing)
{
    auto src = counting_bytes(1'000);
    std::vector<uint8_t> dst(1'000, 0xEE);
    // A negative height copies nothing for this single-plane format, while the planar test below
    // flips. With width 0 and pitch 0 the rows look packed, and a copy bounded by the data sizes
    // alone would move 1'000 bytes.
    for (const auto& [width, height] : {std::pair{100, 0}, std::pair{0, 10}, std::pair{100, -3}}) {
        img::copy_image_if_same_format(mono8(dst, width, height, 100, 1'000), mono8(src, width, height, 100, 1'000));
        img::copy_image_if_same_format(mono8(dst, width, height, 0, 1'000), mono8(src, width, height, 0, 1'000));
    }
    EXPECT_TRUE(std::ranges::all_of(dst, [](uint8_t b) { return b == 0xEE; }));
}

TEST(CopyImageIfSameFormat, CompressedDataCopiesUpToTheSmallerDataSize)
{
    auto src = counting_bytes(300);
    std::vector<uint8_t> dst(400, 0xEE);
    const auto mjpg = make_fourcc("MJPG");
    // Compressed data has no rows, so both pitches are 0 and the copy takes min(400, 300) = 300
    // bytes.
    img::copy_image_if_same_format(img::make_img_descriptor(mjpg, 640, 480, 400, 0, dst.data(), 0),
                                   img::make_img_descriptor(mjpg, 640, 480, 300, 0, src.data(), 0));
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin()));
    EXPECT_TRUE(std::all_of(dst.begin() + 300, dst.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(CopyImageIfSameFormat, PlanarFormatsCopyEveryPlaneAtItsPitch)
{
    const img::img_type type{make_fourcc("I420"), 640, 480};
    auto src = counting_bytes(type.size);
    const auto source = img::allocate_image(type, src.data());

    // Destination planes with padded pitches, each in its own block.
    const int32_t pitches[] = {700, 400, 352};
    const int32_t rows[] = {480, 240, 240};
    const int32_t row_bytes[] = {640, 320, 320};
    std::vector<std::vector<uint8_t>> planes;
    auto destination = img::make_img_descriptor(type.fourcc, 640, 480, type.size, 0, nullptr, 0);
    destination.plane_count = 3;
    for (int i = 0; i < 3; ++i) {
        // The pointers stored below survive growth of the outer vector, since moving an inner
        // vector keeps its heap block.
        planes.emplace_back(static_cast<std::size_t>(pitches[i]) * rows[i], 0xEE);
        destination.planes[i] = {planes.back().data(), pitches[i]};
    }

    img::copy_image_if_same_format(destination, source);
    for (int i = 0; i < 3; ++i) {
        for (int y = 0; y < rows[i]; ++y) {
            const auto* row = source.planes[i].data + y * source.planes[i].pitch;
            const auto dst_row = planes[i].begin() + y * pitches[i];
            ASSERT_TRUE(std::equal(row, row + row_bytes[i], dst_row)) << i << ' ' << y;
            ASSERT_TRUE(std::all_of(dst_row + row_bytes[i], dst_row + pitches[i], [](uint8_t b) { return b == 0xEE; }));
        }
    }
}

TEST(CopyImageIfSameFormat, NegativePlanarHeightFlips)
{
    constexpr int width = 8, rows = 4;
    const auto yu8p = make_fourcc("YU8p");
    auto src = counting_bytes(3 * width * rows);
    std::vector<uint8_t> dst(3 * width * rows, 0xEE);
    auto source = img::allocate_image({yu8p, width, rows}, src.data());
    auto destination = img::allocate_image({yu8p, width, rows}, dst.data());
    // Negated after allocation, so that the planes were laid out for 4 rows. Source row 0 then
    // lands in destination row 3. The 96 source bytes are distinct, so a mixed-up row or plane
    // cannot match.
    source.height = destination.height = -rows;

    img::copy_image_if_same_format(destination, source);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < rows; ++y)
            EXPECT_TRUE(std::equal(source.planes[plane].data + y * width, source.planes[plane].data + (y + 1) * width,
                                   destination.planes[plane].data + (rows - 1 - y) * width))
                << plane << ' ' << y;
}

TEST(CopyPlaneRows, NegativeRowCountWritesBottomUp)
{
    auto src = counting_bytes(12);
    std::vector<uint8_t> dst(20, 0xEE);
    // With a destination pitch of 5 and rows of 4 bytes, source row 0 goes to offset 10, row 1 to
    // 5 and row 2 to 0. The byte after each row and the last five bytes stay 0xEE.
    img::copy_plane_rows(dst.data(), 5, src.data(), 4, -3, 4);
    const std::vector<uint8_t> expected = {9, 10, 11, 12, 0xEE, 5,    6,    7,    8,    0xEE,
                                           1, 2,  3,  4,  0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(dst, expected);

    std::vector<uint8_t> same(12, 0);
    img::copy_plane_rows(same.data(), 4, src.data(), 4, 3, 4);
    EXPECT_EQ(same, src);
}

TEST(FillImage, SetsPixelBytesAndKeepsPadding)
{
    std::vector<uint8_t> padded(4 * 10, 0xEE);
    img::fill_image(mono8(padded, 7, 4, 10, 40), 0x5A);
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(
            std::all_of(padded.begin() + y * 10, padded.begin() + y * 10 + 7, [](uint8_t b) { return b == 0x5A; }));
        EXPECT_TRUE(std::all_of(padded.begin() + y * 10 + 7, padded.begin() + (y + 1) * 10,
                                [](uint8_t b) { return b == 0xEE; }));
    }

    std::vector<uint8_t> packed(7 * 4, 0xEE);
    img::clear_image(mono8(packed, 7, 4, 7, 28));
    EXPECT_TRUE(std::ranges::all_of(packed, [](uint8_t b) { return b == 0; }));
}

TEST(FillImage, FillsEveryPlaneOfAPlanarImage)
{
    const img::img_type type{make_fourcc("I420"), 6, 4};
    // 6 x 4 pixels take 24 bytes in the first plane and 3 x 2 in each of the other two, 36 in
    // total; the 8 extra bytes catch a fill that runs on.
    std::vector<uint8_t> block(type.size + 8, 0xEE);
    img::fill_image(img::allocate_image(type, block.data()), 0x11);
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + type.size, [](uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(block.begin() + type.size, block.end(), [](uint8_t b) { return b == 0xEE; }));
}

} // namespace
