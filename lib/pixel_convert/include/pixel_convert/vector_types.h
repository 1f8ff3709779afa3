#pragma once

#include <cstdint>

// The generic vectors the portable rows are written in (the compiler's vector extension): elements x lanes, 16 or
// 32 bytes, plus the 64-byte form that some 32-bit products need. One set for every row, so that rows exchange
// vectors without conversions.
namespace pixel_convert {

using u8x16 = uint8_t __attribute__((vector_size(16)));
using i16x8 = int16_t __attribute__((vector_size(16)));
using u16x8 = uint16_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u64x2 = uint64_t __attribute__((vector_size(16)));

using u8x32 = uint8_t __attribute__((vector_size(32)));
using i16x16 = int16_t __attribute__((vector_size(32)));
using u16x16 = uint16_t __attribute__((vector_size(32)));
using i32x8 = int32_t __attribute__((vector_size(32)));
using u32x8 = uint32_t __attribute__((vector_size(32)));
using f32x8 = float __attribute__((vector_size(32)));
using u64x4 = uint64_t __attribute__((vector_size(32)));

using i32x16 = int32_t __attribute__((vector_size(64)));

} // namespace pixel_convert
