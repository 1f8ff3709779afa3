#pragma once
#include "virtual_camera/GeneratorSource.h"

namespace VirtualCamera {

// A source that fills a buffer inside the acquisition thread when asked for a frame.
class pull_generator_source_base : public generator_source_base {
public:
    bool offer_buffer(const buffer_ptr&) override { return false; }
    void stop() override {}

protected:
    explicit pull_generator_source_base(generator_sink_base& sink) : generator_source_base(false, sink) {}

    // The newest queued buffer, stamped for this run; empty (and a lost frame counted) when none is queued.
    buffer_ptr acquire_pull_buffer();
};

} // namespace VirtualCamera
