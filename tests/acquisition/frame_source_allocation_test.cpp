#include "fake_sink.h"
#include "stream_format.h"
#include "TestAllocator.h"

#include "virtual_camera/DevicePixelFormats.h"
#include "virtual_camera/PatternGeneratorSource.h"

#include <img/fourcc.h>
#include <img/img_type.h>
#include <img/pfnc_fourcc_table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace VirtualCamera;
using namespace test_allocator;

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
    const auto format = format_of(width, height, mono8);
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


constexpr uint32_t bgr8 = 0x02180015;
constexpr uint32_t mono12p = 0x010C0047;

// The bytes of the pattern image: BGR24 through the transform, else the stream's own format.
std::size_t pattern_bytes(int32_t width, int32_t height, uint32_t pfnc, bool transform)
{
    const auto fourcc = transform && pfnc == bgr8 ? img::make_fourcc("BGR3") : img::pfnc_to_fourcc(pfnc);
    return static_cast<std::size_t>(img::img_type{fourcc, width, height}.size);
}

struct configured_source {
    fake_sink sink;
    pattern_generator_source source{sink};
    GenTL::Producer::stream_image_format format;

    configured_source(uint32_t pfnc, bool transform, const std::function<void(device_properties&)>& settings = {})
        : format(format_of(13, 3, pfnc))
    {
        sink.device().with_properties([&](device_properties& p) {
            p.GeneratorTransformEnable = transform;
            if (settings)
                settings(p);
        });
        source.set_format(format);
    }

    // The next frame's bytes; a frame that does not come is empty.
    std::vector<uint8_t> next_frame()
    {
        const auto size = static_cast<std::size_t>(format.image_size);
        auto buffer = sink.make_buffer(size);
        sink.queue(buffer);
        if (source.next_frame() != buffer)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(buffer->memory());
        return {bytes, bytes + size};
    }
};

struct storage_case {
    const char* name;
    uint32_t pfnc;
    bool transform;
};

constexpr storage_case storage_cases[] = {
    {"Mono8", mono8, false},
    {"Mono12p", mono12p, false},
    {"BGR8ThroughTheTransform", bgr8, true},
};

// The start of a run only allocates the pattern image: clearing or drawing it is the acquisition thread's work,
// which at the largest sizes kept AcquisitionStart from returning for seconds.
TEST(PatternSourceAllocation, ConfigureDoesNotWriteThePatternImage)
{
    for (const auto& row : storage_cases) {
        configured_source run(row.pfnc, row.transform);
        const auto bytes = pattern_bytes(13, 3, row.pfnc, row.transform);
        fill_byte = 0xA5;
        last_filled = nullptr;
        filled_size = bytes;
        const bool configured = run.source.configure(run.format).ok();
        filled_size = 0;
        ASSERT_TRUE(configured) << row.name;
        const auto* storage = static_cast<const uint8_t*>(last_filled.load());
        ASSERT_NE(storage, nullptr) << row.name;
        EXPECT_EQ(std::count(storage, storage + bytes, uint8_t{0xA5}), static_cast<std::ptrdiff_t>(bytes)) << row.name;
    }
}

// Frames are the same whatever the new pattern image held: every format drawn into it and copied (the offset
// keeps it from being drawn straight into the buffer), and black frames while nothing was ever drawn.
TEST(PatternSourceAllocation, FramesDoNotShowWhatThePatternImageHeld)
{
    struct run_case {
        const char* name;
        bool transform;
        std::function<void(device_properties&)> settings;
    };
    const run_case runs[] = {
        {"shifted", false, [](device_properties& p) { p.OffsetX = 1; }},
        {"without new data", false, [](device_properties& p) { p.GenerateNewData = false; }},
        {"transformed without new data", true, [](device_properties& p) { p.GenerateNewData = false; }},
    };
    const auto two_frames = [](uint32_t pfnc, const run_case& row, uint8_t held) {
        configured_source run(pfnc, row.transform, row.settings);
        fill_byte = held;
        filled_size = pattern_bytes(13, 3, pfnc, row.transform);
        const bool configured = run.source.configure(run.format).ok();
        filled_size = 0;
        EXPECT_TRUE(configured);
        auto frames = run.next_frame();
        const auto second = run.next_frame();
        frames.insert(frames.end(), second.begin(), second.end());
        return frames;
    };
    for (const auto& row : runs) {
        for (const uint32_t pfnc : device_pixel_formats) {
            if (row.transform && pfnc != bgr8)
                continue;
            const auto from_zeros = two_frames(pfnc, row, 0x00);
            ASSERT_FALSE(from_zeros.empty()) << row.name << " " << std::hex << pfnc;
            EXPECT_EQ(two_frames(pfnc, row, 0xFF), from_zeros) << row.name << " " << std::hex << pfnc;
        }
    }
}

// No memory for the pattern image: the start is refused with an error, nothing thrown, and the next start works.
TEST(PatternSourceAllocation, ARefusedPatternImageIsAnError)
{
    for (const auto& row : storage_cases) {
        configured_source run(row.pfnc, row.transform);
        GenTL::Error refused;
        fail_from_size = pattern_bytes(13, 3, row.pfnc, row.transform);
        EXPECT_NO_THROW(refused = run.source.configure(run.format)) << row.name;
        fail_from_size = 0;
        EXPECT_EQ(refused.code(), GenTL::GC_ERR_OUT_OF_MEMORY) << row.name;
        ASSERT_TRUE(run.source.configure(run.format).ok()) << row.name;
        EXPECT_FALSE(run.next_frame().empty()) << row.name;
    }
}

} // namespace
