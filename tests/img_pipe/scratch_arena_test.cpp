/*
 * Takes pieces from a scratch arena and checks where they start, how much they use up and when
 * they fail. A reserve comes first, then the takes, then a reset or another reserve to rewind; the
 * space used grows in steps of 32 bytes. Failure shows as a null pointer or a false answer.
 */
#include <img_pipe/scratch_arena.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using img_pipe::scratch_arena;

TEST(ScratchArena, TakeOfNothingIsAnEmptyPieceOfAnExistingBlock)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(64));
    const auto piece = arena.take(0);
    EXPECT_NE(piece.pointer, nullptr);
    EXPECT_EQ(piece.size, 0);
    // This form gives null for a size of 0 even with a block in place, so its null does not by
    // itself mean that the arena is full.
    EXPECT_EQ(arena.take_pointer(0), nullptr);
}

TEST(ScratchArena, PiecesStartAt32ByteSteps)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(128));
    const auto first = arena.take(1);
    const auto second = arena.take(1);
    EXPECT_EQ(first.pointer, arena.data());
    EXPECT_EQ(second.pointer, arena.data() + 32);
    EXPECT_EQ(arena.used(), 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second.pointer) % 32, 0u);
}

TEST(ScratchArena, ATakeThatDoesNotFitFailsUntilReset)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(100));
    EXPECT_NE(arena.take_pointer(64), nullptr);
    // 40 rounds up to 64, and 64 used plus 64 is over the 100 reserved; the refused take leaves
    // the used count alone.
    const auto refused = arena.take(40);
    EXPECT_EQ(refused.pointer, nullptr);
    EXPECT_EQ(refused.size, 0);
    EXPECT_EQ(arena.used(), 64);
    arena.reset();
    const auto again = arena.take(40);
    EXPECT_EQ(again.pointer, arena.data());
    EXPECT_EQ(again.size, 64);
}

TEST(ScratchArena, ReserveOfTheSameSizeKeepsTheBlockAndRewinds)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(4096));
    const auto* block = arena.data();
    arena.take(100);
    ASSERT_TRUE(arena.reserve(4096));
    EXPECT_EQ(arena.data(), block);
    EXPECT_EQ(arena.used(), 0);
}

TEST(ScratchArena, ReserveOfNothingEmptiesTheArena)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(4096));
    ASSERT_TRUE(arena.reserve(0));
    EXPECT_EQ(arena.capacity(), 0);
    EXPECT_EQ(arena.data(), nullptr);
}

TEST(ScratchArena, AFailedReserveLeavesItEmptyAndEveryTakeFails)
{
    scratch_arena arena;
    ASSERT_TRUE(arena.reserve(4096));
    // The earlier 4096 bytes are given up as well, so a caller cannot go on with the old block
    // after a failed reserve.
    EXPECT_FALSE(arena.reserve(std::numeric_limits<int64_t>::max() / 2));
    EXPECT_EQ(arena.capacity(), 0);
    EXPECT_EQ(arena.data(), nullptr);
    EXPECT_EQ(arena.take(1).pointer, nullptr);
    EXPECT_EQ(arena.take_pointer(0), nullptr);
}

TEST(ScratchArena, TheAllocatorIsOneProcessWideInstance)
{
    auto& allocator = img_pipe::get_virtual_alloc_allocator();
    EXPECT_EQ(&allocator, &img_pipe::get_virtual_alloc_allocator());
    EXPECT_TRUE(allocator.is_equal(allocator));
    void* block = allocator.allocate(100, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    allocator.deallocate(block, 100, 32);
}

} // namespace
