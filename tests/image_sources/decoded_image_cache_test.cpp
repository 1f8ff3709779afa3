/*
 * Checks a cache of decoded images that is keyed by path and file stamp and limited by a byte
 * budget. Each test builds its own cache, stores images under made-up stamps, then looks at what
 * find returns and what bytes counts. No file is read, so the names need not exist on disk.
 */
#include "image_source_support.h"

#include "virtual_camera/DecodedImageCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace VirtualCamera;

namespace {

namespace fs = std::filesystem;

// A 10 x 10 colour image: 300 bytes of pixels.
constexpr std::size_t image_bytes = 300;

cv::Mat image_of_colour(uint8_t value)
{
    return solid_image(10, 10, {value, value, value});
}

// The time is a plain offset from the file clock's epoch, so a test can change the time or the
// size alone.
file_stamp stamp(int64_t seconds, std::uintmax_t size = 100)
{
    return {fs::file_time_type{std::chrono::seconds{seconds}}, size};
}

TEST(DecodedImageCache, KeepsEachVersionOfAFileUntilItChanges)
{
    decoded_image_cache cache{10 * image_bytes};
    const auto first = image_of_colour(1);
    cache.store("a.png", stamp(1), first);
    const auto kept = cache.find("a.png", stamp(1));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->data, first.data); // the same pixels, not a copy
    EXPECT_FALSE(cache.find("a.png", stamp(2)).has_value());      // written again
    EXPECT_FALSE(cache.find("a.png", stamp(1, 101)).has_value()); // another size
    EXPECT_FALSE(cache.find("b.png", stamp(1)).has_value());

    cache.store("a.png", stamp(2), image_of_colour(2));
    EXPECT_FALSE(cache.find("a.png", stamp(1)).has_value());
    EXPECT_TRUE(same_pixels(cache.find("a.png", stamp(2)).value(), image_of_colour(2)));
    // Still 300, not 600: the second version took the place of the first in the count.
    EXPECT_EQ(cache.bytes(), image_bytes);
}

TEST(DecodedImageCache, RemembersAFileThatDidNotDecodeWithoutCountingIt)
{
    decoded_image_cache cache{0};
    cache.store("broken.png", stamp(1), cv::Mat{});
    const auto kept = cache.find("broken.png", stamp(1));
    // A hit holding an empty image means known not to decode; a miss means not seen in this
    // version.
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->empty());
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(DecodedImageCache, KeepsImagesOnlyWhileTheirPixelsFitTheBudget)
{
    // Room for 750 bytes: two images take 600, and a third would need 900.
    decoded_image_cache cache{2 * image_bytes + image_bytes / 2};
    for (const char* name : {"a.png", "b.png", "c.png"})
        cache.store(name, stamp(1), image_of_colour(1));
    EXPECT_TRUE(cache.find("a.png", stamp(1)).has_value());
    EXPECT_TRUE(cache.find("b.png", stamp(1)).has_value());
    EXPECT_FALSE(cache.find("c.png", stamp(1)).has_value()); // decoded again whenever its turn comes
    EXPECT_EQ(cache.bytes(), 2 * image_bytes);

    // A kept file that grows beyond the room left is dropped, and its room goes to the next file.
    cache.store("a.png", stamp(2), solid_image(20, 10, {1, 1, 1}));
    // The new a.png has 20 x 10 x 3 = 600 bytes; with the 300 of b.png that makes 900, over 750.
    // Neither version remains, which leaves 450 bytes free for c.png.
    EXPECT_FALSE(cache.find("a.png", stamp(1)).has_value());
    EXPECT_FALSE(cache.find("a.png", stamp(2)).has_value());
    cache.store("c.png", stamp(1), image_of_colour(1));
    EXPECT_TRUE(cache.find("c.png", stamp(1)).has_value());
    EXPECT_EQ(cache.bytes(), 2 * image_bytes);
}

TEST(DecodedImageCache, ForgetsFilesNoLongerListedAndFreesTheirRoom)
{
    decoded_image_cache cache{3 * image_bytes};
    for (const char* name : {"a.png", "b.png", "c.png"})
        cache.store(name, stamp(1), image_of_colour(1));
    // Listed in another order than stored, so the result must not depend on order.
    const std::vector<fs::path> listed{"c.png", "a.png"};
    cache.keep_only(listed);
    EXPECT_TRUE(cache.find("a.png", stamp(1)).has_value());
    EXPECT_FALSE(cache.find("b.png", stamp(1)).has_value());
    EXPECT_TRUE(cache.find("c.png", stamp(1)).has_value());
    EXPECT_EQ(cache.bytes(), 2 * image_bytes);
    // An empty listing forgets everything.
    cache.keep_only({});
    EXPECT_EQ(cache.bytes(), 0u);
}

} // namespace
