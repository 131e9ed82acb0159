/* The kernel level: the best the processor has, found once, and the
 * table of kernels in use. KF2XU_LEVEL (scalar, sse2, avx2) can lower the
 * level, never raise it beyond the processor's; the tests set it to run
 * every level against the scalar reference. */
#include "xustate.h"

#include <cstdlib>
#include <cstring>

const XuKernels kXuScalar = {XuForwardBlockScalar, XuInverseBlockScalar, nullptr, nullptr};

XuKernels gXuKernels = kXuScalar;

int XuBestLevel(void) {
#if defined(__x86_64__)
  static const int best = __builtin_cpu_supports("avx2") ? XU_LEVEL_AVX2 : XU_LEVEL_SSE2;
  return best;
#else
  return XU_LEVEL_SCALAR;
#endif
}

void XuUseLevel(int level) {
  if (level > XuBestLevel())
    level = XuBestLevel();
#if defined(__x86_64__)
  gXuKernels = level == XU_LEVEL_AVX2 ? kXuAvx2 : level == XU_LEVEL_SSE2 ? kXuSse2 : kXuScalar;
#else
  gXuKernels = kXuScalar;
#endif
}

void XuSelectKernels(void) {
  static const char *const kNames[3] = {"scalar", "sse2", "avx2"};
  int level = XuBestLevel();
  if (const char *forced = std::getenv("KF2XU_LEVEL"))
    for (int i = 0; i < 3; i++)
      if (std::strcmp(forced, kNames[i]) == 0 && i < level)
        level = i;
  XuUseLevel(level);
}
