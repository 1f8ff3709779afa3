#pragma once

#include <cstddef>

// IMG_VECTOR_SHUFFLE(a, b, mask) and IMG_VECTOR_SHUFFLE(a, mask): GCC's vector shuffle with a mask vector, element
// i of the result being element mask[i] of a, then b. Clang lacks that builtin (its builds serve the fuzz targets),
// so there the same selection is made element by element.
#if defined(__clang__)

namespace img {

template <typename Vector, typename Mask>
inline Vector vector_shuffle(Vector a, Vector b, Mask mask)
{
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
    static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
    Vector result{};
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t index = static_cast<std::size_t>(mask[i]) % (2 * lanes);
        result[i] = index < lanes ? a[index] : b[index - lanes];
    }
    return result;
}

template <typename Vector, typename Mask>
inline Vector vector_shuffle(Vector a, Mask mask)
{
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
    static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
    Vector result{};
    for (std::size_t i = 0; i < lanes; ++i)
        result[i] = a[static_cast<std::size_t>(mask[i]) % lanes];
    return result;
}

} // namespace img

#define IMG_VECTOR_SHUFFLE(...) ::img::vector_shuffle(__VA_ARGS__)
#else
#define IMG_VECTOR_SHUFFLE(...) __builtin_shuffle(__VA_ARGS__)
#endif
