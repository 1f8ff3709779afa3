#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace VirtualCamera {

namespace transform {
struct context;
}

// What the data stream and the frame transform share about the running stream.
struct stream_runtime_state {
    // Rises with every change of the image format, the enabled chunks or the frame source; a
    // delivered buffer carries it as its chunk layout identifier.
    std::atomic<uint64_t> change_counter{1};
    // Held while a frame is transformed and while the context is made or dropped.
    std::mutex transform_mutex;
    std::shared_ptr<transform::context> transform_context; // guarded by transform_mutex
};

} // namespace VirtualCamera
