#pragma once

#include <cstddef>

namespace img {

// GCC's vector shuffle with a mask vector, element i of the result being element mask[i] of a then b. Clang lacks
// that builtin (its builds serve the fuzz targets), so there the same selection is made element by element.
template <typename Vector, typename Mask>
[[gnu::always_inline]] inline Vector vector_shuffle(Vector a, Vector b, Mask mask)
{
#if defined(__clang__)
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
    static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
    Vector result{};
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t index = static_cast<std::size_t>(mask[i]) % (2 * lanes);
        result[i] = index < lanes ? a[index] : b[index - lanes];
    }
    return result;
#else
    return __builtin_shuffle(a, b, mask);
#endif
}

template <typename Vector, typename Mask>
[[gnu::always_inline]] inline Vector vector_shuffle(Vector a, Mask mask)
{
#if defined(__clang__)
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
    static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
    Vector result{};
    for (std::size_t i = 0; i < lanes; ++i)
        result[i] = a[static_cast<std::size_t>(mask[i]) % lanes];
    return result;
#else
    return __builtin_shuffle(a, mask);
#endif
}

} // namespace img
