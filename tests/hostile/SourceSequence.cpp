#include "SourceSequence.h"

#include <algorithm>
#include <vector>

void SourceSequence::announce(frame_source source)
{
    std::lock_guard lock{mutex_};
    pending_.push_back(source);
}

// The frames are compared with a copy, outside the lock that the run's changes take: only this thread takes
// configurations off the front, the changes only add at the back.
std::vector<frame_source> SourceSequence::pending_now()
{
    std::lock_guard lock{mutex_};
    return {pending_.begin(), pending_.end()};
}

void SourceSequence::open(std::size_t index, frame_source source)
{
    current_ = source;
    std::lock_guard lock{mutex_};
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

bool SourceSequence::open_pending_showing(uint64_t frame_id, const uint8_t* frame)
{
    const std::vector<frame_source> pending = pending_now();
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (!expected_.first_difference(pending[i], frame_id, frame)) {
            open(i, pending[i]);
            return true;
        }
    return false;
}

bool SourceSequence::open_nearest_pending(uint64_t frame_id, const uint8_t* frame)
{
    const std::vector<frame_source> pending = pending_now();
    std::optional<std::size_t> nearest;
    int fewest_rows = 0;
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (const int rows = expected_.differing_rows(pending[i], frame_id, frame); !nearest || rows < fewest_rows) {
            nearest = i;
            fewest_rows = rows;
        }
    if (nearest)
        open(*nearest, pending[*nearest]);
    return nearest.has_value();
}

std::optional<ContentMismatch> SourceSequence::open_configuration(const uint8_t* frame)
{
    const bool first = !current_;
    if (!first)
        ++restarts_;
    if (open_pending_showing(0, frame)) {
        delivered_ += first ? 0 : 1;
        return std::nullopt;
    }
    if (open_nearest_pending(0, frame)) {
        // None shows this frame: it is judged as the first of the one it differs from least.
        delivered_ += first ? 0 : 1;
    } else if (!first) {
        ++restarts_unannounced_;
    }
    return current_ ? expected_.first_difference(*current_, 0, frame) : std::nullopt;
}

void SourceSequence::take(uint64_t frame_id, const uint8_t* frame)
{
    ++checked_;
    std::optional<ContentMismatch> mismatch;
    if (frame_id == 0) {
        mismatch = open_configuration(frame);
    } else if (current_) {
        mismatch = expected_.first_difference(*current_, frame_id, frame);
        if (mismatch && open_pending_showing(frame_id, frame)) {
            // A new source that went on counting where the old one stopped.
            ++changes_without_restart_;
            ++delivered_;
            mismatch.reset();
        }
    }
    if (!current_) {
        // A first frame that is not the first of any configuration: nothing to judge it by.
        if (wrong_++ == 0)
            first_wrong_ = "frame " + std::to_string(frame_id) + " came before any configuration's frame 0";
        return;
    }
    ++by_source_[static_cast<std::size_t>(*current_)];
    if (mismatch && wrong_++ == 0)
        first_wrong_ = "frame " + std::to_string(frame_id) + " of " + source_name(*current_) + ": " +
                       mismatch->describe();
    if (*current_ != frame_source::image_directory)
        ++paced_;
}
