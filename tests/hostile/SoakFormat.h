#pragma once
// The soak's verdicts: a line of figures printed as the run's summary and its failures say them.
#include <cstdint>
#include <cstdio>
#include <string>

namespace soak {

template <typename... Values>
std::string format(const char* pattern, Values... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

inline unsigned long long count(uint64_t n)
{
    return static_cast<unsigned long long>(n);
}

} // namespace soak
