/* Helpers of the PICT checks: a builder of small hand-made pictures,
 * PackBits rows, and fio runs at a chosen screen format. */
#pragma once

#include "toolrun.h"

#include <cstdint>
#include <string>
#include <vector>

std::string Be16(int v);
std::string Be32(uint32_t v);
/* A QuickDraw rectangle: top, left, bottom, right. */
std::string QdRect(int top, int left, int bottom, int right);
/* An RGB colour of 16-bit components from 8-bit ones. */
std::string QdRgb(int r, int g, int b);
/* PackBits data of one row in units of 1 or 2 bytes: runs of three or
 * more units, literals between them. */
std::string PackRow(const std::string &row, int unit = 1);

/* A picture: the Macintosh header, size, frame, the version mark (with
 * the version-2 header opcode) and the opcodes added. */
struct PictBuilder {
  int version = 2;
  int top = 0, left = 0, bottom = 0, right = 0;
  std::string ops;
  bool end = true; /* close with the end-of-picture opcode */

  /* An opcode and its data; version-2 opcodes start at even offsets. */
  void Op(int op, const std::string &data = "");
  std::string Build() const;
};

/* Data of an indexed pixmap opcode (0x90 or 0x98): the record, a colour
 * table of rgb triples, source and destination rectangles (the bounds
 * when empty) and rows, packed when pack is true. */
struct PixmapSpec {
  int top = 0, left = 0, width = 0, height = 0;
  int pixelSize = 8, rowBytes = 0, packType = 0;
  std::vector<std::string> rows; /* unpacked bytes of each row */
  std::string table;             /* 3 bytes an entry */
  std::string src, dst;          /* QdRect data, or empty for the bounds */
  bool pack = true;
  int cmpCount = 1;              /* direct pixmaps: 3 or 4 */
  int hres = 72, vres = 72;
};
std::string IndexedPixmap(const PixmapSpec &s);
/* Data of a direct pixmap opcode (0x9A) of 16 or 32 bits. */
std::string DirectPixmap(const PixmapSpec &s);

/* A 120 x 80 drawing in colours: lines, rectangles, rounded rectangles,
 * ovals, arcs, a polygon, regions and text. */
std::string PictDrawing();

/* A width x height picture whose left and right halves are painted in
 * two colours (QdRgb data). */
std::string TwoRects(int width, int height, const std::string &left, const std::string &right);

/* fio at a screen of depth bits (1, 4, 8 or 24). */
RunResult FioAt(int bits, const std::vector<std::string> &args);
/* The value of key in fio info's output, or empty. */
std::string InfoValue(const std::string &info, const std::string &key);
/* Pixel (x, y) of RGB data of the given width, as "r,g,b". */
std::string PixelAt(const std::string &rgb, int width, int x, int y);
