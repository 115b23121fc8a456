#pragma once
// The AVX-512 intrinsics, for files built with -mavx512f -mavx512bw. GCC 12 takes the
// undefined register many AVX-512 forms start from for a read of an uninitialised value, a
// warning inside its own header; Clang has no such warning group.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
