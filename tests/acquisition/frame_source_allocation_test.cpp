#include "fake_sink.h"

#include "virtual_camera/PatternGeneratorSource.h"
#include "virtual_camera/PayloadSize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of this executable passes through here, so a test can make the first large one fail.
namespace {
std::atomic<std::size_t> fail_from_size{0}; // 0: never fail
}

void* operator new(std::size_t size)
{
    std::size_t limit = fail_from_size.load();
    if (limit != 0 && size >= limit && fail_from_size.compare_exchange_strong(limit, 0))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace VirtualCamera;

constexpr uint32_t mono8 = 0x01080001;
constexpr uint8_t new_data_complete = 2;
constexpr uint8_t new_data_incomplete = 1;

// The transform's working image cannot be allocated: the test pattern's buffer still comes back, empty and
// marked incomplete, and the next frame is whole again.
TEST(PatternSourceAllocation, AFailedTransformDeliversItsBufferIncomplete)
{
    constexpr int32_t width = 64;
    constexpr int32_t height = 48;
    fake_sink sink;
    pattern_generator_source source{sink};
    sink.device().with_properties([](device_properties& p) {
        p.GeneratorTransformEnable = true;
        p.Gain = 6.0;
    });
    // A Mono8 stream is converted from a BGR8 working image, which the effects write first.
    const auto layout = pfnc_image_size(width, height, mono8, stream_line_alignment);
    GenTL::Producer::stream_image_format format;
    format.width = width;
    format.height = height;
    format.x_padding = static_cast<uint32_t>(layout.x_padding);
    format.pixel_format = mono8;
    format.image_size = static_cast<uint64_t>(layout.image_size);
    source.set_format(format);
    ASSERT_TRUE(source.configure(format).ok());

    sink.queue(sink.make_buffer(format.image_size));
    fail_from_size = width * height * 3;
    const auto failed = source.next_frame();
    fail_from_size = 0;
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->fill().new_data, new_data_incomplete);
    EXPECT_EQ(failed->fill().filled_size, 0u);
    EXPECT_EQ(failed->fill().frame_id, 0u);

    sink.queue(sink.make_buffer(format.image_size));
    const auto whole = source.next_frame();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->fill().new_data, new_data_complete);
    EXPECT_EQ(whole->fill().frame_id, 1u);
}

} // namespace
