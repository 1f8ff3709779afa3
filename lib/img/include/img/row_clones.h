#pragma once

// Rows built once per x86 level and chosen at load time. Only rows whose results are the same on every level take
// it: integer work, and single IEEE operations without contraction (image targets build with -ffp-contract=off).
// The thread sanitizer instruments the clones' resolvers, which the loader runs before the sanitizer is set up, so
// that build has no clones.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define IMG_HAS_ROW_CLONES 1
#define IMG_ROW_CLONES __attribute__((target_clones("default", "ssse3", "avx2")))
// Rows of single-precision arithmetic also take AVX-512: sixteen float lanes a step about halve their time.
#define IMG_FLOAT_ROW_CLONES __attribute__((target_clones("default", "ssse3", "avx2", "arch=x86-64-v4")))
#else
#define IMG_HAS_ROW_CLONES 0
#define IMG_ROW_CLONES
#define IMG_FLOAT_ROW_CLONES
#endif
