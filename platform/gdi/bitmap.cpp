/* Device-dependent bitmaps: creation, and their bits in the layouts of the
 * old devices (rows padded to 16 bits; colour planes one after another
 * within each scan line). */
#include "dc.h"

#include "internal/screen.h"

#include <algorithm>
#include <cstring>

namespace lv {
namespace {

/* Bytes of one plane's row in the device layout. */
int PlaneRowBytes(const Surface &s) { return (s.w * s.bitsPixel + 15) / 16 * 2; }

long long DeviceBytes(const Surface &s) {
  return (long long)PlaneRowBytes(s) * s.planes * s.h;
}

/* Packs scan line y into its device layout. */
void PackLine(const Surface &s, int y, BYTE *out) {
  int rb = PlaneRowBytes(s);
  memset(out, 0, (size_t)rb * s.planes);
  const BYTE *r = s.Row(y);
  if (s.planes == 1) {
    memcpy(out, r, (size_t)rb);
    return;
  }
  std::vector<uint32_t> v((size_t)s.w);
  ReadRow(s, 0, y, s.w, v.data());
  for (int p = 0; p < s.planes; ++p)
    for (int x = 0; x < s.w; ++x)
      if ((v[(size_t)x] >> p) & 1)
        out[p * rb + (x >> 3)] |= (BYTE)(0x80 >> (x & 7));
}

void UnpackLine(Surface &s, int y, const BYTE *in) {
  int rb = PlaneRowBytes(s);
  if (s.planes == 1) {
    memcpy(s.Row(y), in, (size_t)rb);
    return;
  }
  std::vector<uint32_t> v((size_t)s.w, 0);
  for (int p = 0; p < s.planes; ++p)
    for (int x = 0; x < s.w; ++x)
      if ((in[p * rb + (x >> 3)] >> (7 - (x & 7))) & 1)
        v[(size_t)x] |= 1u << p;
  WriteRow(s, 0, y, s.w, v.data());
}

HBITMAP NewBitmap(int w, int h, int planes, int bitsPixel) {
  PixFmt f;
  if (!FormatFor(planes, bitsPixel, &f))
    return 0;
  auto *b = new BitmapObj;
  if (!SurfaceInit(b->s, w, h, f)) {
    delete b;
    return 0;
  }
  b->s.planes = planes;
  b->s.bitsPixel = bitsPixel;
  return (HBITMAP)ObjNew(b);
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void *bits) {
  HBITMAP h = NewBitmap(width, height, planes, bitsPixel);
  if (h && bits)
    SetBitmapBits(h, (DWORD)DeviceBytes(ObjAs<BitmapObj>(h, ObjType::Bitmap)->s), bits);
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP *bm) {
  if (!bm)
    return 0;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  if (width == 0 || height == 0)
    return CreateBitmap(1, 1, 1, 1, nullptr);
  const Surface &s = dc->surf ? *dc->surf : ScreenSurface();
  return NewBitmap(width, height, s.planes, s.bitsPixel);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) {
  return CreateCompatibleBitmap(hdc, width, height);
}

LONG GetBitmapBits(HBITMAP hbm, LONG count, void *bits) {
  BitmapObj *b = ObjAs<BitmapObj>(hbm, ObjType::Bitmap);
  if (!b || !bits || count <= 0)
    return 0;
  const Surface &s = b->s;
  long long line = (long long)PlaneRowBytes(s) * s.planes;
  std::vector<BYTE> buf((size_t)line);
  long long done = 0;
  for (int y = 0; y < s.h && done < count; ++y) {
    PackLine(s, y, buf.data());
    long long n = std::min(line, (long long)count - done);
    memcpy((BYTE *)bits + done, buf.data(), (size_t)n);
    done += n;
  }
  return (LONG)done;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD count, const void *bits) {
  BitmapObj *b = ObjAs<BitmapObj>(hbm, ObjType::Bitmap);
  if (!b || !bits)
    return 0;
  Surface &s = b->s;
  long long line = (long long)PlaneRowBytes(s) * s.planes;
  std::vector<BYTE> buf((size_t)line);
  long long done = 0;
  for (int y = 0; y < s.h && done < (long long)count; ++y) {
    long long n = std::min(line, (long long)count - done);
    if (n < line)
      PackLine(s, y, buf.data());
    memcpy(buf.data(), (const BYTE *)bits + done, (size_t)n);
    UnpackLine(s, y, buf.data());
    done += n;
  }
  return (LONG)done;
}

} // extern "C"
