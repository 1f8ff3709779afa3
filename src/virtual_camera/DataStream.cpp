/*
 * Runs a virtual camera's stream: a thread asks the current frame source for a buffer, finishes it
 * and hands it to the output queue, once per period or per software trigger. Setters write to the
 * device's shared properties, and the next start turns these into the format the source is
 * configured with. A source changed during a run is swapped in at once, while the old one waits in
 * a list until the thread stops it between frames. Stop requests and source changes set their flag
 * first and then wake both places where the thread may sleep, the trigger condition and the pacing
 * timer.
 */
#include "virtual_camera/DataStream.h"

#include "virtual_camera/ChunkTrailer.h"
#include "virtual_camera/DevicePixelFormats.h"
#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/FramePacing.h"
#include "virtual_camera/ImageFileSource.h"
#include "virtual_camera/ImageFormatCheck.h"
#include "virtual_camera/PatternGeneratorSource.h"
#include "virtual_camera/PayloadSize.h"
#include "virtual_camera/RegisteredDevice.h"
#include "virtual_camera/SourceImageSize.h"

#include "gentl_producer/Logging.h"

#include <platform/thread.h>
#include <text/printable.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

namespace VirtualCamera {
namespace {

using GenTL::Error;
using GenTL::Producer::Buffer;

constexpr uint32_t chunk_selector_timestamp = 14;
constexpr uint32_t chunk_selector_frame_id = 25;

void log_error(std::string_view what, const std::exception& e)
{
    if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
        logger->error("{}: {}", what, e.what());
}

// A device opens with the test pattern where its source path opens nothing (a file's path that is gone since);
// the path is cleared, and the log says which device lost which path.
void log_cleared_source(const registered_device& state, const std::string& path)
{
    // Without a logger for warnings the function ends here, before source_kind looks at the path.
    const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn);
    if (!logger)
        return;
    const std::string_view reason = source_kind(path) == std::filesystem::file_type::regular
                                        ? "names a file that does not decode as an image"
                                        : "is neither a file nor a folder";
    logger->warn("device '{}': GeneratorSourcePath '{}' {}; it is cleared, and the device shows the test pattern",
                 text::printable(state.info().id), text::printable(path), reason);
}

// The acquisition thread's clock for pacing: its sleeps end on time (platform::precise_timer), and at once when a
// stop request or a replaced source wakes the timer.
class stream_pacing_clock final : public pacing_clock {
public:
    stream_pacing_clock(platform::precise_timer& timer, const std::atomic<bool>& stop,
                        const std::atomic<bool>& sources_replaced) noexcept
        : timer_(timer), stop_(stop), sources_replaced_(sources_replaced)
    {
    }

    // Must count from the steady clock's epoch, since sleep_until turns the same numbers into
    // steady_clock time points.
    int64_t now_ns() override { return static_cast<int64_t>(timestamp_now_ns()); }
    void sleep_until(int64_t wake_ns) override
    {
        // A wake left from between frames may end a sleep early: it sleeps again.
        while (!interrupted() && now_ns() < wake_ns)
            timer_.sleep_until(std::chrono::steady_clock::time_point{std::chrono::nanoseconds{wake_ns}});
    }
    // Stays true until the flag behind it is cleared, so whoever is interrupted by a replaced
    // source must retire it before sleeping again.
    bool interrupted() override { return stop_ || sources_replaced_; }

private:
    platform::precise_timer& timer_;
    const std::atomic<bool>& stop_;
    const std::atomic<bool>& sources_replaced_;
};

} // namespace

// Leaves the stream with a source in every case: an empty path selects the test pattern, and a
// path that fails to open is logged and replaced by it. No acquisition thread exists yet, so the
// trigger mode is stored without its mutex.
DataStream::DataStream(GenTL::Producer::IDevice& device, std::string id, registered_device* state)
    : DataStreamImpl(device, std::move(id)), state_(state), last_image_file_(std::make_unique<last_decoded_file>())
{
    const auto [trigger_mode, path] = state_->with_properties(
        [](const device_properties& p) { return std::pair{p.TriggerMode, p.GeneratorSourcePath}; });
    trigger_mode_ = trigger_mode;
    if (set_image_source_path(path).failed()) {
        log_cleared_source(*state_, path);
        reset_image_source();
    }
}

DataStream::~DataStream()
{
    // The thread uses the members and must be joined before they go; destroying a joinable
    // std::thread would terminate the process.
    stop_acquisition_thread();
    std::lock_guard lock{source_mutex_};
    // Destroyed while the stream still exists, because the source was created with a reference to
    // it as its sink.
    source_.reset();
}

void DataStream::Close()
{
    // The thread moves buffers through the base class's queues, so it ends before the base closes.
    stop_acquisition_thread();
    DataStreamImpl::Close();
}

// Setters

void DataStream::set_width(uint32_t width)
{
    // Only stored here: a source gets the new width at the next start_acquisition_thread, and a
    // running one keeps the format it started with.
    state_->with_properties([width](device_properties& p) { p.Width = static_cast<int32_t>(width); });
    ++state_->runtime().change_counter;
}

void DataStream::set_height(uint32_t height)
{
    state_->with_properties([height](device_properties& p) { p.Height = static_cast<int32_t>(height); });
    ++state_->runtime().change_counter;
}

Error DataStream::set_pixel_format(uint32_t pfnc)
{
    // Checked before anything is written, so a refused format leaves both the property and the
    // change counter as they were.
    if (!is_device_pixel_format(pfnc))
        return Error(GenTL::GC_ERR_INVALID_VALUE, "The pixel format {:x} is not supported", pfnc);
    state_->with_properties([pfnc](device_properties& p) { p.PixelFormat = pfnc; });
    ++state_->runtime().change_counter;
    return {};
}

Error DataStream::set_frame_rate(float frames_per_second)
{
    // Needs no restart: pace reads the effective rate anew for each frame.
    state_->with_properties([frames_per_second](device_properties& p) { p.AcquisitionFrameRate = frames_per_second; });
    return {};
}

void DataStream::set_trigger_mode(bool on)
{
    {
        // Changed under the mutex so that wait_for_trigger cannot test the old value and then fall
        // asleep after the notification has passed. Turning the mode off releases a waiting
        // thread.
        std::lock_guard lock{trigger_mutex_};
        trigger_mode_ = on;
        state_->with_properties([on](device_properties& p) { p.TriggerMode = on; });
    }
    trigger_condition_.notify_all();
}

void DataStream::software_trigger()
{
    {
        std::lock_guard lock{trigger_mutex_};
        // A flag, not a count: three triggers that arrive before the waiting thread runs again
        // give one frame.
        software_trigger_pending_ = true;
    }
    trigger_condition_.notify_all();
}

Error DataStream::get_chunk_enable(uint32_t selector, bool& enabled) const
{
    // An unknown selector is refused and leaves `enabled` untouched.
    switch (selector) {
    case chunk_selector_frame_id:
        enabled = state_->with_properties([](const device_properties& p) { return p.ChunkFrameIDActive; });
        return {};
    case chunk_selector_timestamp:
        enabled = state_->with_properties([](const device_properties& p) { return p.ChunkTimeStampActive; });
        return {};
    default: return Error(GenTL::GC_ERR_INVALID_PARAMETER);
    }
}

Error DataStream::set_chunk_enable(uint32_t selector, bool enabled)
{
    bool device_properties::*flag = nullptr;
    switch (selector) {
    case chunk_selector_frame_id: flag = &device_properties::ChunkFrameIDActive; break;
    case chunk_selector_timestamp: flag = &device_properties::ChunkTimeStampActive; break;
    default: return Error(GenTL::GC_ERR_INVALID_PARAMETER);
    }
    // The exchange yields the old value, so writing true over true gives false here and the change
    // counter stays, while true over false raises it.
    const bool changed = state_->with_properties([&](device_properties& p) { return std::exchange(p.*flag, enabled) != enabled; });
    if (changed)
        ++state_->runtime().change_counter;
    return {};
}

// Frame sources

Error DataStream::set_image_source_path(const std::string& path)
{
    if (path.empty()) {
        reset_image_source();
        return {};
    }
    // Opened before anything is replaced: on failure the current source and the stored path stay
    // as they are.
    auto opened = open_image_source(*this, path, last_image_file_.get());
    if (!opened)
        return std::move(opened).error();
    return install_image_source(std::move(opened).value());
}

Error DataStream::assign_source_path(const std::string& path, bool params_locked)
{
    const bool take_size =
        state_->with_properties([](const device_properties& p) { return p.GeneratorSourceUpdateDimensions; });
    // An empty path means the test pattern, which brings no image size to take over.
    if (!take_size || path.empty())
        return set_image_source_path(path);
    auto opened = open_image_source(*this, path, last_image_file_.get());
    if (!opened)
        return std::move(opened).error();
    // Measured before the source is shared (a folder decodes a file for it), also while the format is locked:
    // only a size other than the stream's is worth saying that it stays.
    const std::optional<std::string_view> locked = format_lock(params_locked);
    const auto size = to_image_size(opened->source->native_image_size());
    // Copied now, because the install below moves the selection away and the size decision still
    // needs the path.
    const std::string canonical_path = opened->canonical_path;
    Error result = install_image_source(std::move(opened).value());
    const auto kept = state_->with_properties([](const device_properties& p) { return image_size{p.Width, p.Height}; });
    // Only a side that differs is written, so the change counter rises once per real change: with
    // 640x480 kept and 640x512 taken, only set_height runs.
    if (const auto taken = image_size_to_take(state_->info().id, canonical_path, size, kept, locked)) {
        // As the Width and Height features write them.
        if (taken->width != kept.width)
            set_width(static_cast<uint32_t>(taken->width));
        if (taken->height != kept.height)
            set_height(static_cast<uint32_t>(taken->height));
    }
    return result;
}

Error DataStream::install_image_source(image_source_selection opened)
{
    Error result = install_source(std::move(opened.source));
    // Stored even when `result` is an error: install_source puts the new source in place although
    // its configure failed, and the path has to name the source in use.
    state_->with_properties([&](device_properties& p) { p.GeneratorSourcePath = std::move(opened.canonical_path); });
    return result;
}

std::optional<std::string_view> DataStream::format_lock(bool params_locked) const
{
    if (params_locked)
        return "TLParamsLocked holds the image format";
    // Either condition alone locks the format. The thread counts as running until it is joined, so
    // the format is still held while its last frame finishes.
    if (is_acquisition_started() || is_acquisition_thread_running())
        return "the image format is fixed while the acquisition runs";
    return std::nullopt;
}

void DataStream::reset_image_source()
{
    state_->with_properties([](device_properties& p) { p.GeneratorSourcePath.clear(); });
    install_source(create_pattern_generator(*this));
}

Error DataStream::reopen_image_source()
{
    if (is_acquisition_started())
        return Error(GenTL::GC_ERR_BUSY);
    ++state_->runtime().change_counter;
    const auto path = state_->with_properties([](const device_properties& p) { return p.GeneratorSourcePath; });
    Error result = set_image_source_path(path);
    // The device falls back to the test pattern and loses its path, yet the caller still receives
    // the error of the failed open.
    if (result.failed())
        reset_image_source();
    return result;
}

Error DataStream::install_source(std::unique_ptr<generator_source_base> source)
{
    std::lock_guard lock{source_mutex_};
    // Without a thread no frame can be in progress, so the old source is stopped right here. The
    // new one is left unconfigured, as start_acquisition_thread does that.
    if (!thread_running_) {
        if (source_)
            source_->stop();
        source_ = std::move(source);
        return {};
    }
    // The new source joins the running acquisition in the format it started with.
    const auto run_format = source_->format();
    source->set_format(run_format);
    Error result = source->configure(run_format);
    // The thread may be inside a frame of the current source: it stops that source itself, between frames.
    replaced_sources_.push_back(std::exchange(source_, std::move(source)));
    offer_queued_buffers();
    {
        // Set under the trigger mutex so that a thread about to wait for a trigger cannot miss it.
        // Taking that mutex inside the source mutex fixes their order: code holding the trigger
        // mutex must not ask for the source mutex.
        std::lock_guard trigger{trigger_mutex_};
        sources_replaced_ = true;
    }
    trigger_condition_.notify_all();
    // Ends a pacing sleep early, so the old source is retired now and not at the next deadline.
    pacing_timer_.wake();
    return result;
}

void DataStream::offer_queued_buffers()
{
    if (!source_ || !source_->is_push())
        return;
    while (auto buffer = queue_buffer_from_input_to_filling(false)) {
        // A refused buffer goes back to the input queue, so it is not lost and can be offered
        // again later. The loop otherwise ends when the input queue is empty.
        if (!source_->offer_buffer(buffer)) {
            queue_buffer_from_filling_to_input(buffer);
            return;
        }
    }
}

// Acquisition thread

GenTL::Producer::stream_image_format DataStream::current_image_format() const
{
    // One snapshot for all fields, so that the padding and image size belong to the same width,
    // height and pixel format.
    const auto p = state_->properties();
    const auto layout = pfnc_image_size(p.Width, p.Height, p.PixelFormat, stream_line_alignment);
    GenTL::Producer::stream_image_format format;
    format.width = static_cast<uint32_t>(p.Width);
    format.height = static_cast<uint32_t>(p.Height);
    format.x_padding = static_cast<uint32_t>(layout.x_padding);
    format.pixel_format = p.PixelFormat;
    format.image_size = static_cast<uint64_t>(layout.image_size);
    return format;
}

Error DataStream::start_acquisition_thread()
{
    std::lock_guard control{control_mutex_};
    // Starting twice is no error: the running thread goes on and nothing is configured again.
    if (acquisition_thread_.joinable())
        return {};
    {
        std::lock_guard lock{trigger_mutex_};
        stop_requested_ = false;
        software_trigger_pending_ = false;
    }
    // Both locks are held to the end, so the new thread's first frame waits until thread_running_
    // is set and the queued buffers have been offered.
    std::lock_guard frame{frame_mutex_};
    std::lock_guard lock{source_mutex_};
    source_->set_format(current_image_format());
    // A refusal returns before the thread is created, so the stream stays stopped.
    if (Error refused = source_->configure(source_->format()); refused.failed())
        return refused;
    // The lambda holds its own share of the clock, so use_pacing_clock may replace the member
    // while this thread still paces with the old one.
    acquisition_thread_ = std::thread([this, clock = pacing_clock_] { acquisition_loop(clock.get()); });
    thread_running_ = true;
    offer_queued_buffers();
    return {};
}

void DataStream::stop_acquisition_thread()
{
    std::lock_guard control{control_mutex_};
    {
        std::lock_guard lock{trigger_mutex_};
        // The flag comes before both wake-ups: a thread woken first would find no reason to stop
        // and sleep again.
        stop_requested_ = true;
    }
    trigger_condition_.notify_all();
    pacing_timer_.wake();
    // Joined with only the control mutex held. The thread may need the frame and source mutexes to
    // finish its frame, and holding either here would deadlock. Without a thread the remaining
    // steps still run, so a repeated stop works.
    if (acquisition_thread_.joinable())
        acquisition_thread_.join();
    {
        std::lock_guard frame{frame_mutex_};
        {
            std::lock_guard lock{source_mutex_};
            // Cleared under the source mutex, so a concurrent install_source either put its old
            // source in the list, which is retired next, or sees false and stops it itself. The
            // inner scope ends first because retire_replaced_sources locks the same mutex.
            thread_running_ = false;
        }
        // Sources are replaced at once from now on: these are the last left to stop.
        retire_replaced_sources();
        std::lock_guard lock{source_mutex_};
        if (source_)
            source_->stop();
    }
    auto& runtime = state_->runtime();
    std::lock_guard transform{runtime.transform_mutex};
    runtime.transform_context.reset();
}

void DataStream::use_pacing_clock(std::shared_ptr<pacing_clock> clock)
{
    std::lock_guard control{control_mutex_};
    pacing_clock_ = std::move(clock);
}

bool DataStream::is_acquisition_thread_running() const
{
    return thread_running_;
}

void DataStream::acquisition_loop(pacing_clock* given_clock)
{
    // Its waits end at deadlines; the kernel's default slack would make every one later.
    platform::set_current_thread_timer_slack(std::chrono::microseconds{1});
    stream_pacing_clock steady_clock{pacing_timer_, stop_requested_, sources_replaced_};
    pacing_clock& clock = given_clock != nullptr ? *given_clock : steady_clock;
    frame_pacer pacer{clock};
    int64_t slot_start = clock.now_ns();
    while (!stop_requested_) {
        if (trigger_mode_)
            wait_for_trigger();
        // The wait for a trigger also ends on a stop request, and then no further frame is
        // produced.
        if (stop_requested_)
            return;
        // An exception costs one frame, not the acquisition. The loop still paces or waits for the
        // next trigger afterwards, so a source that keeps failing does not spin.
        try {
            produce_one_frame();
        } catch (const std::exception& e) {
            log_error("Frame not produced", e);
        }
        // In trigger mode the slot restarts at the present time, so switching the mode off later
        // does not leave a backlog of slots from the time spent waiting.
        slot_start = trigger_mode_ ? clock.now_ns() : pace(pacer, slot_start);
        // A trigger that came while this frame was produced or paced is dropped; one that came before the
        // first frame is not, since the start already cleared the older ones.
        software_trigger_pending_ = false;
    }
}

void DataStream::wait_for_trigger()
{
    std::unique_lock lock{trigger_mutex_};
    for (;;) {
        trigger_condition_.wait(lock, [this] {
            return stop_requested_ || !trigger_mode_ || software_trigger_pending_ || sources_replaced_;
        });
        // A replaced source alone is no reason to produce a frame: it is retired and the wait
        // resumes. A trigger pending at the same time is kept, and ends the wait on the next
        // round.
        if (stop_requested_ || !sources_replaced_)
            return;
        // Retiring takes the frame and source mutexes, and install_source locks the trigger mutex
        // while it holds the source mutex; keeping this one locked could deadlock the two.
        lock.unlock();
        retire_replaced_sources_between_frames();
        lock.lock();
    }
}

generator_source_base* DataStream::retire_replaced_sources()
{
    std::vector<std::unique_ptr<generator_source_base>> replaced;
    generator_source_base* current = nullptr;
    {
        std::lock_guard lock{source_mutex_};
        // List and flag change under one lock, so they agree. The sources are stopped after it is
        // released, so that a slow stop does not block queued buffers or another source change.
        replaced.swap(replaced_sources_);
        sources_replaced_ = false;
        current = source_.get();
    }
    for (const auto& source : replaced)
        source->stop();
    return current;
}

void DataStream::retire_replaced_sources_between_frames()
{
    const auto frame = frame_mutex_.lock_for_frame();
    retire_replaced_sources();
}

void DataStream::produce_one_frame()
{
    const auto frame = frame_mutex_.lock_for_frame();
    auto buffer = retire_replaced_sources()->next_frame();
    // No buffer means no frame for this slot or trigger, and the last delivered id stays.
    if (!buffer)
        return;
    finish_buffer(*state_, *buffer);
    // Read before delivery, since the buffer may be taken and queued again by the application as
    // soon as it is in the output queue.
    const auto frame_id = buffer->fill().frame_id;
    deliver_buffer(buffer);
    // Stored last, so an id seen here belongs to a frame that has already been delivered.
    last_delivered_frame_id_ = static_cast<int64_t>(frame_id);
}

int64_t DataStream::pace(frame_pacer& pacer, int64_t slot_start)
{
    // Read once: a rate change during the wait moves the next deadline, not this one, so a higher rate
    // cannot release a burst of frames whose slots already lie in the past.
    const int64_t period = frame_period_ns(state_->effective_frame_rate());
    // Counted from the previous slot, not from now, so the time a frame takes does not add up:
    // with a period of 40 ms and a slot at 1000 ms, a frame that takes 12 ms is still followed by
    // slots at 1040 and 1080 ms.
    const int64_t next = slot_start + period;
    // An interrupted wait retires the replaced sources, which clears the flag that interrupted it,
    // and then waits for the same deadline again. A stop request ends the loop.
    while (!pacer.wait_until(next) && !stop_requested_)
        retire_replaced_sources_between_frames();
    return next;
}

// Sink and stream hooks

std::shared_ptr<Buffer> DataStream::acquire_buffer(bool count_lost)
{
    return queue_buffer_from_input_to_filling_locked(count_lost);
}

void DataStream::deliver_buffer(const std::shared_ptr<Buffer>& buffer)
{
    queue_buffer_from_filling_to_output(buffer);
}

GenTL::Expected<size_t> DataStream::payload_size()
{
    // The same rule as the PayloadSize feature: a size that would wrap is an error, never a number.
    GenTL::Expected<uint64_t> size = checked_payload_size(state_->properties());
    if (!size)
        return std::move(size).error();
    return static_cast<size_t>(*size);
}

uint64_t DataStream::num_transmission_drop()
{
    // Drops are not counted: the fixed number appears only while the device reports test values.
    return state_->test_values() ? 42 : 0;
}

uint64_t DataStream::num_transform_queue_overrun()
{
    return state_->test_values() ? 4242 : 0;
}

void DataStream::on_stop_acquisition(bool /*kill*/)
{
    // Killing and stopping normally are treated alike: both wait for the frame in progress.
    wait_for_filling_idle();
}

void DataStream::wait_for_filling_idle()
{
    // Replaced sources may still be filling.
    std::lock_guard frame{frame_mutex_};
    retire_replaced_sources();
}

GenTL::Expected<std::shared_ptr<Buffer>> DataStream::make_buffer(void* memory, size_t size, void* private_ptr)
{
    // The byte order of the chunk tags follows the device's transport layer type.
    const bool big_endian_tags = chunk_trailer::tag_order(state_->info().tl_type) == std::endian::big;
    return GenTL::Producer::make_buffer_with_trailing_chunk_data(big_endian_tags, memory, size, private_ptr);
}

void DataStream::on_buffer_queued()
{
    std::lock_guard lock{source_mutex_};
    // A push source is given buffers only through offers, so one that had used up the queue would
    // get no more without this.
    offer_queued_buffers();
}

} // namespace VirtualCamera
