/* The vector kernel sets of the row jobs (kmrows.h), one per level. Each
 * fills the entries it has and leaves the others as they are, so that a
 * higher level builds on the one below it. x86-64 only. */
#pragma once

#include "kmrows.h"

#if defined(__x86_64__)
void KmRowVecSse2(KMROWVEC *vec);
void KmRowVecAvx2(KMROWVEC *vec);
#endif
