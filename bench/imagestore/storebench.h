/* What the image-store benchmarks share: the byte sum they compute over
 * every row they read, so that passes differ only in how the rows are
 * had, and their [VirMem] settings. */
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>

#include "bufstore.h"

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

/* A 24-bit buffer of a binary PPM that must be width x height; -1 when it
 * is not or cannot be read. */
inline short LoadPpm24(const std::string &path, int width, int height) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  f.get();
  if (magic != "P6" || w != width || h != height || max != 255)
    return -1;
  short id = BufCreate(24, (short)width, (short)height, 1, 4, 0);
  ROWCURSOR c;
  if (id <= 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1)
    return -1;
  for (int y = 0; y < height; y++)
    f.read(reinterpret_cast<char *>(BufNextRow(&c)), (std::streamsize)width * 3);
  BufCloseRows(&c);
  return f ? id : (short)-1;
}
