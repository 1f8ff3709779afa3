#include "virtual_camera/EffectRows.h"
#include <img/vector_shuffle.h>

#include <img/row_clones.h>

#include <algorithm>
#include <cstring>

namespace VirtualCamera::effects {
namespace {

constexpr int bytes_per_pixel = 3;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QRV_BYTE_SHUFFLES 1

// A 256-entry byte table is four 64-byte vectors; processors with byte permutes over two vectors look up 64 bytes
// in two permutes and a blend. Generic vector code, lowered by the compiler; the scalar loop below gives the
// same bytes.
using byte_vector = uint8_t __attribute__((vector_size(64)));

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t lut_row_permutes(const uint8_t* in, uint8_t* out,
                                                                                      std::size_t count,
                                                                                      const channel_lut& lut) noexcept
{
    byte_vector table[4];
    std::memcpy(table, lut.data(), sizeof table);
    std::size_t i = 0;
    for (; i + sizeof(byte_vector) <= count; i += sizeof(byte_vector)) {
        byte_vector index;
        std::memcpy(&index, in + i, sizeof index);
        const byte_vector low = IMG_VECTOR_SHUFFLE(table[0], table[1], index);
        const byte_vector high = IMG_VECTOR_SHUFFLE(table[2], table[3], index);
        const byte_vector looked_up = index >= 128 ? high : low;
        std::memcpy(out + i, &looked_up, sizeof looked_up);
    }
    return i;
}

// Without them, AVX2 looks up 32 bytes in each 64-byte quarter of the table (two-vector shuffles the compiler
// builds from in-lane byte shuffles) and keeps the quarter that the index's top two bits name: four times the work
// of the permutes, still several times faster than a load per byte, and free of the stalls a byte loop gets when
// its rows lie a multiple of 4 KiB apart.
using half_vector = uint8_t __attribute__((vector_size(32)));
using signed_half_vector = int8_t __attribute__((vector_size(32)));

__attribute__((target("avx2"))) std::size_t lut_row_shuffles(const uint8_t* in, uint8_t* out, std::size_t count,
                                                             const channel_lut& lut) noexcept
{
    half_vector table[8];
    std::memcpy(table, lut.data(), sizeof table);
    std::size_t i = 0;
    for (; i + sizeof(half_vector) <= count; i += sizeof(half_vector)) {
        half_vector index;
        std::memcpy(&index, in + i, sizeof index);
        const half_vector quarters[4] = {
            IMG_VECTOR_SHUFFLE(table[0], table[1], index), IMG_VECTOR_SHUFFLE(table[2], table[3], index),
            IMG_VECTOR_SHUFFLE(table[4], table[5], index), IMG_VECTOR_SHUFFLE(table[6], table[7], index)};
        // Selected by sign: bit 7 of the index as it is, bit 6 once the index is doubled.
        const auto bit_7 = reinterpret_cast<signed_half_vector>(index) < 0;
        const auto bit_6 = reinterpret_cast<signed_half_vector>(index + index) < 0;
        const half_vector lower = bit_6 ? quarters[1] : quarters[0];
        const half_vector upper = bit_6 ? quarters[3] : quarters[2];
        const half_vector looked_up = bit_7 ? upper : lower;
        std::memcpy(out + i, &looked_up, sizeof looked_up);
    }
    return i;
}

// The widest table lookup the processor has.
using lut_row_vectors = std::size_t (*)(const uint8_t*, uint8_t*, std::size_t, const channel_lut&) noexcept;

lut_row_vectors vector_lookup() noexcept
{
    static const lut_row_vectors chosen = [] {
        if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
            return &lut_row_permutes;
        if (__builtin_cpu_supports("avx2"))
            return &lut_row_shuffles;
        return static_cast<lut_row_vectors>(nullptr);
    }();
    return chosen;
}
#endif

} // namespace

void lut_row(const uint8_t* in, uint8_t* out, std::size_t count, const channel_lut& lut) noexcept
{
    std::size_t i = 0;
#ifdef QRV_BYTE_SHUFFLES
    if (const auto vectors = vector_lookup())
        i = vectors(in, out, count, lut);
#endif
    for (; i < count; ++i)
        out[i] = lut[in[i]];
}

IMG_ROW_CLONES void mirror_row(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* from = in + static_cast<std::ptrdiff_t>(width - 1 - x) * bytes_per_pixel;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(x) * bytes_per_pixel;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

void gather_pixels(const uint8_t* in, uint8_t* out, const gather_row& row) noexcept
{
    for (int32_t i = 0; i < row.width; ++i) {
        const int32_t position = row.first + i;
        const int32_t x = row.mirrored ? row.full_width - 1 - position : position;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(i) * bytes_per_pixel;
        if (x < row.kept) {
            std::memcpy(to, in + static_cast<std::ptrdiff_t>(x) * row.step * bytes_per_pixel, bytes_per_pixel);
        } else {
            std::memset(to, 0, bytes_per_pixel);
        }
    }
}

} // namespace VirtualCamera::effects
