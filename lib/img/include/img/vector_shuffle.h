#pragma once

#include <cstddef>

// IMG_VECTOR_SHUFFLE(a, b, mask) and IMG_VECTOR_SHUFFLE(a, mask): GCC's vector shuffle with a mask vector, element
// i of the result being element mask[i] of a, then b. Clang lacks that builtin (its builds serve the fuzz targets),
// so there the same selection is made element by element, by the constructor of an object that holds the result:
// a 32-byte vector passed or returned by value would be passed differently with and without AVX.
#if defined(__clang__)

namespace img {

template <typename Vector>
struct vector_shuffle
{
    Vector value{};

    template <typename Mask>
    vector_shuffle(const Vector& a, const Vector& b, const Mask& mask) noexcept
    {
        constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
        static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
        for (std::size_t i = 0; i < lanes; ++i) {
            const std::size_t index = static_cast<std::size_t>(mask[i]) % (2 * lanes);
            value[i] = index < lanes ? a[index] : b[index - lanes];
        }
    }

    template <typename Mask>
    vector_shuffle(const Vector& a, const Mask& mask) noexcept
    {
        constexpr std::size_t lanes = sizeof(Vector) / sizeof(a[0]);
        static_assert(sizeof(Mask) / sizeof(mask[0]) == lanes, "the mask selects one element per lane");
        for (std::size_t i = 0; i < lanes; ++i)
            value[i] = a[static_cast<std::size_t>(mask[i]) % lanes];
    }
};

template <typename Vector, typename Mask>
vector_shuffle(const Vector&, const Vector&, const Mask&) -> vector_shuffle<Vector>;
template <typename Vector, typename Mask>
vector_shuffle(const Vector&, const Mask&) -> vector_shuffle<Vector>;

} // namespace img

#define IMG_VECTOR_SHUFFLE(...) (::img::vector_shuffle{__VA_ARGS__}.value)
#else
#define IMG_VECTOR_SHUFFLE(...) __builtin_shuffle(__VA_ARGS__)
#endif
