#include "virtual_camera/NearestKey.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <numeric>
#include <vector>

namespace VirtualCamera {

namespace {

bool same_letter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Levenshtein distance over one row.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same_letter(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::size_t length_gap(std::string_view a, std::string_view b)
{
    return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

} // namespace

std::optional<std::string_view> nearest_key(std::string_view key, std::span<const std::string_view> known)
{
    // A key that must change in every letter to become the other shares nothing with it.
    if (key.empty())
        return std::nullopt;
    const std::size_t allowed = std::min(std::max<std::size_t>(2, key.size() / 3), key.size() - 1);
    std::optional<std::string_view> best;
    std::size_t best_distance = allowed + 1;
    for (const std::string_view candidate : known) {
        // The lengths alone bound the distance from below, so a long key costs no table.
        if (length_gap(key, candidate) >= best_distance)
            continue;
        if (const std::size_t distance = edit_distance(key, candidate); distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace VirtualCamera
