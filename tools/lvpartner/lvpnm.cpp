/* Reading and writing binary netpbm files through the platform's file
 * calls, so that DOS paths work as the editor's do. */
#include "lvpnm.h"

#include <cstdio>
#include <cstring>

namespace {

// Loads a whole file into memory, parses the netpbm header by walking one offset through the
// bytes, and takes the pixel rows from where the header ends. Writing builds the header and sends
// the rows after it. One-bit rows are inverted both ways, since PBM and the editor's buffers
// disagree on which bit value is black.
bool ReadAll(const std::string &path, std::vector<BYTE> *out) {
  OFSTRUCT of;
  HFILE f = OpenFile(path.c_str(), &of, OF_READ);
  if (f == HFILE_ERROR)
    return false;
  BYTE chunk[32768];
  UINT n;
  while ((n = _lread(f, chunk, sizeof chunk)) > 0 && n != (UINT)HFILE_ERROR)
    out->insert(out->end(), chunk, chunk + n);
  _lclose(f);
  return true;
}

/* The next header number after blanks and comments; -1 at a fault. */
long Number(const std::vector<BYTE> &d, size_t *at) {
  while (*at < d.size()) {
    if (d[*at] == '#')
      while (*at < d.size() && d[*at] != '\n')
        ++*at;
    else if (std::strchr(" \t\r\n", d[*at]))
      ++*at;
    else
      break;
  }
  long v = -1;
  // The limit on v stops before a long can overflow: 1234567 yields 123456 and leaves the 7 to be
  // read as the next number.
  while (*at < d.size() && d[*at] >= '0' && d[*at] <= '9' && v < 100000)
    v = (v < 0 ? 0 : v * 10) + (d[(*at)++] - '0');
  return v;
}

} // namespace

bool PnmRead(const std::string &path, PnmImage *image) {
  std::vector<BYTE> d;
  if (!ReadAll(path, &d) || d.size() < 2 || d[0] != 'P')
    return false;
  const char kind = (char)d[1];
  image->bits = kind == '4' ? 1 : kind == '5' ? 8 : kind == '6' ? 24 : 0;
  if (!image->bits)
    return false;
  size_t at = 2;
  image->width = (int)Number(d, &at);
  image->height = (int)Number(d, &at);
  long maxval = image->bits == 1 ? 1 : Number(d, &at);
  if (image->width <= 0 || image->height <= 0 || maxval != (image->bits == 1 ? 1 : 255) || at >= d.size())
    return false;
  // Exactly one byte separates header and pixels; skipping more would eat pixel bytes that look
  // like blanks. The check above ensures it exists, so the subtraction below cannot wrap.
  ++at;
  size_t bytes = image->RowBytes() * (size_t)image->height;
  if (d.size() - at < bytes)
    return false;
  image->rows.assign(d.begin() + (long)at, d.begin() + (long)(at + bytes));
  if (image->bits == 1)
    for (BYTE &b : image->rows)
      b = (BYTE)~b;
  return true;
}

bool PnmWrite(const std::string &path, const PnmImage &image) {
  OFSTRUCT of;
  HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return false;
  char head[64];
  int n = image.bits == 1 ? std::snprintf(head, sizeof head, "P4\n%d %d\n", image.width, image.height)
                          : std::snprintf(head, sizeof head, "P%c\n%d %d\n255\n", image.bits == 8 ? '5' : '6',
                                          image.width, image.height);
  _lwrite(f, head, (UINT)n);
  std::vector<BYTE> rows = image.rows;
  if (image.bits == 1)
    for (BYTE &b : rows)
      b = (BYTE)~b;
  // Each call takes at most 32768 bytes: 70000 bytes go out as 32768, 32768 and 4464.
  for (size_t at = 0; at < rows.size(); at += 32768)
    _lwrite(f, rows.data() + at, (UINT)(rows.size() - at < 32768 ? rows.size() - at : 32768));
  _lclose(f);
  return true;
}
