/* The choice of row kernels: the plain loops until start-up code has asked
 * the processor what it has, then the best vector level. Tests switch the
 * level to compare every kernel with its plain loop. */
#include "kmrows.h"
#include "rowvec.h"

KMROWVEC KmRowVec;

int KmRowsBestLevel(void) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    return KM_ROWS_AVX2;
  return KM_ROWS_SSE2;
#else
  return KM_ROWS_SCALAR;
#endif
}

int KmRowsUseLevel(int level) {
  int best = KmRowsBestLevel();
  if (level > best)
    level = best;
  if (level < KM_ROWS_SCALAR)
    level = KM_ROWS_SCALAR;
  KMROWVEC vec = {};
#if defined(__x86_64__)
  if (level >= KM_ROWS_SSE2)
    KmRowVecSse2(&vec);
  if (level >= KM_ROWS_AVX2)
    KmRowVecAvx2(&vec);
#endif
  KmRowVec = vec;
  return level;
}

namespace {
/* KmRowVec starts zero (the plain loops) before any code runs, so a row
 * routine called by another start-up initialiser is still correct. */
[[maybe_unused]] const int startLevel = KmRowsUseLevel(KM_ROWS_AVX2);
} // namespace
