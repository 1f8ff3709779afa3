#include "DeliveryTimeline.h"
#include "MemoryGrowth.h"
#include "SoakFormat.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

using soak::count;
using soak::format;

// A device's delivery has collapsed when, over the later half of the run or its last quarter, it falls below this
// share of its own over the first half, per second and per change round alike, or when its later half falls below
// this share of its first by more than that share of its peers' did. A stream that stops falls to nothing. On one
// core shared with two busy loops, healthy devices kept 52 to 86 % of their first half and stayed within 20 % of
// one another.
constexpr double collapse_share = 0.05;
struct end_part {
    const char* name;
    double start; // share of the run
};
constexpr std::array<end_part, 2> end_parts{{{"the later half", 0.5}, {"the last quarter", 0.75}}};
// Fewer frames in the first half leave nothing to judge the rest by.
constexpr uint64_t least_frames_to_judge = 50;
// A device is silent while its peers deliver when, over a stretch without a single frame of its own, its peers
// delivered this share of their frames of the whole run, and this many (the median). Healthy devices pause while
// another of their sources streams or a change of theirs is under way, a step of the run before or after their
// peers: on one busy core for up to 2.2 s, while their peers delivered up to 2.2 % of their frames.
constexpr double silence_peer_share = 0.2;
constexpr uint64_t silence_peer_frames = 50;
// A device's last stretch, from its last paced frame to the end of the run. A healthy run's last round leaves
// its devices streaming the image folder, whose frames are not paced, so their last paced frames come within
// that round or, on a busy machine, the one before; a stream that dies leaves its device silent while the
// rounds go on, and when every stream dies there are no peers to compare with. The last stretch fails when it
// lasts longer than this share of the run and than this many times the device's longest stretch without a
// frame before it, in change rounds and in seconds alike, and longer than two rounds: a machine that stalls
// the whole run stops the rounds too, and one that starves a device shows in its earlier stretches. A stream
// that stops at 80 to 90 % of the run leaves 10 to 20 % of it silent.
constexpr double last_silence_run_share = 0.05;
constexpr double last_silence_own_factor = 2.0;
constexpr double least_last_silence_rounds = 2.0;

double ratio(double part, double whole)
{
    return whole > 0.0 ? part / whole : 0.0;
}

std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

DeliveryTimeline::DeliveryTimeline(std::size_t devices, std::size_t samples_expected) : devices_(devices)
{
    reserve_resident(samples_, samples_expected);
    reserve_resident(frames_, samples_expected * devices);
}

void DeliveryTimeline::sample(double seconds, uint64_t rounds, const std::vector<uint64_t>& frames)
{
    samples_.push_back({seconds, rounds});
    frames_.insert(frames_.end(), frames.begin(), frames.end());
}

DeliveryTimeline::Part DeliveryTimeline::part(double start, double end) const
{
    const double first = samples_.front().seconds;
    const double length = samples_.back().seconds - first;
    const auto at_or_before = [&](double share) {
        const double seconds = first + share * length;
        const auto after = std::upper_bound(samples_.begin(), samples_.end(), seconds,
                                            [](double s, const Sample& sample) { return s < sample.seconds; });
        return static_cast<std::size_t>(after - samples_.begin()) - 1;
    };
    return {this, at_or_before(start), at_or_before(end)};
}

std::vector<double> DeliveryTimeline::later_against_earlier(const Part& earlier, const Part& later) const
{
    std::vector<double> ratios(devices_, -1.0);
    for (std::size_t device = 0; device < devices_; ++device)
        if (earlier.frames(device) != 0)
            ratios[device] = ratio(ratio(static_cast<double>(later.frames(device)), later.seconds()),
                                   ratio(static_cast<double>(earlier.frames(device)), earlier.seconds()));
    return ratios;
}

std::vector<DeliveryTimeline::Part> DeliveryTimeline::silences(std::size_t device) const
{
    std::vector<Part> found;
    for (std::size_t from = 0; from + 1 < samples_.size();) {
        std::size_t to = from;
        while (to + 1 < samples_.size() && frames_at(to + 1, device) == frames_at(from, device))
            ++to;
        if (to > from)
            found.push_back({this, from, to});
        from = to + 1;
    }
    return found;
}

DeliveryTimeline::Verdict DeliveryTimeline::judge(std::size_t device) const
{
    Verdict verdict;
    if (samples_.size() < 2) {
        verdict.failures.emplace_back("had no delivery sampled");
        return verdict;
    }
    const Part whole = part(0.0, 1.0);
    const Part first = part(0.0, 0.5);
    const auto per_second = [&](const Part& p) { return ratio(static_cast<double>(p.frames(device)), p.seconds()); };
    const auto per_round = [&](const Part& p) {
        return ratio(static_cast<double>(p.frames(device)), static_cast<double>(p.rounds()));
    };
    verdict.summary = format("%llu paced frames (test pattern, image file); %.1f/s and %.2f a round over the first half",
                             count(whole.frames(device)), per_second(first), per_round(first));
    if (first.frames(device) < least_frames_to_judge)
        verdict.failures.push_back(format("delivered %llu frames over the first half, too few to judge (at least %llu)",
                                          count(first.frames(device)), count(least_frames_to_judge)));

    std::optional<std::string> collapse; // over the longest end part that collapsed
    for (const end_part& end : end_parts) {
        const Part tail = part(end.start, 1.0);
        verdict.summary += format(", %.1f/s and %.2f over %s", per_second(tail), per_round(tail), end.name);
        if (!collapse && per_second(tail) < collapse_share * per_second(first) &&
            (tail.rounds() == 0 || per_round(tail) < collapse_share * per_round(first)))
            collapse = format("collapsed against its own first half: %.1f frames/s and %.2f a round over %s, against "
                              "%.1f and %.2f (at least %.0f%% of them)",
                              per_second(tail), per_round(tail), end.name, per_second(first), per_round(first),
                              collapse_share * 100.0);
    }
    if (collapse)
        verdict.failures.push_back(*collapse);

    const std::vector<double> courses = later_against_earlier(first, part(0.5, 1.0));
    std::vector<double> peer_courses;
    for (std::size_t other = 0; other < devices_; ++other)
        if (other != device && courses[other] >= 0.0)
            peer_courses.push_back(courses[other]);
    if (const auto peers = median(peer_courses); peers && courses[device] >= 0.0) {
        verdict.summary += format("; its later half at %.0f%% of its first, its peers' at %.0f%% (median)",
                                  courses[device] * 100.0, *peers * 100.0);
        if (courses[device] < collapse_share * *peers)
            verdict.failures.push_back(format("collapsed against its peers: its later half delivered %.0f%% of its "
                                              "first half's rate, theirs %.0f%% (median; at least %.0f%% of it)",
                                              courses[device] * 100.0, *peers * 100.0, collapse_share * 100.0));
    }

    // The stretches without a frame: the longest before the last paced frame, the last one, and the one in which
    // the peers delivered the largest share of their frames.
    const std::vector<Part> quiet = silences(device);
    const std::size_t final_sample = samples_.size() - 1;
    const bool ends_silent = !quiet.empty() && quiet.back().to == final_sample;
    const Part last = ends_silent ? quiet.back() : Part{this, final_sample, final_sample};
    double longest_s = 0.0;
    uint64_t longest_rounds = 0;
    double silent_s = 0.0;
    double silent_share = 0.0;
    uint64_t silent_frames = 0;
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        const Part& stretch = quiet[i];
        if (!ends_silent || i + 1 < quiet.size()) {
            longest_s = std::max(longest_s, stretch.seconds());
            longest_rounds = std::max(longest_rounds, stretch.rounds());
        }
        std::vector<double> shares;
        std::vector<double> frames;
        for (std::size_t other = 0; other < devices_; ++other)
            if (other != device) {
                shares.push_back(ratio(static_cast<double>(stretch.frames(other)),
                                       static_cast<double>(whole.frames(other))));
                frames.push_back(static_cast<double>(stretch.frames(other)));
            }
        if (const double share = median(shares).value_or(0.0); share >= silent_share) {
            silent_share = share;
            silent_frames = static_cast<uint64_t>(median(frames).value_or(0.0));
            silent_s = stretch.seconds();
        }
    }
    verdict.summary += format("; longest without a frame %.1f s and %llu rounds, then from its last to the end %.1f s "
                              "and %llu rounds; without one for %.1f s while its peers delivered %.1f%% of their "
                              "frames (median, %llu), the most over such a stretch",
                              longest_s, count(longest_rounds), last.seconds(), count(last.rounds()), silent_s,
                              silent_share * 100.0, count(silent_frames));
    if (silent_share >= silence_peer_share && silent_frames >= silence_peer_frames)
        verdict.failures.push_back(format("was silent for %.1f s while its peers delivered %.0f%% of their frames "
                                          "(median, %llu; at most %.0f%%)",
                                          silent_s, silent_share * 100.0, count(silent_frames),
                                          silence_peer_share * 100.0));

    const double last_bound_s = std::max(last_silence_run_share * whole.seconds(), last_silence_own_factor * longest_s);
    const double last_bound_rounds = std::max({last_silence_run_share * static_cast<double>(whole.rounds()),
                                               last_silence_own_factor * static_cast<double>(longest_rounds),
                                               least_last_silence_rounds});
    if (last.seconds() > last_bound_s && static_cast<double>(last.rounds()) > last_bound_rounds)
        verdict.failures.push_back(format(
            "was silent from its last paced frame, %.1f s into the run, to the end: %.1f s and %llu of the run's %llu "
            "change rounds, over the bound of %.1f s and %.0f rounds (%.0f%% of the run, or %.0f times its longest "
            "stretch without a frame before, %.1f s and %llu rounds, where longer; %.0f rounds at least)",
            samples_[last.from].seconds - samples_[whole.from].seconds, last.seconds(), count(last.rounds()),
            count(whole.rounds()), last_bound_s, last_bound_rounds, last_silence_run_share * 100.0,
            last_silence_own_factor, longest_s, count(longest_rounds), least_last_silence_rounds));
    return verdict;
}
