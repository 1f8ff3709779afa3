#pragma once
#include <memory>

namespace GenTL::Producer {
class Buffer;
}

namespace VirtualCamera {

class registered_device;

// How a frame source reaches the stream it fills.
class generator_sink_base {
public:
    virtual ~generator_sink_base() = default;

    // The newest queued buffer, now being filled; empty when none is queued (then counted lost when asked to).
    virtual std::shared_ptr<GenTL::Producer::Buffer> acquire_buffer(bool count_lost) = 0;
    // Hands a buffer that is being filled on to the consumer.
    virtual void deliver_buffer(const std::shared_ptr<GenTL::Producer::Buffer>& buffer) = 0;
    virtual registered_device* device_state() = 0;
};

} // namespace VirtualCamera
