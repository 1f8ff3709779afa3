#pragma once
#include "virtual_camera/DeviceProperties.h"
#include "virtual_camera/PullGeneratorSource.h"

#include <img/img_descriptor.h>

#include <cstdint>
#include <memory>

namespace VirtualCamera {

// The default source: a moving test pattern, drawn straight in the stream's format, or in BGR24 and sent
// through the frame transform when the device's generator transform is enabled.
class pattern_generator_source : public pull_generator_source_base {
public:
    explicit pattern_generator_source(generator_sink_base& sink) : pull_generator_source_base(sink) {}

    GenTL::Error configure(const GenTL::Producer::stream_image_format& format) override;
    buffer_ptr next_frame() override;
    // Releases the pattern image until the next run.
    void stop() override;

private:
    // Frames in the stream format go straight into the buffer while each frame is new and not shifted; the
    // pattern image then lags behind and is brought up to date only when a frame must repeat it.
    bool draws_into_buffer(const device_properties& properties) const noexcept;
    // A pattern image shown before anything was drawn into it is black; cleared here, on the acquisition thread.
    void clear_if_never_written() noexcept;

    int64_t frame_counter_ = 0;
    std::unique_ptr<uint8_t[]> pattern_storage_;
    img::img_descriptor pattern_;
    int64_t last_drawn_id_ = -1;     // the frame the pattern image should show; -1: none drawn yet
    bool pattern_outdated_ = false; // last_drawn_id_ went into a buffer only
    bool pattern_written_ = false;  // the pattern image holds a drawing or zeros, not fresh memory
};

std::unique_ptr<generator_source_base> create_pattern_generator(generator_sink_base& sink);

// The BGR24 diagonal ramp whose colour steps every 256 values, moved 4 pixels per frame.
void draw_rgb_test_pattern(const img::img_descriptor& image, int64_t counter) noexcept;

// Formats that have no conversion from BGR24, so the pattern is always drawn in them directly.
bool is_directly_drawn_fourcc(uint32_t fourcc) noexcept;

} // namespace VirtualCamera
