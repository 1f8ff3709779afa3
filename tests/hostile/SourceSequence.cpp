#include "SourceSequence.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// The announced configurations that a frame may still open, the latest: those of 16 rounds. Only a frame filled
// before the next configuration's call returned opens one, and the consumer takes each frame as it comes: one
// that opened an older configuration would have waited in the stream's queue through 16 rounds, five seconds or
// more, while the changes went on. Older ones are dropped, so that a device whose frames stop does not keep
// every configuration announced after, a growth of the run's own memory.
constexpr std::size_t most_pending = 64;

double now_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string wrong_frame(uint64_t frame_id, frame_source source, const ContentMismatch& mismatch)
{
    return "frame " + std::to_string(frame_id) + " of " + source_name(source) + ": " + mismatch.describe();
}

} // namespace

void SourceSequence::announce(frame_source source, uint64_t round)
{
    windows_.close(now_s());
    std::lock_guard lock{mutex_};
    last_announced_ = configuration{announced_++, source, round};
    if (pending_.size() == most_pending)
        pending_.pop_front();
    pending_.push_back(*last_announced_);
}

void SourceSequence::performed()
{
    std::lock_guard lock{mutex_};
    if (!last_announced_)
        return;
    if (last_announced_->serial != 0)
        ++performed_;
    windows_.open(last_announced_->serial, last_announced_->source, last_announced_->round, now_s());
}

void SourceSequence::interrupt()
{
    windows_.close(now_s());
}

// The frames are compared with a copy, outside the lock that the run's changes take: only this thread takes
// configurations off the front, the changes only add at the back.
std::vector<SourceSequence::configuration> SourceSequence::pending_now()
{
    std::lock_guard lock{mutex_};
    return {pending_.begin(), pending_.end()};
}

void SourceSequence::open(const configuration& opened)
{
    current_ = opened;
    guessed_ = false;
    std::lock_guard lock{mutex_};
    while (!pending_.empty() && pending_.front().serial <= opened.serial)
        pending_.pop_front();
}

bool SourceSequence::open_pending_showing(uint64_t frame_id, const uint8_t* frame)
{
    for (const configuration& pending : pending_now())
        if (!expected_.first_difference(pending.source, frame_id, frame)) {
            open(pending);
            return true;
        }
    return false;
}

bool SourceSequence::opens_announced(uint64_t frame_id, const uint8_t* frame)
{
    // Those up to the current one, a guess among them, are opened or passed over already.
    for (const configuration& pending : pending_now())
        if ((!current_ || pending.serial > current_->serial) &&
            !expected_.first_difference(pending.source, frame_id, frame))
            return true;
    return false;
}

std::optional<std::string> SourceSequence::guess_nearest_pending(uint64_t frame_id, const uint8_t* frame)
{
    const std::vector<configuration> pending = pending_now();
    std::optional<configuration> nearest;
    int fewest_rows = 0;
    for (const configuration& candidate : pending)
        if (const int rows = expected_.differing_rows(candidate.source, frame_id, frame);
            !nearest || rows < fewest_rows) {
            nearest = candidate;
            fewest_rows = rows;
        }
    if (!nearest)
        return std::nullopt;
    current_ = nearest;
    guessed_ = true;
    const std::optional<ContentMismatch> mismatch = expected_.first_difference(current_->source, frame_id, frame);
    return "frame " + std::to_string(frame_id) + " shows none of the configurations announced (" +
           std::to_string(pending.size()) + "); against the nearest, " + source_name(current_->source) + ": " +
           (mismatch ? mismatch->describe() : std::string("?"));
}

void SourceSequence::settle_guess()
{
    if (guessed_)
        open(*current_);
}

std::optional<std::string> SourceSequence::open_configuration(uint64_t frame_id, const uint8_t* frame)
{
    settle_guess();
    const bool first = !current_;
    if (!first)
        ++restarts_;
    if (open_pending_showing(frame_id, frame)) {
        delivered_ += first ? 0 : 1;
        return std::nullopt;
    }
    if (std::optional<std::string> wrong = guess_nearest_pending(frame_id, frame)) {
        delivered_ += first ? 0 : 1;
        return wrong;
    }
    if (!first)
        ++restarts_unannounced_;
    const std::optional<ContentMismatch> mismatch =
        current_ ? expected_.first_difference(current_->source, frame_id, frame) : std::nullopt;
    if (!mismatch)
        return std::nullopt;
    return wrong_frame(frame_id, current_->source, *mismatch);
}

void SourceSequence::take(uint64_t frame_id, const uint8_t* frame, double seconds, bool restart)
{
    ++checked_;
    std::optional<std::string> wrong;
    if (frame_id == 0 || restart) {
        wrong = open_configuration(frame_id, frame);
    } else if (current_) {
        std::optional<ContentMismatch> mismatch = expected_.first_difference(current_->source, frame_id, frame);
        const bool guessed = guessed_;
        if (!mismatch) {
            settle_guess();
        } else if (open_pending_showing(frame_id, frame)) {
            // A guess corrected: the frame 0 before was this configuration's, with wrong bytes. Otherwise a new
            // source that went on counting where the old one stopped.
            if (!guessed) {
                ++changes_without_restart_;
                ++delivered_;
            }
            mismatch.reset();
        }
        if (mismatch)
            wrong = wrong_frame(frame_id, current_->source, *mismatch);
    }
    if (!current_) {
        // A first frame that is not the first of any configuration: nothing to judge it by.
        wrong_frames_.wrong("frame " + std::to_string(frame_id) + " came before any configuration's frame 0", frame,
                            seconds, 0);
        return;
    }
    ++by_source_[static_cast<std::size_t>(current_->source)];
    windows_.frame(current_->serial, current_->source);
    if (wrong)
        wrong_frames_.wrong(*wrong, frame, seconds, current_->round);
    else
        wrong_frames_.right();
    if (current_->source != frame_source::image_directory)
        ++paced_;
}
