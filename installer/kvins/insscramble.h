/* The scrambling step of the compiled script's tables and of the pictures'
 * first two words, shared by the installer and the script compiler. The
 * step is its own inverse. */
#pragma once

#include <cstddef>

inline void InsScramble(unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    p[i] ^= (unsigned char)(0x5A + 167 * i + (i >> 8));
}
