#pragma once

// Row functions that the compiler vectorizes are built for several x86-64 levels and chosen when the library
// loads. Only rows whose results do not depend on the level take it: integer work, and single IEEE operations
// without contraction (the library builds with -ffp-contract=off).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QRV_ROW_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define QRV_ROW_CLONES
#endif
