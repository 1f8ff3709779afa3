/*
 * Checks how frame sources turn the buffers they are given into frames. The pattern tests set
 * device properties on a fake sink, configure the source, queue a buffer and compare what
 * next_frame writes with img::fill_test_pattern, byte for byte. The push tests offer buffers to a
 * source whose worker thread fills them, and collect them through next_frame or, after stop, from
 * the sink's delivered list. Atomic flags and counters shared with that worker hold it at known
 * points, so the expected order does not depend on timing.
 */
#include "fake_sink.h"
#include "stream_format.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/PatternGeneratorSource.h"
#include "virtual_camera/PushGeneratorSource.h"

#include <img/fourcc.h>
#include <img/test_pattern.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <thread>

using namespace VirtualCamera;
using GenTL::Producer::stream_image_format;

namespace {

constexpr uint32_t mono8 = 0x01080001;
constexpr uint32_t bgr8 = 0x02180015;

std::vector<uint8_t> bytes_of(const fake_sink::buffer_ptr& buffer, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(buffer->memory());
    return {p, p + count};
}

// The source is constructed with the sink, so sink is declared first: it exists before the source
// and is destroyed after it.
struct PatternSource : testing::Test {
    fake_sink sink;
    pattern_generator_source source{sink};

    // Changes just the transform switch, so properties a test set earlier, such as
    // GenerateNewData, stay in force. A failed ASSERT_TRUE leaves this helper, not the calling
    // test.
    void configure(int32_t width, int32_t height, uint32_t pfnc, bool transform)
    {
        sink.device().with_properties([&](device_properties& p) { p.GeneratorTransformEnable = transform; });
        const auto format = format_of(width, height, pfnc);
        source.set_format(format);
        ASSERT_TRUE(source.configure(format).ok());
    }
};

TEST_F(PatternSource, DrawsMonoFramesInTheStreamFormatWithRisingIds)
{
    configure(64, 8, mono8, false);
    for (uint64_t id = 0; id < 3; ++id) {
        sink.queue(sink.make_buffer(64 * 8));
        const auto buffer = source.next_frame();
        ASSERT_NE(buffer, nullptr);
        std::vector<uint8_t> expected(64 * 8);
        // The id is also the pattern's frame index, so the picture and the reported frame_id must
        // advance together.
        img::fill_test_pattern(expected.data(), 64, 8, 64, mono8, id);
        EXPECT_EQ(bytes_of(buffer, expected.size()), expected);
        const auto fill = buffer->fill();
        EXPECT_EQ(fill.frame_id, id);
        EXPECT_EQ(fill.filled_size, expected.size());
        EXPECT_EQ(fill.new_data, 2);
        EXPECT_EQ(fill.image_format.pixel_format, mono8);
    }
}

TEST_F(PatternSource, TransformedBgrPatternStepsItsColourEvery256Values)
{
    configure(8, 2, bgr8, true);
    std::vector<fake_sink::buffer_ptr> frames;
    for (int id = 0; id <= 64; ++id) {
        sink.queue(sink.make_buffer(8 * 2 * 3));
        frames.push_back(source.next_frame());
    }
    const auto frame64 = bytes_of(frames[64], 8 * 3);
    // Six bytes are the first two pixels of the top line. Pixel 0 starts the next run of 256
    // values at level 0; pixel 1 has level 1, in the first channel alone.
    EXPECT_EQ((std::vector<uint8_t>{frame64.begin(), frame64.begin() + 6}), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0}));
    const auto frame0 = bytes_of(frames[0], 8 * 3);
    EXPECT_EQ(frame0, std::vector<uint8_t>(8 * 3, 0)); // v < 256: every channel off
}

TEST_F(PatternSource, WithoutNewDataFromTheStartDeliversBlackFrames)
{
    // Set before the first configure, so no pattern has been drawn yet that could be repeated.
    sink.device().with_properties([](device_properties& p) { p.GenerateNewData = false; });
    for (const bool transform : {false, true}) {
        configure(16, 4, transform ? bgr8 : mono8, transform);
        const size_t size = transform ? 16 * 4 * 3 : 16 * 4;
        auto buffer = sink.make_buffer(size);
        std::memset(buffer->memory(), 0x5A, size);
        sink.queue(buffer);
        ASSERT_EQ(source.next_frame(), buffer);
        EXPECT_EQ(bytes_of(buffer, size), std::vector<uint8_t>(size, 0)) << transform;
    }
}

// Frames drawn straight into buffers still leave the pattern to repeat: switching GenerateNewData off repeats the
// last frame drawn, and with an offset the picture moves as it does when copied.
TEST_F(PatternSource, RepeatsTheLastFrameDrawnIntoABufferAfterNewDataStops)
{
    constexpr int32_t w = 66; // a line of 66 bytes gets 2 bytes of padding
    constexpr int32_t h = 5;
    configure(w, h, mono8, false);
    const auto format = format_of(w, h, mono8);
    const auto size = static_cast<std::size_t>(format.image_size);
    // Taken from the format, not from w: 5 lines of 68 bytes make 340, and 340 / 5 gives 68.
    const auto pitch = size / h;
    const auto expected_frame = [&](uint64_t id) {
        // Starting from zeros includes the padding in the comparison: it must be delivered as
        // zero.
        std::vector<uint8_t> bytes(size, 0);
        img::fill_test_pattern(bytes.data(), w, h, static_cast<int32_t>(pitch), mono8, id);
        return bytes;
    };
    const auto next = [&] {
        auto buffer = sink.make_buffer(size);
        std::memset(buffer->memory(), 0x5A, size); // old contents must not show
        sink.queue(buffer);
        return bytes_of(source.next_frame(), size);
    };
    EXPECT_EQ(next(), expected_frame(0));
    EXPECT_EQ(next(), expected_frame(1));
    sink.device().with_properties([](device_properties& p) { p.GenerateNewData = false; });
    EXPECT_EQ(next(), expected_frame(1));
    EXPECT_EQ(next(), expected_frame(1));
    sink.device().with_properties([](device_properties& p) { p.GenerateNewData = true; });
    // The two repeated frames used up ids 2 and 3, so new data resumes with the pattern of id 4.
    EXPECT_EQ(next(), expected_frame(4));
    sink.device().with_properties([](device_properties& p) { p.OffsetX = 1; });
    const auto shifted = next();
    const auto unshifted = expected_frame(5);
    for (int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(shifted[y * pitch], 0);
        for (int32_t x = 1; x < w; ++x)
            ASSERT_EQ(shifted[y * pitch + x], unshifted[y * pitch + x - 1]) << x << "," << y;
    }
}

// An id is spent when a frame is delivered, not when one is asked for, so the frame after a loss
// is still 0 and the gap shows in the sink's lost count.
TEST_F(PatternSource, CountsALostFrameWithoutABufferAndSpendsNoId)
{
    configure(16, 4, mono8, false);
    EXPECT_EQ(source.next_frame(), nullptr);
    EXPECT_EQ(sink.lost(), 1);
    sink.queue(sink.make_buffer(64));
    EXPECT_EQ(source.next_frame()->fill().frame_id, 0u);
}

TEST_F(PatternSource, PolarizedAndAdiFormatsAreDrawnDirectlyEvenWithTheTransform)
{
    for (const uint32_t pfnc : {0x8108000Au, 0x82200100u}) {
        // The second pass configures the same source again and still expects pattern index 0, so a
        // new configure restarts the count.
        configure(16, 4, pfnc, true);
        const auto size = static_cast<size_t>(format_of(16, 4, pfnc).image_size);
        auto buffer = sink.make_buffer(size);
        sink.queue(buffer);
        source.next_frame();
        std::vector<uint8_t> expected(size);
        img::fill_test_pattern(expected.data(), 16, 4, static_cast<int32_t>(size / 4), pfnc, 0);
        EXPECT_EQ(bytes_of(buffer, size), expected) << std::hex << pfnc;
    }
}

TEST_F(PatternSource, RefusesASizeWhoseImageSizeWouldWrap)
{
    sink.device().with_properties([](device_properties& p) { p.GeneratorTransformEnable = false; });
    // At one byte per pixel this is 4,900,000,000 bytes, more than 32 bits hold; wrapped it would
    // pass for a plausible 605,032,704. The fixture's configure is not used because it asserts
    // success.
    const auto format = format_of(70000, 70000, mono8);
    source.set_format(format);
    EXPECT_EQ(source.configure(format).code(), GenTL::GC_ERR_INVALID_PARAMETER);
}

TEST_F(PatternSource, ABufferSmallerThanTheImageGetsWholeRowsAndIsIncomplete)
{
    configure(640, 480, mono8, false);
    // The buffer is told of 1000 bytes; the 64 behind them are a guard that must keep 0xAB.
    std::vector<uint8_t> memory(1000 + 64, 0xAB);
    auto made = GenTL::Producer::make_buffer_with_trailing_chunk_data(false, memory.data(), 1000, nullptr);
    auto buffer = std::move(made).value();
    sink.queue(buffer);
    ASSERT_EQ(source.next_frame(), buffer);
    sink.device().with_properties([](device_properties& p) { p.ChunkModeActive = true; });
    finish_buffer(sink.device(), *buffer);
    const auto fill = buffer->fill();
    EXPECT_EQ(fill.new_data, 1);
    // One row takes 640 bytes and two would take 1280, so 1000 bytes hold a single whole row.
    EXPECT_EQ(fill.filled_size, 640u);
    EXPECT_FALSE(fill.contains_chunk_data);
    EXPECT_EQ((std::vector<uint8_t>{memory.begin() + 1000, memory.end()}), std::vector<uint8_t>(64, 0xAB));
}

// A push source whose worker fills each buffer with its frame index.
class counting_push_source : public push_generator_source_base {
public:
    explicit counting_push_source(generator_sink_base& sink) : push_generator_source_base(sink) {}
    // The worker uses this object's members, so it is joined while they still exist. The base
    // destructor would be too late: worker_ is gone by then, and destroying a joinable std::thread
    // ends the program.
    ~counting_push_source() override { stop_worker(); }

    std::atomic<bool> hold{false};           // the worker waits before taking a buffer while set
    std::atomic<bool> finish_on_stop{false}; // the worker fills a taken buffer only once stop is requested
    std::atomic<int> taken{0};
    std::atomic<int> finished{0};            // buffers filled and handed on

protected:
    // An old worker is joined first, since assigning to a joinable std::thread ends the program.
    // The stop request is cleared after that join: cleared earlier, the old worker could miss it;
    // left set, the new one would exit at once.
    GenTL::Error start_worker() override
    {
        stop_worker();
        clear_worker_stop();
        worker_ = std::thread([this] {
            uint64_t index = 0;
            while (!worker_stop_requested()) {
                // Both flag loops also watch the stop request, otherwise the join in stop_worker
                // could wait forever.
                while (hold && !worker_stop_requested())
                    std::this_thread::yield();
                auto buffer = wait_free_buffer();
                if (!buffer)
                    continue;
                ++taken;
                while (finish_on_stop && !worker_stop_requested())
                    std::this_thread::yield();
                auto fill = buffer->fill();
                fill.frame_id = index++;
                buffer->record_fill(fill);
                push_finished_buffer(buffer);
                // Raised after the push, so a test that reads n here knows that n buffers have
                // already been handed on.
                ++finished;
            }
        });
        return {};
    }
    void stop_worker() override
    {
        // A joined thread is no longer joinable, so calling this again, as the destructor does,
        // has no effect.
        if (worker_.joinable()) {
            request_worker_stop();
            worker_.join();
        }
    }

private:
    std::thread worker_;
};

TEST(PushSource, RefusesOffersBeforeItsFirstConfigureAndAfterStop)
{
    fake_sink sink;
    counting_push_source source{sink};
    EXPECT_FALSE(source.offer_buffer(sink.make_buffer(16)));
    ASSERT_TRUE(source.configure(format_of(4, 4, mono8)).ok());
    source.stop();
    EXPECT_FALSE(source.offer_buffer(sink.make_buffer(16)));
}

TEST(PushSource, FillsTheNewestOfferFirstAndHandsFinishedOnesOutOldestFirst)
{
    fake_sink sink;
    counting_push_source source{sink};
    // Without the hold the worker could take first before second is even offered.
    source.hold = true;
    ASSERT_TRUE(source.configure(format_of(4, 4, mono8)).ok());
    const auto first = sink.make_buffer(16);
    const auto second = sink.make_buffer(16);
    ASSERT_TRUE(source.offer_buffer(first));
    ASSERT_TRUE(source.offer_buffer(second));
    source.hold = false;
    fake_sink::buffer_ptr out[2];
    for (auto& b : out)
        while (!(b = source.next_frame()))
            std::this_thread::yield();
    // Waiting buffers are taken last in, first out, so second gets id 0 and first gets id 1;
    // finished ones leave in the order they were filled.
    EXPECT_EQ(out[0], second);
    EXPECT_EQ(out[1], first);
    EXPECT_EQ(out[0]->fill().frame_id, 0u);
    source.stop();
}

TEST(PushSource, StopHandsUnfilledBuffersBackWithoutNewData)
{
    fake_sink sink;
    counting_push_source source{sink};
    source.hold = true;
    ASSERT_TRUE(source.configure(format_of(4, 4, mono8)).ok());
    for (int i = 0; i < 2; ++i) {
        auto buffer = sink.make_buffer(16);
        buffer->reset();
        ASSERT_TRUE(source.offer_buffer(buffer));
    }
    source.stop();
    const auto delivered = sink.delivered();
    ASSERT_EQ(delivered.size(), 2u);
    for (const auto& b : delivered)
        EXPECT_EQ(b->fill().new_data, 0);
}

TEST(PushSource, StopHandsFinishedBuffersOutOldestFirst)
{
    fake_sink sink;
    counting_push_source source{sink};
    ASSERT_TRUE(source.configure(format_of(4, 4, mono8)).ok());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(source.offer_buffer(sink.make_buffer(16)));
    while (source.finished < 3)
        std::this_thread::yield();
    source.stop();
    const auto delivered = sink.delivered();
    ASSERT_EQ(delivered.size(), 3u);
    // Ids number the order of filling, not of offering, so 0, 1, 2 is expected whichever buffer
    // the worker took first.
    for (uint64_t id = 0; id < delivered.size(); ++id)
        EXPECT_EQ(delivered[id]->fill().frame_id, id);
}

TEST(PushSource, AFrameFinishedWhileStoppingFollowsTheOlderOnes)
{
    fake_sink sink;
    counting_push_source source{sink};
    ASSERT_TRUE(source.configure(format_of(4, 4, mono8)).ok());
    ASSERT_TRUE(source.offer_buffer(sink.make_buffer(16)));
    while (source.finished < 1)
        std::this_thread::yield();
    // Set once frame 0 is finished, so that it holds back just the second buffer.
    source.finish_on_stop = true;
    ASSERT_TRUE(source.offer_buffer(sink.make_buffer(16)));
    // At 2 the worker has the buffer and waits for the stop request. It then fills it as id 1 and
    // pushes it before the join returns, while frame 0 is still queued and has to come out first.
    while (source.taken < 2)
        std::this_thread::yield();
    source.stop();
    const auto delivered = sink.delivered();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0]->fill().frame_id, 0u);
    EXPECT_EQ(delivered[1]->fill().frame_id, 1u);
}

} // namespace
