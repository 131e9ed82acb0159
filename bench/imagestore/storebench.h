/* What the image-store benchmarks share: the byte sum they compute over
 * every row they read, so that passes differ only in how the rows are
 * had, and their [VirMem] settings. */
#pragma once

#include <windows.h>

#include <cstring>

/* A [VirMem] key of KORVA.INI in the Windows directory. */
inline void Ini(const char *key, const char *value) {
  char ini[260];
  UINT n = GetWindowsDirectory(ini, 200);
  if (n > 3)
    lstrcat(ini, "\\");
  lstrcat(ini, "KORVA.INI");
  WritePrivateProfileString("VirMem", key, value, ini);
}

/* Eight bytes a step, in 16-bit lanes (n is a multiple of 8). */
__attribute__((noinline)) inline unsigned long long Sum(const BYTE *p, size_t n) {
  const unsigned long long lanes = 0x00FF00FF00FF00FFull;
  unsigned long long s = 0;
  for (size_t i = 0; i < n; i += 8) {
    unsigned long long acc = 0;
    size_t end = i + 8 * 128 < n ? i + 8 * 128 : n;
    for (; i < end; i += 8) {
      unsigned long long w;
      memcpy(&w, p + i, 8);
      acc += (w & lanes) + ((w >> 8) & lanes);
    }
    i -= 8;
    for (int k = 0; k < 4; k++)
      s += (acc >> (16 * k)) & 0xFFFF;
  }
  return s;
}
