#pragma once
// The frame sources one device of the soak run was configured with, in order, and which of them delivered. The
// run announces each configuration before the call that makes it (a source chosen, an acquisition started); the
// device's consumer thread matches every frame to one of them by its frame ID and its bytes. Frame IDs start at
// 0 with every configuration, so a frame with ID 0 opens the next announced configuration that it shows; those
// it passes over delivered nothing. A frame 0 whose bytes show none of them is wrong, and still a restart. A
// configuration whose first frames were lost opens with the first that came, whose bytes show which it is. Only
// the latest announced configurations wait for a frame; older ones no frame opens any more. The time each
// configuration had until the next change, and the frames in it, go to SourceWindows.
#include "ExpectedFrames.h"
#include "SourceWindows.h"
#include "WrongFrames.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SourceSequence {
public:
    // `carried_over`: SourceWindows'.
    SourceSequence(const ExpectedFrames& expected, uint64_t carried_over)
        : expected_(expected), windows_(carried_over), wrong_frames_(expected.frame_bytes())
    {
    }

    // Before the call that configures `source`, in change round `round`; `performed` once the call was
    // accepted. `interrupt` before a call that stops the stream.
    void announce(frame_source source, uint64_t round);
    void performed();
    void interrupt();

    // Whether a frame whose ID is neither 0 nor the next shows that frame of an announced configuration not yet
    // opened: a restart whose first frames were lost. On the device's consumer thread.
    bool opens_announced(uint64_t frame_id, const uint8_t* frame);
    // A complete frame of the full size, `seconds` into the run, on the device's consumer thread. `restart`: one
    // that opens_announced found, which opens its configuration as a frame 0 would.
    void take(uint64_t frame_id, const uint8_t* frame, double seconds, bool restart = false);

    // Frames of the sources that fill a buffer when the acquisition thread asks for one (the test pattern, the
    // image file): the device's pace. A folder's worker fills buffers ahead, and a stopped or replaced folder
    // source still hands over what it filled, so its frames do not show whether the stream goes on. Read at
    // any time.
    uint64_t paced_frames() const { return paced_.load(); }

    // Read once the consumer thread ended.
    uint64_t checked() const { return checked_; }
    uint64_t wrong() const { return wrong_frames_.count(); }
    const std::string& first_wrong() const { return wrong_frames_.first(); }
    // Why the device fails for its frames' bytes, when one was wrong.
    std::optional<std::string> wrong_failure() const { return wrong_frames_.failure(); }
    uint64_t frames_of(frame_source source) const { return by_source_[static_cast<std::size_t>(source)]; }
    // Configurations accepted after the first.
    uint64_t reconfigurations() const { return performed_.load(); }
    // Configurations after the first whose source delivered a frame.
    uint64_t reconfigurations_delivered() const { return delivered_; }
    uint64_t restarts() const { return restarts_; }
    uint64_t restarts_unannounced() const { return restarts_unannounced_; }
    uint64_t changes_without_restart() const { return changes_without_restart_; }
    // As a healthy producer restarts its IDs: once for every reconfiguration whose source delivered, never else.
    bool restarts_match() const
    {
        return restarts_ == delivered_ && restarts_unannounced_ == 0 && changes_without_restart_ == 0;
    }
    SourceWindows::Verdict judge_windows() const { return windows_.judge(); }

private:
    struct configuration {
        uint64_t serial; // in the order announced, from 0
        frame_source source;
        uint64_t round;
    };
    // The first frame of a configuration, ID 0 or the first after lost ones: the configuration it opens, and what
    // is wrong with its bytes, if anything.
    std::optional<std::string> open_configuration(uint64_t frame_id, const uint8_t* frame);
    std::vector<configuration> pending_now();
    // The pending configuration becomes the current one; those announced before it delivered nothing.
    void open(const configuration& opened);
    // The first pending configuration whose frame `frame_id` this is becomes the current one.
    bool open_pending_showing(uint64_t frame_id, const uint8_t* frame);
    // A first frame that shows none of the pending configurations: the one it differs least from is taken for the
    // current one, and what differs; the pending ones stay until a later frame settles which one it was.
    std::optional<std::string> guess_nearest_pending(uint64_t frame_id, const uint8_t* frame);
    // The guessed configuration becomes the current one for good.
    void settle_guess();

    const ExpectedFrames& expected_;
    SourceWindows windows_;
    std::mutex mutex_; // guards pending_ and last_announced_
    std::deque<configuration> pending_;
    std::optional<configuration> last_announced_;
    uint64_t announced_ = 0;
    std::atomic<uint64_t> performed_{0};
    std::atomic<uint64_t> paced_{0};
    // The consumer thread's own.
    std::optional<configuration> current_;
    // While the current configuration is a guess, still among the pending ones. A frame 0 whose bytes are wrong
    // then restarts the IDs like any other, and the frames after it tell which configuration it opened, so that
    // a damaged frame is reported for its bytes alone, never as a source that went on counting.
    bool guessed_ = false;
    uint64_t checked_ = 0;
    WrongFrames wrong_frames_;
    std::array<uint64_t, 3> by_source_{};
    uint64_t delivered_ = 0;
    uint64_t restarts_ = 0;
    uint64_t restarts_unannounced_ = 0;
    uint64_t changes_without_restart_ = 0;
};
