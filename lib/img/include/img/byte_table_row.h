#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace img {

// A table of 256 bytes, indexed by the byte it replaces.
using byte_table = std::span<const uint8_t, 256>;

// out[i] = table[in[i]] for `count` bytes; in place (in == out) allowed, other overlaps not. Vector forms are
// chosen by the processor's features at first use; every form gives the bytes of the scalar loop.
void byte_table_row(const uint8_t* in, uint8_t* out, std::size_t count, byte_table table) noexcept;

// The forms this processor runs, the one byte_table_row uses first and the scalar loop last, so that tests can
// hold each against the scalar loop.
struct byte_table_row_form
{
    const char* name;
    void (*row)(const uint8_t* in, uint8_t* out, std::size_t count, byte_table table) noexcept;
};
std::span<const byte_table_row_form> byte_table_row_forms() noexcept;

} // namespace img
