/* The image fio carries between a plug-in and a netpbm file: rows in the
 * interface's format of its FioType, the palette of indexed images, and
 * the mask rows. Rows are made when they are first written, so that a
 * damaged file that claims a huge image costs nothing it does not fill. */
#pragma once

#include "kfio.h"

#include <string>
#include <vector>

struct FioImage {
  FioType type = FIO_TRUECOLOR;
  int width = 0, height = 0;
  std::vector<BYTE> palette; /* red, green, blue triples */
  std::vector<std::vector<BYTE>> rows, mask;

  size_t RowBytes() const;
  BYTE *Row(int y);     /* made zero on first use */
  BYTE *MaskRow(int y); /* made zero on first use */
  bool HasMask() const;
};

/* Bytes of a row of `width` pixels of the type, 0 for a type without rows. */
size_t FioRowBytes(FioType type, int width);

/* The largest image fio holds, in bytes of colour rows. */
constexpr size_t kFioMaxImageBytes = size_t(1) << 30;

/* Converts to another type; false with a message when it cannot. */
bool FioConvert(const FioImage &in, FioType to, FioImage *out, std::string *error);
