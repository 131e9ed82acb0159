/* Helpers of the TIFF checks: netpbm pixels scaled to 8 bits, a builder
 * of small hand-made TIFF files, and the fio runs they share. */
#pragma once

#include "toolrun.h"

#include <cstdint>
#include <string>
#include <vector>

using Args = std::vector<std::string>;

/* The samples of a PBM, PGM or PPM (raw) file, each scaled to 0..255;
 * PBM gives 255 for white. Empty when the file cannot be parsed. */
std::string PnmSamples(const std::string &bytes);

/* $ in each argument becomes dir. */
Args Expand(Args a, const std::string &dir);

/* A TIFF file of one or more directories, built entry by entry. Values
 * that do not fit in 4 bytes go behind the directory. */
struct TiffBuilder {
  bool big = false;
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data; /* the values in the file's order */
  };
  std::vector<std::vector<Entry>> ifds;
  std::string pixels; /* behind everything; StripOffsets of value 0 point here */

  void Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values);
  void AddBytes(uint16_t tag, uint16_t type, const std::string &bytes);
  std::string Build() const;
};
