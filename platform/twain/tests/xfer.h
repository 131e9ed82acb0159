/* The three transfers as a program runs them, each giving the image as
 * RGB for comparison with netpbm. */
#pragma once

#include "pnm.h"
#include "twfixture.h"

#include "internal/dospath.h"

#include <fstream>
#include <sstream>

namespace twt {

/* One image's pixels from the transfer's bytes. */
inline void PutPixel(Rgb *im, const TW_IMAGEINFO &info, const uint8_t *row, int plane, bool planar, int x, int y) {
  uint8_t *q = &im->px[((size_t)y * im->w + x) * 3];
  switch (info.PixelType) {
  case TWPT_BW:
    q[0] = q[1] = q[2] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    break;
  case TWPT_GRAY:
    q[0] = q[1] = q[2] = row[x];
    break;
  default:
    if (planar)
      q[plane] = row[x];
    else
      q[0] = row[3 * x], q[1] = row[3 * x + 1], q[2] = row[3 * x + 2];
  }
}

/* The memory transfer of black and white, 8-bit gray or 24-bit RGB, chunky
 * or in planes; the blocks must be whole rows. */
inline Rgb MemoryImage(Manager &m, TW_IDENTITY *src, TW_IMAGEINFO *info) {
  Rgb im;
  EXPECT_EQ(m.Entry(src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info), TWRC_SUCCESS);
  TW_SETUPMEMXFER setup{};
  EXPECT_EQ(m.Entry(src, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  im.w = info->ImageWidth, im.h = info->ImageLength;
  im.px.assign((size_t)im.w * im.h * 3, 0);
  std::vector<uint8_t> buf(setup.Preferred);
  int plane = -1;
  for (int guard = 0; guard < 100000; ++guard) {
    TW_IMAGEMEMXFER b{};
    b.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, (TW_UINT32)buf.size(), buf.data()};
    TW_UINT16 rc = m.Entry(src, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &b);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      ADD_FAILURE() << "memory block answered " << rc;
      break;
    }
    if (b.XOffset == 0 && b.YOffset == 0)
      ++plane;
    EXPECT_EQ(b.Columns, (TW_UINT32)im.w);
    for (TW_UINT32 r = 0; r < b.Rows && b.YOffset + r < (TW_UINT32)im.h; ++r)
      for (int x = 0; x < im.w; ++x)
        PutPixel(&im, *info, &buf[r * b.BytesPerRow], plane, info->Planar, x, (int)(b.YOffset + r));
    if (rc == TWRC_XFERDONE)
      break;
  }
  EXPECT_EQ(plane, info->Planar ? 2 : 0);
  return im;
}

/* A packed DIB of 1, 8 or 24 bits as RGB. */
inline Rgb DibImage(const uint8_t *dib) {
  Rgb im;
  BITMAPINFOHEADER bi;
  memcpy(&bi, dib, sizeof bi);
  im.w = bi.biWidth, im.h = bi.biHeight;
  im.px.assign((size_t)im.w * im.h * 3, 0);
  const uint8_t *table = dib + bi.biSize;
  size_t colours = bi.biClrUsed ? bi.biClrUsed : bi.biBitCount < 24 ? (size_t)1 << bi.biBitCount : 0;
  const uint8_t *rows = table + 4 * colours;
  size_t stride = ((size_t)bi.biWidth * bi.biBitCount + 31) / 32 * 4;
  for (int y = 0; y < im.h; ++y) {
    const uint8_t *row = rows + stride * (size_t)(im.h - 1 - y);
    for (int x = 0; x < im.w; ++x) {
      uint8_t *q = &im.px[((size_t)y * im.w + x) * 3];
      if (bi.biBitCount == 24) {
        q[0] = row[3 * x + 2], q[1] = row[3 * x + 1], q[2] = row[3 * x];
        continue;
      }
      int i = bi.biBitCount == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
      q[0] = table[4 * i + 2], q[1] = table[4 * i + 1], q[2] = table[4 * i];
    }
  }
  return im;
}

inline Rgb NativeImage(Manager &m, TW_IDENTITY *src, TW_UINT32 *resolutionPpm = nullptr) {
  TW_UINT32 handle = 0;
  EXPECT_EQ(m.Entry(src, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  HGLOBAL h = (HGLOBAL)handle;
  const uint8_t *dib = static_cast<const uint8_t *>(GlobalLock(h));
  if (!dib)
    return {};
  Rgb im = DibImage(dib);
  if (resolutionPpm)
    memcpy(resolutionPpm, dib + 24, 4);
  GlobalUnlock(h);
  GlobalFree(h);
  return im;
}

/* The file transfer to a BMP file in the Windows directory, read by netpbm. */
inline Rgb FileImage(Manager &m, TW_IDENTITY *src) {
  TW_SETUPFILEXFER f{};
  std::string dos = lv::LinuxToDos(m.win_) + "\\SCAN.BMP";
  snprintf(f.FileName, sizeof f.FileName, "%s", dos.c_str());
  f.Format = TWFF_TIFF;
  EXPECT_EQ(m.Entry(src, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &f), TWRC_FAILURE);
  f.Format = TWFF_BMP;
  EXPECT_EQ(m.Entry(src, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &f), TWRC_SUCCESS);
  EXPECT_EQ(m.Entry(src, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  return PnmOf("bmptopnm " + m.win_ + "/SCAN.BMP 2>/dev/null");
}

/* Ends the image; the count of those still to come. */
inline int EndTransfer(Manager &m, TW_IDENTITY *src) {
  TW_PENDINGXFERS p{};
  EXPECT_EQ(m.Entry(src, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
  return p.Count;
}

} // namespace twt
