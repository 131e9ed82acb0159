/* The netpbm files lvpartner reads and writes: binary PBM (1 black),
 * PGM and PPM of maxval 255, rows as the editor's buffers hold them
 * (1-bit rows with 1 white, most significant bit first). */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct PnmImage {
  int bits = 0; /* 1, 8 or 24 */
  int width = 0, height = 0;
  std::vector<BYTE> rows; /* height rows of RowBytes() each */
  size_t RowBytes() const { return ((size_t)bits * width + 7) / 8; }
};

/* false when the file is missing or no such netpbm file. */
bool PnmRead(const std::string &path, PnmImage *image);
bool PnmWrite(const std::string &path, const PnmImage &image);
