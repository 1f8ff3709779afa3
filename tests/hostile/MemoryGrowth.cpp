#include "MemoryGrowth.h"
#include "SoakFormat.h"

#include <algorithm>

namespace {

using soak::format;

// Fewer rounds than this in the later half leave the trend against the limit to noise.
constexpr std::size_t rounds_to_judge_limit = 200;
// A growth of this many times the limit, over the later half and over each half of it, fails over as few as this
// many rounds in the later half, a run of a quarter of a minute. Healthy short runs grow by about one limit. A
// block held from one sample on may lift the trend of a few dozen rounds past this bound, yet in one of the halves
// only: a leak grows in both.
constexpr double gross_factor = 100.0;
constexpr std::size_t rounds_to_judge_gross = 20;

double kib_per_thousand_to_mib_per_hundred(double kib)
{
    return kib / 10.0 / 1024.0;
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// The median of the slopes between every pair of samples (Theil-Sen), per sample: a few jumps of the allocator do
// not move it the way they move a least-squares line.
double growth_per_sample(const std::vector<long>& kib)
{
    std::vector<double> slopes;
    slopes.reserve(kib.size() * (kib.size() - 1) / 2);
    for (std::size_t i = 0; i < kib.size(); ++i)
        for (std::size_t j = i + 1; j < kib.size(); ++j)
            slopes.push_back(static_cast<double>(kib[j] - kib[i]) / static_cast<double>(j - i));
    if (slopes.empty())
        return 0.0;
    const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
    std::nth_element(slopes.begin(), middle, slopes.end());
    return *middle;
}

std::string figures(const MemorySeries& series)
{
    const std::size_t rounds = series.after_round.size();
    std::string line = format("%s (KiB): %ld at the start; after rounds", series.measure.name, series.at_start);
    for (std::size_t tenth = 1; tenth <= 10; ++tenth)
        if (const std::size_t round = rounds * tenth / 10; round > 0)
            line += format(" %zu: %ld", round, series.after_round[round - 1]);
    return line;
}

// The later half's growth, judged: the trend line, and a failure where it grows past what the rounds allow.
void judge_later_half(const MemorySeries& series, MemoryVerdict& verdict)
{
    const std::size_t rounds = series.after_round.size();
    const std::size_t first = rounds / 2;
    const std::vector<long> later(series.after_round.begin() + static_cast<std::ptrdiff_t>(first),
                                  series.after_round.end());
    const double limit = series.measure.limit_kib_per_thousand_rounds;
    const double growth = growth_per_sample(later) * 1000.0;
    const auto middle = later.begin() + static_cast<std::ptrdiff_t>(later.size() / 2);
    const double in_both_halves = std::min(growth_per_sample({later.begin(), middle}),
                                           growth_per_sample({middle, later.end()})) * 1000.0;
    verdict.lines.push_back(format("  trend over the later %zu rounds: %+.0f KiB per thousand rounds (limit %.0f "
                                   "from %zu rounds on, %.0f times it from %zu)",
                                   later.size(), growth, limit, rounds_to_judge_limit, gross_factor,
                                   rounds_to_judge_gross));
    const std::string course = format("over the later %zu rounds, from %.1f MiB after round %zu to %.1f MiB after "
                                      "round %zu",
                                      later.size(), mib(later.front()), first + 1, mib(later.back()), rounds);
    if (std::min(growth, in_both_halves) > gross_factor * limit)
        verdict.failures.push_back(format(
            "%s grows with the rounds, many times its limit: %+.1f MiB per 100 rounds %s (a run of any length "
            "fails above %.1f MiB per 100 rounds, %.0f times the limit)",
            series.measure.name, kib_per_thousand_to_mib_per_hundred(growth), course.c_str(),
            kib_per_thousand_to_mib_per_hundred(gross_factor * limit), gross_factor));
    else if (later.size() >= rounds_to_judge_limit && growth > limit)
        verdict.failures.push_back(format("%s grows with the rounds: %+.0f KiB per thousand rounds %s (limit %.0f)",
                                          series.measure.name, growth, course.c_str(), limit));
}

} // namespace

MemoryVerdict judge_memory(const std::vector<MemorySeries>& measures, bool short_run)
{
    MemoryVerdict verdict;
    std::size_t later_rounds = 0;
    for (const MemorySeries& series : measures) {
        verdict.lines.push_back(figures(series));
        later_rounds = series.after_round.size() - series.after_round.size() / 2;
        if (later_rounds >= rounds_to_judge_gross)
            judge_later_half(series, verdict);
    }
    if (later_rounds >= rounds_to_judge_limit)
        return verdict;
    const std::string why =
        later_rounds < rounds_to_judge_gross
            ? format("memory not judged: %zu rounds in the later half, %zu needed for a growth many times the "
                     "limit and %zu for the limit",
                     later_rounds, rounds_to_judge_gross, rounds_to_judge_limit)
            : format("memory judged only for a growth many times the limit: %zu rounds in the later half, %zu "
                     "needed for the limit",
                     later_rounds, rounds_to_judge_limit);
    if (short_run)
        verdict.lines.push_back(why + " (run longer)");
    else
        verdict.failures.push_back(why + " (run longer, or ask for a short run with --short)");
    return verdict;
}
