#pragma once
#include "virtual_camera/FrameLock.h"
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/GeneratorSource.h"
#include "virtual_camera/SourceSelection.h"

#include "gentl_producer/DataStreamImpl.h"

#include <platform/precise_timer.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace VirtualCamera {

class frame_pacer;
class last_decoded_file;
class pacing_clock;
class registered_device;

// The data stream of a virtual device: owns one frame source and runs the acquisition thread that asks it for a
// frame once per period or per software trigger, appends the chunk trailer and delivers the buffer.
//
// A source replaced while the thread runs is stopped by the thread, between frames, and the change returns at
// once: it never waits for a frame in progress nor for the old source's worker to finish its frame.
//
// Locks, outermost first: the control mutex (start and stop), the frame mutex (one frame in progress, and
// stopping replaced sources), the source mutex (the source pointer and the replaced sources), the stream's own
// locks, the device's transform mutex. The trigger mutex is a leaf.
class DataStream : public GenTL::Producer::DataStreamImpl, public generator_sink_base {
public:
    DataStream(GenTL::Producer::IDevice& device, std::string id, registered_device* state);
    ~DataStream() override;

    void Close() override;

    // Setters behind the remote device's features.
    void set_width(uint32_t width);
    void set_height(uint32_t height);
    GenTL::Error set_pixel_format(uint32_t pfnc);
    GenTL::Error set_frame_rate(float frames_per_second);
    void set_trigger_mode(bool on);
    bool trigger_mode() const noexcept { return trigger_mode_.load(); }
    void software_trigger();
    GenTL::Error get_chunk_enable(uint32_t selector, bool& enabled) const;
    GenTL::Error set_chunk_enable(uint32_t selector, bool enabled);

    GenTL::Error set_image_source_path(const std::string& path);
    // A GeneratorSourcePath write: the source the path names, and, while GeneratorSourceUpdateDimensions is set,
    // its images' size for Width and Height as their writes set it -- unless the format is locked (by
    // TLParamsLocked or a running acquisition) or the size breaks their limits; then the size stays, logged.
    GenTL::Error assign_source_path(const std::string& path, bool params_locked);
    void reset_image_source();
    GenTL::Error reopen_image_source();

    GenTL::Error start_acquisition_thread();
    void stop_acquisition_thread();
    // The clock that acquisition threads started from now on pace with instead of the steady clock; null for
    // the steady clock again. For tests that watch the pacing.
    void use_pacing_clock(std::shared_ptr<pacing_clock> clock);
    bool is_acquisition_thread_running() const;
    int64_t last_delivered_frame_id() const noexcept { return last_delivered_frame_id_.load(); }

    // generator_sink_base
    std::shared_ptr<GenTL::Producer::Buffer> acquire_buffer(bool count_lost) override;
    void deliver_buffer(const std::shared_ptr<GenTL::Producer::Buffer>& buffer) override;
    registered_device* device_state() override { return state_; }

    GenTL::Expected<size_t> payload_size() override;

protected:
    uint64_t num_transmission_drop() override;
    uint64_t num_transform_queue_overrun() override;
    GenTL::Error on_start_acquisition() override { return {}; }
    void on_stop_acquisition(bool kill) override;
    void wait_for_filling_idle() override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::Buffer>> make_buffer(void* memory, size_t size,
                                                                          void* private_ptr) override;
    void on_buffer_queued() override;

private:
    void acquisition_loop(pacing_clock* clock);
    // Returns once a software trigger is pending, stop is requested or trigger mode is off; stops replaced
    // sources meanwhile.
    void wait_for_trigger();
    // Waits until slot_start + period (the period as it is now) or a stop request, stopping replaced sources
    // meanwhile; the returned time starts the next frame.
    int64_t pace(frame_pacer& pacer, int64_t slot_start);
    void produce_one_frame();
    // Stops the replaced sources, oldest first, and returns the current one, so that their last frames go out
    // before its first. Callers hold the frame mutex, which keeps the returned source from being stopped.
    generator_source_base* retire_replaced_sources();
    // The same for the acquisition thread between frames.
    void retire_replaced_sources_between_frames();
    // Puts `source` in place of the current one, configured for the running format. The current source is
    // stopped here, or by the acquisition thread when it runs.
    GenTL::Error install_source(std::unique_ptr<generator_source_base> source);
    // Installs an opened image source and stores its path.
    GenTL::Error install_image_source(image_source_selection opened);
    // Why the image format may not change now, if it may not.
    std::optional<std::string_view> format_lock(bool params_locked) const;
    // Callers hold the source mutex.
    void offer_queued_buffers();
    GenTL::Producer::stream_image_format current_image_format() const;

    registered_device* const state_;

    std::mutex control_mutex_;
    std::mutex trigger_mutex_;
    std::condition_variable trigger_condition_;
    // What the acquisition thread sleeps to its deadlines with; a stop and a replaced source wake it.
    platform::precise_timer pacing_timer_;
    std::thread acquisition_thread_;
    std::shared_ptr<pacing_clock> pacing_clock_; // guarded by the control mutex
    FrameLock frame_mutex_;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> trigger_mode_{false};
    std::atomic<bool> software_trigger_pending_{false};
    std::atomic<int64_t> last_delivered_frame_id_{0};
    std::atomic<bool> thread_running_{false};

    const std::unique_ptr<last_decoded_file> last_image_file_;
    std::mutex source_mutex_;
    std::unique_ptr<generator_source_base> source_;
    // Replaced while the acquisition thread ran, oldest first, not stopped yet; guarded by the source mutex.
    std::vector<std::unique_ptr<generator_source_base>> replaced_sources_;
    std::atomic<bool> sources_replaced_{false}; // replaced_sources_ is not empty
};

} // namespace VirtualCamera
