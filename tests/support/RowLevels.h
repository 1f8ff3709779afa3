#pragma once

#include <img/row_levels.h>

#include <optional>
#include <string>
#include <vector>

// Calls `run` at each x86 level of the image rows that the processor has, the baseline first, and names the
// levels whose result differs from the baseline's. The processor's highest level is in use again afterwards.
template <typename Run>
std::vector<std::string> row_levels_unlike_baseline(Run&& run)
{
    std::vector<std::string> unlike;
    std::optional<decltype(run())> baseline;
    for (const img::row_level level : img::processor_row_levels()) {
        if (!img::use_row_level(level)) {
            unlike.push_back(std::string(img::row_level_name(level)) + " (refused)");
            continue;
        }
        auto result = run();
        if (!baseline)
            baseline = std::move(result);
        else if (result != *baseline)
            unlike.push_back(img::row_level_name(level));
    }
    img::use_row_level(img::processor_row_levels().back());
    return unlike;
}
