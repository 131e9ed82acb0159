/* fio's image and its conversions between types. */
#include "fioimage.h"

#include "kmisc.h"

#include <cstring>
#include <map>

size_t FioRowBytes(FioType type, int width) {
  size_t w = (size_t)width;
  switch (type) {
  case FIO_BW: return (w + 7) / 8;
  case FIO_INDEX16:
  case FIO_INDEX256:
  case FIO_GRAY: return w;
  case FIO_HICOLOR: return 2 * w;
  case FIO_TRUECOLOR: return 3 * w;
  case FIO_CMYK: return 4 * w;
  default: return 0;
  }
}

size_t FioImage::RowBytes() const { return FioRowBytes(type, width); }

BYTE *FioImage::Row(int y) {
  if (rows.size() != (size_t)height)
    rows.resize((size_t)height);
  if (rows[(size_t)y].empty())
    rows[(size_t)y].assign(RowBytes() + 1, 0);
  return rows[(size_t)y].data();
}

BYTE *FioImage::MaskRow(int y) {
  if (mask.size() != (size_t)height)
    mask.resize((size_t)height);
  if (mask[(size_t)y].empty())
    mask[(size_t)y].assign((size_t)width + 1, 0);
  return mask[(size_t)y].data();
}

bool FioImage::HasMask() const { return !mask.empty(); }

namespace {

/* Pixel x of a row as red, green, blue. */
void RgbAt(const FioImage &im, const BYTE *row, int x, BYTE rgb[3]) {
  switch (im.type) {
  case FIO_BW: {
    BYTE v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    rgb[0] = rgb[1] = rgb[2] = v;
    break;
  }
  case FIO_INDEX16:
  case FIO_INDEX256: {
    size_t i = row[x];
    for (int c = 0; c < 3; c++)
      rgb[c] = 3 * i + 2 < im.palette.size() ? im.palette[3 * i + c] : 0;
    break;
  }
  case FIO_GRAY: rgb[0] = rgb[1] = rgb[2] = row[x]; break;
  case FIO_HICOLOR: KXMISCMEM565TO888(rgb, row + 2 * x, 1); break;
  default: memcpy(rgb, row + 3 * x, 3); break;
  }
}

BYTE Luma(const BYTE rgb[3]) { return (BYTE)((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000); }

} // namespace

bool FioConvert(const FioImage &in, FioType to, FioImage *out, std::string *error) {
  out->type = to;
  out->width = in.width;
  out->height = in.height;
  out->mask = in.mask;
  out->rows.assign((size_t)in.height, {});
  out->palette.clear();
  if (in.type == to) {
    *out = in;
    return true;
  }
  if (to == FIO_CMYK || in.type == FIO_CMYK || FioRowBytes(to, 1) == 0) {
    *error = "cannot convert type " + std::to_string(in.type) + " to type " + std::to_string(to);
    return false;
  }
  std::map<DWORD, BYTE> colours;
  size_t limit = to == FIO_INDEX16 ? 16 : 256;
  for (int y = 0; y < in.height; y++) {
    std::vector<BYTE> blank(in.RowBytes() + 1, 0);
    const BYTE *src = in.rows.size() > (size_t)y && !in.rows[(size_t)y].empty() ? in.rows[(size_t)y].data() : blank.data();
    BYTE *dst = out->Row(y);
    for (int x = 0; x < in.width; x++) {
      BYTE rgb[3];
      RgbAt(in, src, x, rgb);
      switch (to) {
      case FIO_BW:
        if (Luma(rgb) >= 128)
          dst[x / 8] |= (BYTE)(0x80 >> (x % 8));
        break;
      case FIO_GRAY: dst[x] = Luma(rgb); break;
      case FIO_HICOLOR: KXMISCMEM888TO565(dst + 2 * x, rgb, 1); break;
      case FIO_TRUECOLOR: memcpy(dst + 3 * x, rgb, 3); break;
      default: { /* indexed: the colours in order of first use */
        DWORD key = (DWORD)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
        auto it = colours.find(key);
        if (it == colours.end()) {
          if (colours.size() == limit) {
            *error = "more than " + std::to_string(limit) + " colours for type " + std::to_string(to);
            return false;
          }
          it = colours.emplace(key, (BYTE)colours.size()).first;
          out->palette.insert(out->palette.end(), rgb, rgb + 3);
        }
        dst[x] = it->second;
      }
      }
    }
  }
  if ((to == FIO_INDEX16 || to == FIO_INDEX256) && out->palette.empty())
    out->palette.assign(3, 0);
  return true;
}
