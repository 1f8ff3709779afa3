#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>

// Rows built once per x86 level and chosen at run time. A row's body is written once, as an always-inline
// function; each level's form is a function compiled for that level that inlines it, and the row's function
// calls the form of the level in use. Only rows whose results are the same on every level take it: integer work,
// and single IEEE operations without contraction (image targets build with -ffp-contract=off).
//
//     [[gnu::always_inline]] inline void mirror_body(const uint8_t* in, uint8_t* out, int32_t width) noexcept;
//     constexpr auto mirror = img::leveled_row<&mirror_body>;
//
// The levels apply to x86_64 builds by g++, for Linux and Windows alike; elsewhere a row is its body, compiled for
// the target.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define IMG_ROW_LEVELS 1
#else
#define IMG_ROW_LEVELS 0
#endif

namespace img {

// Lowest first; each level has the instructions of those below it.
enum class row_level : uint8_t { baseline, ssse3, avx2, x86_64_v4 };

const char* row_level_name(row_level level) noexcept;

// The levels this processor runs, lowest first: the baseline, and on x86_64 each other level it has.
std::span<const row_level> processor_row_levels() noexcept;

// Runs every row at a level the processor has from now on (a row built for lower levels only at its highest),
// so that tests compare the levels' bytes. False, with nothing changed, for a level the processor lacks.
bool use_row_level(row_level level) noexcept;

// Behind row_level_in_use: `chosen` holds a row_level once the first call has chosen it.
namespace row_level_choice {
inline constexpr uint8_t unchosen = 0xFF;
extern constinit std::atomic<uint8_t> chosen;
row_level choose() noexcept;
} // namespace row_level_choice

// The level rows run at: the processor's highest, unless use_row_level chose another. Chosen at the first call,
// which may come from a static constructor: it starts the compiler's processor detection itself.
inline row_level row_level_in_use() noexcept
{
    const uint8_t chosen = row_level_choice::chosen.load(std::memory_order_relaxed);
    return chosen != row_level_choice::unchosen ? static_cast<row_level>(chosen) : row_level_choice::choose();
}

// The forms of the row `Body` up to the level `Highest`, and `run`, which calls the form of the level in use.
// A compiler inlines a body only into a function of its own x86 arch with at least its instructions, so each
// form's code is that level's.
template <auto Body, row_level Highest>
struct row_forms;

template <typename Result, typename... Args, Result (*Body)(Args...) noexcept, row_level Highest>
struct row_forms<Body, Highest>
{
#if IMG_ROW_LEVELS
    // Apart from `run`, so that choosing a form costs a load and a jump.
    [[gnu::noinline]] static Result baseline(Args... args) noexcept { return Body(args...); }
    [[gnu::target("ssse3")]] static Result ssse3(Args... args) noexcept { return Body(args...); }
    [[gnu::target("avx2")]] static Result avx2(Args... args) noexcept { return Body(args...); }
    [[gnu::target("arch=x86-64-v4")]] static Result x86_64_v4(Args... args) noexcept { return Body(args...); }

    static Result run(Args... args) noexcept
    {
        const row_level level = std::min(row_level_in_use(), Highest);
        if constexpr (Highest >= row_level::x86_64_v4) {
            if (level == row_level::x86_64_v4)
                return x86_64_v4(args...);
        }
        if (level == row_level::avx2)
            return avx2(args...);
        if (level == row_level::ssse3)
            return ssse3(args...);
        return baseline(args...);
    }
#else
    static Result run(Args... args) noexcept { return Body(args...); }
#endif
};

// A row of integer work, up to AVX2.
template <auto Body>
inline constexpr auto leveled_row = &row_forms<Body, row_level::avx2>::run;

// A row of single-precision arithmetic also takes AVX-512: sixteen float lanes a step about halve its time.
template <auto Body>
inline constexpr auto leveled_float_row = &row_forms<Body, row_level::x86_64_v4>::run;

} // namespace img
