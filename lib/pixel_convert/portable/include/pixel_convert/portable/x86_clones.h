#pragma once

// Integer rows built once per x86 level and chosen at load time; their results are the same on every level.
// Float rows never get clones, so their rounding cannot depend on the processor. The thread sanitizer instruments
// the clones' resolvers, which the loader runs before the sanitizer is set up, so that build has no clones.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PIXEL_CONVERT_INTEGER_CLONES __attribute__((target_clones("default", "ssse3", "avx2")))
#else
#define PIXEL_CONVERT_INTEGER_CLONES
#endif
