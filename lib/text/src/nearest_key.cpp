#include <text/nearest_key.h>

#include <text/characters.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

namespace text {

namespace {

char32_t folded(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Levenshtein distance over one row, in characters.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::size_t length_gap(std::size_t a, std::size_t b)
{
    return a > b ? a - b : b - a;
}

} // namespace

std::optional<std::string_view> nearest_key(std::string_view key, std::span<const std::string_view> known)
{
    const std::u32string letters = characters(key);
    // A key that must change in every letter to become the other shares nothing with it.
    if (letters.empty())
        return std::nullopt;
    const std::size_t allowed = std::min((letters.size() + 2) / 3, letters.size() - 1);
    std::optional<std::string_view> best;
    std::size_t best_distance = allowed + 1;
    for (const std::string_view candidate : known) {
        // Known keys are ASCII, so their bytes are their letters; the lengths alone bound the distance from
        // below, so a long key costs no table.
        if (length_gap(letters.size(), candidate.size()) >= best_distance)
            continue;
        const std::u32string candidate_letters(candidate.begin(), candidate.end());
        if (const std::size_t distance = edit_distance(letters, candidate_letters); distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace text
