#include "img/byte_table_row.h"

#include "img/vector_shuffle.h"

#include <cstring>
#include <iterator>

namespace img {
namespace {

void scalar_row(const uint8_t* in, uint8_t* out, std::size_t count, byte_table table) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = table[in[i]];
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define IMG_BYTE_SHUFFLES 1

// A 256-entry byte table is four 64-byte vectors; processors with byte permutes over two vectors look up 64 bytes
// in two permutes and a blend. Generic vector code, lowered by the compiler.
using byte_vector = uint8_t __attribute__((vector_size(64)));

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t permuted_bytes(const uint8_t* in, uint8_t* out,
                                                                                    std::size_t count,
                                                                                    byte_table table) noexcept
{
    byte_vector quarters[4];
    std::memcpy(quarters, table.data(), sizeof quarters);
    std::size_t i = 0;
    for (; i + sizeof(byte_vector) <= count; i += sizeof(byte_vector)) {
        byte_vector index;
        std::memcpy(&index, in + i, sizeof index);
        const byte_vector low = IMG_VECTOR_SHUFFLE(quarters[0], quarters[1], index);
        const byte_vector high = IMG_VECTOR_SHUFFLE(quarters[2], quarters[3], index);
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

__attribute__((target("avx2"))) std::size_t shuffled_bytes(const uint8_t* in, uint8_t* out, std::size_t count,
                                                           byte_table table) noexcept
{
    half_vector eighths[8];
    std::memcpy(eighths, table.data(), sizeof eighths);
    std::size_t i = 0;
    for (; i + sizeof(half_vector) <= count; i += sizeof(half_vector)) {
        half_vector index;
        std::memcpy(&index, in + i, sizeof index);
        const half_vector quarters[4] = {
            IMG_VECTOR_SHUFFLE(eighths[0], eighths[1], index), IMG_VECTOR_SHUFFLE(eighths[2], eighths[3], index),
            IMG_VECTOR_SHUFFLE(eighths[4], eighths[5], index), IMG_VECTOR_SHUFFLE(eighths[6], eighths[7], index)};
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

// A vector form followed by the scalar loop for the bytes after its last whole vector.
template <std::size_t (*vectors)(const uint8_t*, uint8_t*, std::size_t, byte_table) noexcept>
void vectors_then_scalar(const uint8_t* in, uint8_t* out, std::size_t count, byte_table table) noexcept
{
    const std::size_t done = vectors(in, out, count, table);
    scalar_row(in + done, out + done, count - done, table);
}

// Each starts with __builtin_cpu_init: a static constructor may ask for the forms before libgcc's has run.
bool has_byte_permutes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}

bool has_avx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

bool always() noexcept
{
    return true;
}

// Fastest first.
const struct
{
    byte_table_row_form form;
    bool (*runs)() noexcept;
} candidate_forms[] = {
#ifdef IMG_BYTE_SHUFFLES
    {{"avx512vbmi permutes", &vectors_then_scalar<&permuted_bytes>}, &has_byte_permutes},
    {{"avx2 shuffles", &vectors_then_scalar<&shuffled_bytes>}, &has_avx2},
#endif
    {{"scalar", &scalar_row}, &always},
};

struct form_list
{
    byte_table_row_form forms[std::size(candidate_forms)] = {};
    std::size_t count = 0;
};

const form_list& supported_forms() noexcept
{
    static const form_list supported = [] {
        form_list list;
        for (const auto& candidate : candidate_forms)
            if (candidate.runs())
                list.forms[list.count++] = candidate.form;
        return list;
    }();
    return supported;
}

} // namespace

std::span<const byte_table_row_form> byte_table_row_forms() noexcept
{
    const form_list& supported = supported_forms();
    return {supported.forms, supported.count};
}

void byte_table_row(const uint8_t* in, uint8_t* out, std::size_t count, byte_table table) noexcept
{
    static const auto fastest = supported_forms().forms[0].row;
    fastest(in, out, count, table);
}

} // namespace img
