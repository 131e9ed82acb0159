/* The SSE2 kernels, which every x86-64 processor has: the 128-bit forward
 * transform and colour rows of xuvector.h; the inverse transform, whose
 * 32 x 32-bit products SSE2 lacks, stays the scalar one. */
#include "xuvector.h"

#if defined(__x86_64__)

const XuKernels kXuSse2 = {ForwardBlock128, XuInverseBlockScalar, EncodeRow, DecodeRow};

#endif
