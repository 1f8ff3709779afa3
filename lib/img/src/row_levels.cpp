#include "img/row_levels.h"

#include <iterator>

namespace img {
namespace {

constexpr row_level every_level[] = {row_level::baseline, row_level::ssse3, row_level::avx2, row_level::x86_64_v4};

// How many of every_level the processor has; each level holds the instructions of those below it.
std::size_t processor_level_count() noexcept
{
    static const std::size_t count = [] {
        std::size_t levels = 1;
#if IMG_ROW_LEVELS
        // A static constructor may ask before libgcc's own has run.
        __builtin_cpu_init();
        const bool has[] = {__builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0,
                            __builtin_cpu_supports("x86-64-v4") != 0};
        while (levels < std::size(every_level) && has[levels - 1])
            ++levels;
#endif
        return levels;
    }();
    return count;
}

} // namespace

namespace row_level_choice {

constinit std::atomic<uint8_t> chosen{unchosen};

row_level choose() noexcept
{
    // Keeps a level that another thread chose meanwhile.
    uint8_t expected = unchosen;
    chosen.compare_exchange_strong(expected, static_cast<uint8_t>(processor_row_levels().back()),
                                   std::memory_order_relaxed);
    return static_cast<row_level>(chosen.load(std::memory_order_relaxed));
}

} // namespace row_level_choice

const char* row_level_name(row_level level) noexcept
{
    switch (level) {
    case row_level::baseline:
        return "baseline";
    case row_level::ssse3:
        return "ssse3";
    case row_level::avx2:
        return "avx2";
    case row_level::x86_64_v4:
        return "x86-64-v4";
    }
    return "unknown";
}

std::span<const row_level> processor_row_levels() noexcept
{
    return {every_level, processor_level_count()};
}

bool use_row_level(row_level level) noexcept
{
    const auto levels = processor_row_levels();
    if (std::find(levels.begin(), levels.end(), level) == levels.end())
        return false;
    row_level_choice::chosen.store(static_cast<uint8_t>(level), std::memory_order_relaxed);
    return true;
}

} // namespace img
