/*
 * Counts warnings by kind and tells callers which to print. Printed and unprinted warnings share
 * one count, from which omitted reports only the part above the limit.
 */
#include "virtual_camera/WarningLimit.h"

#include <fmt/format.h>

namespace VirtualCamera {

namespace {

// 9980 as "9,980".
std::string grouped(std::size_t number)
{
    std::string digits = std::to_string(number);
    // Works from the right, so an insertion never shifts a place still to come: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3;) {
        at -= 3;
        digits.insert(at, 1, ',');
    }
    return digits;
}

} // namespace

std::size_t& warning_limit::count_of(std::string_view kind)
{
    // std::less<> compares the string_view directly; a std::string is built only for a new kind.
    auto found = counts_.find(kind);
    if (found == counts_.end())
        found = counts_.emplace(std::string(kind), 0).first;
    return found->second;
}

bool warning_limit::admit(std::string_view kind)
{
    // With a limit of 5, the fifth call returns true and the sixth false.
    return ++count_of(kind) <= shown_;
}

void warning_limit::count_unprinted(std::string_view kind, std::size_t count)
{
    count_of(kind) += count;
}

std::vector<std::string> warning_limit::omitted() const
{
    std::vector<std::string> lines;
    for (const auto& [kind, count] : counts_)
        if (count > shown_)
            lines.push_back(fmt::format("and {} more {}", grouped(count - shown_), kind));
    return lines;
}

} // namespace VirtualCamera
