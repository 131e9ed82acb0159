/* The level table the tests compare with, computed from the formula: a
 * gamma curve stretched over the input range and scaled into the output
 * range. */
#pragma once

#include <windows.h>

#include <array>
#include <cmath>

/* The source index runs 0..255 across lo..hi (255 / d per entry with a
 * carried remainder), each value of the exponent's curve scaled into
 * os..oh. */
inline std::array<BYTE, 256> LevelReference(int lo, int hi, int os, int oh, double exponent = 1.0) {
  std::array<BYTE, 256> g{}, t{};
  for (int i = 0; i < 256; i++)
    g[i] = exponent == 1.0 ? (BYTE)i : (BYTE)(std::pow(i / 255.0, exponent) * 255.0);
  const int d = hi - lo, step = d > 0 ? 255 / d : 0, rem = d > 0 ? 255 % d : 0;
  int j = 0, err = d / 2;
  for (int i = 0; i < 256; i++) {
    if (i < lo)
      t[i] = (BYTE)os;
    else if (i > hi)
      t[i] = (BYTE)oh;
    else {
      t[i] = (BYTE)(os + (g[j > 255 ? 255 : j] * (oh - os) + 127) / 255);
      j += step;
      err += rem;
      if (err > d)
        j++, err -= d;
    }
  }
  return t;
}
