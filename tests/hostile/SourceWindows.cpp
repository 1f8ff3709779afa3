/*
 * Keeps, under one lock, a tally of how long each kind of frame source was selected and how many
 * frames it delivered, and judges the two at the end. One caller opens and closes the windows,
 * another reports frames, and a frame is set against the window open at that moment by its serial.
 * Closing a window adds its time to its kind and settles whether too many earlier frames came. The
 * verdict then covers two faults: a switch that went unheeded, and a kind that delivered far too
 * little for its time.
 */
#include "SourceWindows.h"
#include "SoakFormat.h"

#include <algorithm>

namespace {

using soak::count;
using soak::format;

// A source kind fails when it delivered less than this share of what the other kinds' rate would give it over
// the time it was selected, where that is at least `least_expected_frames`: the kinds differ in rate (the image
// file streams at half the others'), and on a busy machine a short selection may deliver nothing at all.
constexpr double least_rate_share = 0.1;
constexpr double least_expected_frames = 100.0;

constexpr std::array<frame_source, 3> kinds{frame_source::pattern, frame_source::image_file,
                                            frame_source::image_directory};

// The value indexes the three-element arrays of seconds and frames, so the enumerators must stay
// within 0 to 2.
std::size_t index(frame_source source)
{
    return static_cast<std::size_t>(source);
}

} // namespace

// A window still open is replaced without its time being counted, so close comes first.
void SourceWindows::open(uint64_t serial, frame_source source, uint64_t round, double seconds)
{
    std::lock_guard lock{mutex_};
    if (!first_serial_)
        first_serial_ = serial;
    open_ = Window{serial, source, round, seconds};
}

void SourceWindows::close(double seconds)
{
    std::lock_guard lock{mutex_};
    if (!open_)
        return;
    const double had = seconds - open_->opened_s;
    seconds_[index(open_->source)] += had;
    ++windows_;
    most_carried_over_ = std::max(most_carried_over_, open_->earlier);
    // The count rises only when the limit is exceeded, as && stops before it otherwise; exactly
    // the limit passes.
    if (open_->earlier > carried_over_ && overruns_++ == 0)
        first_overrun_ = Overrun{*open_, had};
    open_.reset();
}

void SourceWindows::frame(uint64_t serial, frame_source source)
{
    std::lock_guard lock{mutex_};
    // Counted even between windows, so late frames still credit their own source's rate.
    if (first_serial_ && serial >= *first_serial_)
        ++frames_[index(source)];
    if (!open_)
        return;
    if (serial == open_->serial) {
        ++open_->own;
    } else if (serial < open_->serial) {
        // Only lower serials count as carried over; a frame of a later configuration than the open
        // window's enters the totals alone.
        ++open_->earlier;
        open_->earlier_source = source;
    }
}

SourceWindows::Verdict SourceWindows::judge() const
{
    std::lock_guard lock{mutex_};
    Verdict verdict;
    verdict.summary = "selected for";
    for (const frame_source kind : kinds) {
        const double seconds = seconds_[index(kind)];
        verdict.summary += format(" %s %.1f s, %llu frames (%.0f/s);", source_name(kind), seconds,
                                  count(frames_[index(kind)]), seconds > 0.0 ? frames_[index(kind)] / seconds : 0.0);
    }
    verdict.summary += format(" past a change, at most %llu frames of the source it replaced (%llu allowed)",
                              count(most_carried_over_), count(carried_over_));
    if (first_overrun_) {
        const Window& w = first_overrun_->window;
        verdict.failures.push_back(format(
            "went on with the previous source past %llu of its %llu configurations (more than %llu of its frames "
            "after the change, what the stream's buffers hold and one more); the first: round %llu, %s, selected for %.1f ms "
            "before the next change, delivered %llu frames of %s after the change and %llu of its own",
            count(overruns_), count(windows_), count(carried_over_), count(w.round), source_name(w.source),
            first_overrun_->seconds * 1000.0, count(w.earlier), source_name(w.earlier_source), count(w.own)));
    }
    for (const frame_source kind : kinds) {
        double other_seconds = 0.0;
        uint64_t other_frames = 0;
        for (const frame_source other : kinds)
            if (other != kind) {
                other_seconds += seconds_[index(other)];
                other_frames += frames_[index(other)];
            }
        // Without time for the other kinds there is no rate to compare with, and the division
        // below would be by zero.
        if (other_seconds <= 0.0)
            continue;
        // If the others delivered 1000 frames in 10 s and this kind was selected for 2 s, 200 are
        // expected and fewer than 20 fail; selected for 0.5 s, it would be expected to give 50,
        // too few to judge.
        const double expected = static_cast<double>(other_frames) / other_seconds * seconds_[index(kind)];
        const auto frames = static_cast<double>(frames_[index(kind)]);
        if (expected >= least_expected_frames && frames < least_rate_share * expected)
            verdict.failures.push_back(format(
                "delivered %llu frames of %s over the %.1f s it was selected, %.1f%% of the %.0f that the other "
                "sources' rate would give it (at least %.0f%%)",
                count(frames_[index(kind)]), source_name(kind), seconds_[index(kind)], 100.0 * frames / expected,
                expected, least_rate_share * 100.0));
    }
    return verdict;
}
