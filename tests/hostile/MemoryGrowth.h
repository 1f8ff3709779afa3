#pragma once
// The soak run's memory, sampled once a round while every stream is stopped, and its judgement by the trend over
// the later half of the rounds: the first ones fill the allocator's pools and whatever the changes cache, growth
// that ends. A trend is judged against its limit only over enough rounds to leave noise behind, which a short run
// does not have; a growth many times the limit shows in a few dozen rounds, and fails any run.
#include <cstddef>
#include <string>
#include <vector>

struct MemoryMeasure {
    const char* name;
    double limit_kib_per_thousand_rounds;
};

// A leak of a few kilobytes per round shows as thousands of KiB per thousand rounds; healthy runs grow by a few
// hundred at most.
inline constexpr MemoryMeasure heap_in_use{"heap in use", 512};
inline constexpr MemoryMeasure resident_memory{"resident memory", 1024};

// A measure through the run, in KiB.
struct MemorySeries {
    MemoryMeasure measure;
    long at_start = 0;
    std::vector<long> after_round; // after each round, from the first
};

struct MemoryVerdict {
    std::vector<std::string> lines;    // the figures, in the order printed
    std::vector<std::string> failures; // each a reason; none for memory that grew as it should
};

// `short_run`: asked for as one, so that too few rounds to judge the limit pass.
MemoryVerdict judge_memory(const std::vector<MemorySeries>& measures, bool short_run);

// Room for `size` of the run's own records, taken before its memory is first sampled and written once, so that
// the heap in use and the resident memory count it from the start: what grows with the rounds is the producer's.
template <typename T>
void reserve_resident(std::vector<T>& records, std::size_t size)
{
    records.resize(size);
    records.clear();
}

