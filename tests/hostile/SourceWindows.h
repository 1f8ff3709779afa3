#pragma once
// The time each configuration of a device's frame source had in the soak run, from the return of the call that
// made it to the start of the next change (another configuration, or a stop), and the frames the device
// delivered in it. A busy machine may leave a source no time to deliver; only a producer that ignores a switch
// goes on delivering the previous source's frames past the change, more of them than the stream has buffers.
#include "ExpectedFrames.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SourceWindows {
public:
    // `carried_over`: how many frames of the source it replaces may still come after a change: one for each
    // buffer of the stream (filled or being filled at the change, or not yet taken by the consumer), and one
    // more that the acquisition thread began with the old source as the change came, in a buffer queued again.
    explicit SourceWindows(uint64_t carried_over) : carried_over_(carried_over) {}

    // The changer's, `seconds` into the run: configuration `serial` (numbered from 0 in the order they are
    // announced), of `round`, was made; the next change begins.
    void open(uint64_t serial, frame_source source, uint64_t round, double seconds);
    void close(double seconds);

    // The consumer's: a frame of configuration `serial`.
    void frame(uint64_t serial, frame_source source);

    struct Verdict {
        std::string summary;
        std::vector<std::string> failures;
    };
    // Read once the consumer and the changer ended.
    Verdict judge() const;

private:
    struct Window {
        uint64_t serial = 0;
        frame_source source{};
        uint64_t round = 0;
        double opened_s = 0.0;
        uint64_t own = 0;     // frames of this configuration
        uint64_t earlier = 0; // of the configurations before it
        frame_source earlier_source{};
    };
    // A window whose previous source went on past the change.
    struct Overrun {
        Window window;
        double seconds = 0.0;
    };

    const uint64_t carried_over_;
    mutable std::mutex mutex_;
    std::optional<Window> open_;
    std::optional<uint64_t> first_serial_; // the first configuration timed: frames before it have no time
    std::array<double, 3> seconds_{};      // each source kind's, over every window
    std::array<uint64_t, 3> frames_{};     // of the configurations timed, wherever they came
    uint64_t windows_ = 0;
    uint64_t most_carried_over_ = 0;
    uint64_t overruns_ = 0;
    std::optional<Overrun> first_overrun_;
};
