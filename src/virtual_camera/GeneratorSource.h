#pragma once
#include "gentl_producer/Buffer.h"
#include "util/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace VirtualCamera {

class generator_sink_base;

// A frame source of one data stream. The stream owns it, sets the run's format and configures it at every
// acquisition start, asks it for a frame once per period and stops it at the end of the run.
class generator_source_base {
public:
    using buffer_ptr = std::shared_ptr<GenTL::Producer::Buffer>;

    virtual ~generator_source_base() = default;
    generator_source_base(const generator_source_base&) = delete;
    generator_source_base& operator=(const generator_source_base&) = delete;

    bool is_push() const noexcept { return is_push_; }
    const GenTL::Producer::stream_image_format& format() const noexcept { return format_; }
    void set_format(const GenTL::Producer::stream_image_format& format) noexcept { format_ = format; }

    // A queued buffer offered to a push source; false: refused, the stream queues it again.
    virtual bool offer_buffer(const buffer_ptr& buffer) = 0;
    // The size of the source's own images, where it has one.
    virtual std::optional<std::pair<int32_t, int32_t>> native_image_size() { return std::nullopt; }
    // Ends the run; every buffer the source still holds goes back to the stream.
    virtual void stop() = 0;
    virtual GenTL::Error configure(const GenTL::Producer::stream_image_format& format) = 0;
    // A filled buffer, or empty when no frame is ready.
    virtual buffer_ptr next_frame() = 0;

protected:
    generator_source_base(bool is_push, generator_sink_base& sink) : is_push_(is_push), sink_(&sink) {}

    generator_sink_base& sink() const noexcept { return *sink_; }
    // Marks a buffer just taken for this run's frame: the run's format, nothing written yet, new complete data.
    void stamp_taken_buffer(GenTL::Producer::Buffer& buffer) const;

private:
    const bool is_push_;
    generator_sink_base* const sink_;
    GenTL::Producer::stream_image_format format_{};
};

} // namespace VirtualCamera
