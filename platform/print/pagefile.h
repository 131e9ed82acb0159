/* Page files, written a row at a time so that a banding driver never
 * holds more than its band: PBM (P4, 1 = black) for one-bit printers and
 * PNG (8-bit RGB) for the others. Rows are the whole paper's width. */
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace lv {

struct PageWriter {
  virtual ~PageWriter() = default;
  /* One row: packed bits, 1 = black, for PBM; R, G, B bytes for PNG. */
  virtual bool Row(const uint8_t *row) = 0;
  /* Ends the file (it stays open for the caller to close). */
  virtual bool Finish() = 0;
};

/* A writer on an open file, for a page of w x h pixels. */
std::unique_ptr<PageWriter> PbmWriter(FILE *f, int w, int h);
std::unique_ptr<PageWriter> PngWriter(FILE *f, int w, int h, int dpi);

} // namespace lv
