/*
 * Judges each delivered frame ID against the last accepted one, tallies steps that break the count
 * as skipped, repeated or backwards, and turns the tallies into failure texts.
 */
#include "FrameIds.h"
#include "SoakFormat.h"

namespace {

using soak::count;
using soak::format;

} // namespace

bool FrameIds::take(uint64_t frame_id, bool restart)
{
    // Copied because last_ may be overwritten just below, while the messages and the distance
    // still need the old value. A repeated or lower ID leaves last_ alone: after 7, 7, 8 the 8
    // comes next.
    const std::optional<uint64_t> last = last_;
    const bool next = !last || follows(frame_id);
    if (next || restart || frame_id > *last)
        last_ = frame_id;
    if (next && !restart)
        return true;
    const std::string step = format("frame ID %llu", count(frame_id));
    const std::string after = last ? format("%s after %llu", step.c_str(), count(*last)) : step;
    if (restart) {
        fault(skipped_, frame_id, format("%s opened a configuration, %llu skipped", after.c_str(), count(frame_id)));
        return true;
    }
    if (frame_id == *last) {
        fault(repeated_, 1, step + " delivered twice");
        return false;
    }
    if (frame_id < *last) {
        fault(backwards_, 1, after + ", out of order");
        return false;
    }
    // Here the ID is at least two above the last, so the subtraction cannot wrap: 7 after 4 passes
    // over 2.
    const uint64_t passed_over = frame_id - *last - 1;
    fault(skipped_, passed_over, format("%s, %llu skipped", after.c_str(), count(passed_over)));
    return true;
}

void FrameIds::fault(Fault& kind, uint64_t ids, std::string what)
{
    // Only the first text of a kind is kept; later faults just add to its counts.
    if (kind.times++ == 0)
        kind.first = std::move(what);
    kind.ids += ids;
}

std::vector<std::string> FrameIds::failures() const
{
    struct kind {
        const Fault* fault;
        const char* in_all; // of the IDs it took, then of the times
    };
    const kind kinds[] = {{&repeated_, " (IDs delivered again, in all: %llu)"},
                          {&backwards_, " (IDs below the one before, in all: %llu)"},
                          {&skipped_, " (frames lost, in all: %llu, at %llu places)"}};
    std::vector<std::string> failures;
    for (const auto& [fault, in_all] : kinds)
        if (fault->times != 0)
            failures.push_back(fault->first + format(in_all, count(fault->ids), count(fault->times)));
    return failures;
}
