#pragma once

// Integer rows built once per x86 level and chosen at load time; their results are the same on every level.
// Float rows never get clones, so their rounding cannot depend on the processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_CONVERT_INTEGER_CLONES __attribute__((target_clones("default", "ssse3", "avx2")))
#else
#define PIXEL_CONVERT_INTEGER_CLONES
#endif
