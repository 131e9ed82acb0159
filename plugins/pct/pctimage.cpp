/* The image opcodes of a picture: one-bit bitmaps (0x90, 0x98 without
 * the pixmap flag), indexed pixmaps with a colour table (0x90, 0x91,
 * 0x98, 0x99) and direct pixmaps of 16 or 32 bits (0x9A, 0x9B).
 *
 * Identification records depth, resolution, the first colour table and
 * the source rectangle and passes the rows; a drawing run puts the rows
 * into the metafile as device-independent bitmaps in bands of at most
 * 65,535 bytes, stretched from the source rectangle to the destination;
 * a raster picture's rows go to the host at their own depth, numbered
 * from the frame's top. Rows are unpacked one at a time from the opcode
 * window; a row's packed bytes are copied out first, so a declared count
 * never reaches past them. */
#include "pct.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

struct ImageHdr {
  bool pixmap, direct, packed;
  WORD rowBytes;
  PICTRECT bounds, src, dst;
  WORD packType, pixelSize, cmpCount;
  WORD hRes, vRes; /* whole dots per inch, 0 when unknown */
  int width, height;
  DWORD unpacked; /* bytes of an unpacked row */
  bool wideCount; /* row byte counts of 2 bytes */
};

const DWORD kBand = 65535;

short ReadFailed(WORD module, WORD place, WORD detail) {
  return PlugReportError(module, place, detail, PLUG_MSG_READERROR);
}

short Unsupported(WORD detail) { return PlugReportError(PICT_MOD_READ, 3, detail, PLUG_MSG_UNSUPPORTED); }

/* The picture's first colour table becomes the palette block: 16 entries
 * when it has at most 16, else 256, the rest black. A drawing run swaps
 * red and blue at once, so that the block serves as a DIB colour table. */
short TakeColorTable(PICTRUN *run, const BYTE (*rgb)[3], WORD n) {
  LPPICTTAIL tail = run->tail;
  WORD entries = n <= 16 ? 16 : 256;
  HGLOBAL h;
  LPBYTE p = PictAlloc(&h, 4 + 4u * entries);
  if (!p)
    return PlugReportError(PICT_MOD_PIXMAP, 3, 1, PLUG_MSG_NOGLOBALMEM);
  PlugPutLe16(p, 0x300);
  PlugPutLe16(p + 2, entries);
  bool swap = run->mode == PICT_MODE_DRAW;
  for (WORD i = 0; i < n && i < entries; i++) {
    p[4 + 4 * i] = rgb[i][swap ? 2 : 0];
    p[5 + 4 * i] = rgb[i][1];
    p[6 + 4 * i] = rgb[i][swap ? 0 : 2];
  }
  tail->hasColorTable = 1;
  tail->paletteEntries = h;
  if (run->mode == PICT_MODE_IDENTIFY) {
    tail->pixmapPalette = CreatePalette((const LOGPALETTE *)p);
    if (!tail->pixmapPalette) {
      GlobalUnlock(h);
      return PlugReportError(PICT_MOD_PIXMAP, 3, 2, PLUG_MSG_NOPALETTE);
    }
  }
  GlobalUnlock(h);
  return 1;
}

/* The header of an image opcode up to its rows. */
short ReadHeader(PICTRUN *run, WORD op, ImageHdr *h) {
  PICTWINDOW *w = &run->win;
  short r;
  memset(h, 0, sizeof *h);
  h->direct = op >= 0x9A;
  if (h->direct && (r = PictWinSkip(w, 4)) < 1)
    return ReadFailed(PICT_MOD_READ, 9, 2);
  if (PictWinFill(w, 2) < 1)
    return ReadFailed(PICT_MOD_READ, 9, 2);
  WORD first = PlugBe16(PictWinData(w));
  h->pixmap = h->direct || (first & 0x8000);
  h->rowBytes = first & 0x7FFF;
  if (!h->pixmap) {
    if (PictWinFill(w, 28) < 1)
      return ReadFailed(PICT_MOD_READ, 9, 2);
    LPBYTE d = PictWinData(w);
    PictGetRect(d + 2, &h->bounds);
    PictGetRect(d + 10, &h->src);
    PictGetRect(d + 18, &h->dst);
    w->pos = (WORD)(w->pos + 28);
    h->pixelSize = 1;
    h->packType = 0;
  } else {
    if (PictWinFill(w, 46) < 1)
      return ReadFailed(PICT_MOD_PIXMAP, 11, 1);
    LPBYTE d = PictWinData(w);
    PictGetRect(d + 2, &h->bounds);
    h->packType = PlugBe16(d + 12);
    h->hRes = PlugBe16(d + 18);
    h->vRes = PlugBe16(d + 22);
    h->pixelSize = PlugBe16(d + 28);
    h->cmpCount = PlugBe16(d + 30);
    w->pos = (WORD)(w->pos + 46);
    if (!h->direct) {
      if (PictWinFill(w, 8) < 1)
        return ReadFailed(PICT_MOD_PIXMAP, 11, 1);
      DWORD n = (DWORD)PlugBe16(PictWinData(w) + 6) + 1;
      w->pos = (WORD)(w->pos + 8);
      BYTE rgb[256][3] = {};
      for (DWORD i = 0; i < n; i++) {
        if (PictWinFill(w, 8) < 1)
          return ReadFailed(PICT_MOD_PIXMAP, 11, 1);
        LPBYTE e = PictWinData(w);
        if (i < 256)
          rgb[i][0] = e[2], rgb[i][1] = e[4], rgb[i][2] = e[6];
        w->pos = (WORD)(w->pos + 8);
      }
      WORD taken = (WORD)(n < 256 ? n : 256);
      if (run->mode == PICT_MODE_IDENTIFY)
        run->tail->colorCount = taken;
      if (!run->tail->hasColorTable && (r = TakeColorTable(run, rgb, taken)) < 1)
        return r;
    }
    if (PictWinFill(w, 18) < 1)
      return ReadFailed(PICT_MOD_PIXMAP, 11, 1);
    PictGetRect(PictWinData(w), &h->src);
    PictGetRect(PictWinData(w) + 8, &h->dst);
    w->pos = (WORD)(w->pos + 18);
  }
  if (op & 1) {
    /* The mask region of the region forms is passed over. */
    if (PictWinFill(w, 2) < 1)
      return ReadFailed(PICT_MOD_PIXMAP, 11, 1);
    WORD size = PlugBe16(PictWinData(w));
    if (PictWinSkip(w, size < 2 ? 2 : size) < 1)
      return ReadFailed(PICT_MOD_PIXMAP, 11, 2);
  }
  h->width = h->bounds.right - h->bounds.left;
  h->height = h->bounds.bottom - h->bounds.top;
  if (h->width <= 0 || h->height <= 0)
    return Unsupported(12);
  if (h->direct) {
    if (h->pixelSize != 16 && h->pixelSize != 32)
      return Unsupported(13);
    if (h->pixelSize == 32 && h->cmpCount != 3 && h->cmpCount != 4)
      return Unsupported(13);
  } else if (h->pixelSize != 1 && h->pixelSize != 2 && h->pixelSize != 4 && h->pixelSize != 8) {
    return Unsupported(13);
  }
  h->packed = op >= 0x98 && h->rowBytes >= 8 && h->packType != 1;
  if (h->direct && h->packed && h->packType != 0 && h->packType != (h->pixelSize == 16 ? 3 : 4))
    return Unsupported(14);
  if (!h->direct || !h->packed)
    h->unpacked = h->rowBytes;
  else
    h->unpacked = h->pixelSize == 16 ? 2u * h->width : (DWORD)h->width * h->cmpCount;
  /* The row must hold the bounds' pixels. */
  DWORD need = h->direct && h->packed ? h->unpacked : ((DWORD)h->width * h->pixelSize + 7) / 8;
  if (h->unpacked < need)
    return Unsupported(15);
  /* Direct rows count by their unpacked length, indexed ones by the row
   * bytes. */
  h->wideCount = (h->direct ? h->unpacked : h->rowBytes) > 250;
  return 1;
}

/* Run-length data of one row into out (len bytes); units of 1 or 2
 * bytes. What the data leave short stays 0. */
void UnpackBits(const BYTE FAR *in, DWORD n, LPBYTE out, DWORD len, WORD unit) {
  DWORD at = 0, done = 0;
  memset(out, 0, len);
  while (at < n && done < len) {
    signed char flag = (signed char)in[at++];
    if (flag >= 0) {
      DWORD bytes = ((DWORD)flag + 1) * unit;
      for (DWORD k = 0; k < bytes && at < n && done < len; k++)
        out[done++] = in[at++];
    } else if (flag != -128) {
      DWORD times = 1 - (int)flag;
      if (at + unit > n)
        break;
      for (DWORD k = 0; k < times && done < len; k++)
        for (WORD u = 0; u < unit && done < len; u++)
          out[done++] = in[at + u];
      at += unit;
    }
  }
}

/* The next row into row (h.unpacked bytes), or with row null passed
 * over. 1, or 0 after a report. */
short UnpackRow(PICTRUN *run, const ImageHdr &h, LPBYTE row, LPBYTE packed) {
  PICTWINDOW *w = &run->win;
  WORD module = h.pixmap ? PICT_MOD_PIXMAP : PICT_MOD_READ, place = h.pixmap ? 14 : 9;
  if (!h.packed) {
    short r = row ? PictWinRead(w, row, h.rowBytes) : PictWinSkip(w, h.rowBytes);
    return r == 1 ? 1 : ReadFailed(module, place, 1);
  }
  if (PictWinFill(w, 1) < 1)
    return ReadFailed(module, place, 1);
  DWORD count = PictWinData(w)[0];
  bool wide = h.wideCount || count <= 1;
  if (wide) {
    if (PictWinFill(w, 2) < 1)
      return ReadFailed(module, place, 1);
    count = PlugBe16(PictWinData(w));
  }
  w->pos = (WORD)(w->pos + (wide ? 2 : 1));
  if (!row)
    return PictWinSkip(w, count) == 1 ? 1 : ReadFailed(module, place, 2);
  if (PictWinRead(w, packed, count) != 1)
    return ReadFailed(module, place, 2);
  UnpackBits(packed, count, row, h.unpacked, h.direct && h.pixelSize == 16 ? 2 : 1);
  return 1;
}

/* Index i of an indexed row of depth bits. */
inline BYTE IndexAt(const BYTE FAR *row, int i, WORD bits) {
  switch (bits) {
  case 1: return (BYTE)((row[i >> 3] >> (7 - (i & 7))) & 1);
  case 2: return (BYTE)((row[i >> 2] >> (6 - 2 * (i & 3))) & 3);
  case 4: return (BYTE)((i & 1) ? row[i >> 1] & 15 : row[i >> 1] >> 4);
  default: return row[i];
  }
}

/* Pixel i of a direct row as red, green, blue. */
void DirectAt(const ImageHdr &h, const BYTE FAR *row, int i, LPBYTE rgb) {
  if (h.pixelSize == 16) {
    WORD v = PlugBe16(row + 2 * i);
    rgb[0] = PixWiden5(v >> 10);
    rgb[1] = PixWiden5(v >> 5);
    rgb[2] = PixWiden5(v);
  } else if (h.packed) {
    /* Components as planes, alpha first when there are four. */
    const BYTE FAR *p = row + (h.cmpCount == 4 ? h.width : 0) + i;
    rgb[0] = p[0], rgb[1] = p[h.width], rgb[2] = p[2 * h.width];
  } else {
    /* Unpacked 32-bit pixels are stored whole: x, red, green, blue. */
    const BYTE FAR *p = row + 4 * i;
    rgb[0] = p[1], rgb[1] = p[2], rgb[2] = p[3];
  }
}

/* Identification: what the image tells about the picture; the rows are
 * passed over. */
short Identify(PICTRUN *run, const ImageHdr &h) {
  LPFILEDATA fd = run->fd;
  LPPICTTAIL tail = run->tail;
  if (!h.pixmap)
    run->kind = PICT_KIND_VECTOR;
  fd->Image.Bits = h.pixelSize;
  int srcW = h.src.right - h.src.left, srcH = h.src.bottom - h.src.top;
  int dstW = h.dst.right - h.dst.left, dstH = h.dst.bottom - h.dst.top;
  long long xr = h.hRes, yr = h.vRes;
  if (!xr || !yr) {
    HDC dc = GetDC(0);
    if (!xr)
      xr = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 72;
    if (!yr)
      yr = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 72;
    if (dc)
      ReleaseDC(0, dc);
  }
  if (srcW > 0 && dstW > 0)
    xr = xr * srcW / dstW;
  if (srcH > 0 && dstH > 0)
    yr = yr * srcH / dstH;
  xr = xr < 1 ? 1 : xr > 32767 ? 32767 : xr;
  yr = yr < 1 ? 1 : yr > 32767 ? 32767 : yr;
  fd->Image.XResolution = (LONG)(xr * 10000);
  fd->Image.YResolution = (LONG)(yr * 10000);
  fd->Word500 = (WORD)(xr < yr ? xr : yr);
  tail->srcRect[0] = h.src.left, tail->srcRect[1] = h.src.top;
  tail->srcRect[2] = h.src.right, tail->srcRect[3] = h.src.bottom;
  for (int i = 0; i < h.height; i++) {
    short r = UnpackRow(run, h, nullptr, nullptr);
    if (r < 1)
      return r;
  }
  return 1;
}

/* Drawing run: the rows in bands of device-independent bitmaps, each
 * stretched from its part of the source rectangle to its part of the
 * destination. */
short Draw(PICTRUN *run, const ImageHdr &h, LPBYTE row, LPBYTE packed) {
  LPPICTTAIL tail = run->tail;
  HDC dc = run->dc;
  WORD place = h.direct ? 12 : 4;
  if (!tail->paletteRealized) {
    tail->paletteRealized = 1;
    if (run->fd->Image.Palette) {
      if (!SelectPalette(dc, run->fd->Image.Palette, FALSE))
        return PlugReportError(PICT_MOD_PIXMAP, place, 1, PLUG_MSG_NOPALETTE);
      RealizePalette(dc);
    }
  }
  /* Source rows and columns inside the bounds. */
  PICTRECT s = h.src;
  if (s.left < h.bounds.left) s.left = h.bounds.left;
  if (s.top < h.bounds.top) s.top = h.bounds.top;
  if (s.right > h.bounds.right) s.right = h.bounds.right;
  if (s.bottom > h.bounds.bottom) s.bottom = h.bounds.bottom;
  int srcH = h.src.bottom - h.src.top;
  int dstW = h.dst.right - h.dst.left, dstH = h.dst.bottom - h.dst.top;
  bool visible = s.right > s.left && s.bottom > s.top && srcH > 0 && dstW > 0 && dstH > 0;
  /* 1-bit bitmaps stay 1 bit (0 black), indexed pixmaps 8, direct 24. */
  WORD bpp = !h.pixmap ? 1 : h.direct ? 24 : 8;
  DWORD stride = (((DWORD)h.width * bpp + 31) / 32) * 4;
  DWORD bandRows = stride > kBand ? 1 : kBand / stride;
  if (bandRows > (DWORD)h.height)
    bandRows = (DWORD)h.height;
  WORD colors = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
  HGLOBAL hInfo, hBand;
  LPBYTE info = PictAlloc(&hInfo, 40 + 4u * colors);
  if (!info)
    return PlugReportError(PICT_MOD_PIXMAP, place, 2, PLUG_MSG_NOGLOBALMEM);
  LPBYTE band = PictAlloc(&hBand, stride * bandRows);
  if (!band) {
    PictFree(hInfo);
    return PlugReportError(PICT_MOD_PIXMAP, place, 3, PLUG_MSG_NOGLOBALMEM);
  }
  BITMAPINFOHEADER bh{};
  bh.biSize = 40;
  bh.biWidth = h.width;
  bh.biPlanes = 1;
  bh.biBitCount = bpp;
  bh.biCompression = BI_RGB;
  bh.biXPelsPerMeter = (run->fd->Image.XResolution + 127) / 254;
  bh.biYPelsPerMeter = (run->fd->Image.YResolution + 127) / 254;
  LPBYTE table = info + 40;
  if (bpp == 1) {
    bh.biClrUsed = 2;
    memset(table + 4, 255, 3);
  } else if (bpp == 8) {
    WORD count = tail->colorCount;
    LPBYTE pal = tail->paletteEntries ? (LPBYTE)GlobalLock(tail->paletteEntries) : nullptr;
    if (pal) {
      WORD held = PlugLe16(pal + 2);
      if (count > held)
        count = held;
      memcpy(table, pal + 4, 4u * count);
      GlobalUnlock(tail->paletteEntries);
    } else {
      count = 0;
    }
    bh.biClrUsed = count ? count : 1;
  }
  short result = 1;
  DWORD held = 0;   /* rows in the band */
  int bandTop = 0;  /* first source row of the band, from the source top */
  auto flush = [&](void) -> bool {
    if (!held)
      return true;
    int y0 = h.dst.top + (int)((long long)bandTop * dstH / srcH);
    int y1 = h.dst.top + (int)((long long)(bandTop + (int)held) * dstH / srcH);
    bh.biHeight = (LONG)held;
    bh.biSizeImage = stride * held;
    memcpy(info, &bh, 40);
    bool ok = y1 == y0 ||
              StretchDIBits(dc, h.dst.left, y0, dstW, y1 - y0, s.left - h.bounds.left, 0, s.right - s.left,
                            (int)held, band + (bandRows - held) * stride, (const BITMAPINFO *)info, DIB_RGB_COLORS,
                            SRCCOPY) != 0;
    bandTop += (int)held;
    held = 0;
    return ok;
  };
  for (int i = 0; i < h.height && result == 1; i++) {
    int y = h.bounds.top + i;
    bool take = visible && y >= s.top && y < s.bottom;
    result = UnpackRow(run, h, take ? row : nullptr, packed);
    if (result < 1 || !take)
      continue;
    if (!held)
      bandTop = y - h.src.top;
    /* Bottom-up: the band's k-th row from the top at bandRows - 1 - k. */
    LPBYTE out = band + (bandRows - 1 - held) * stride;
    if (bpp == 1) {
      for (DWORD k = 0; k < stride && k < h.rowBytes; k++)
        out[k] = (BYTE)~row[k];
    } else if (bpp == 8) {
      for (int x = 0; x < h.width; x++)
        out[x] = IndexAt(row, x, h.pixelSize);
    } else {
      for (int x = 0; x < h.width; x++) {
        BYTE rgb[3];
        DirectAt(h, row, x, rgb);
        out[3 * x] = rgb[2], out[3 * x + 1] = rgb[1], out[3 * x + 2] = rgb[0];
      }
    }
    if (++held == bandRows && !flush())
      result = PlugReportError(PICT_MOD_PIXMAP, 5, 1, PLUG_MSG_NOGLOBALMEM);
  }
  if (result == 1 && !flush())
    result = PlugReportError(PICT_MOD_PIXMAP, 5, 2, PLUG_MSG_NOGLOBALMEM);
  PictFree(hBand);
  PictFree(hInfo);
  return result;
}

/* A raster picture: each row at its own depth, numbered from the frame's
 * top and cut to the frame's columns. */
short Deliver(PICTRUN *run, const ImageHdr &h, LPBYTE row, LPBYTE packed) {
  LPFILEDATA fd = run->fd;
  LPPICTTAIL tail = run->tail;
  FioType type = fd->Image.Type;
  int width = fd->Image.Width, height = fd->Image.Height;
  /* The rows must be those identification found. */
  FioType own = h.direct ? FIO_TRUECOLOR : h.pixelSize == 1 ? FIO_BW : h.pixelSize == 8 ? FIO_INDEX256 : FIO_INDEX16;
  if (own != type || !h.pixmap)
    return Unsupported(16);
  DWORD outBytes = type == FIO_BW ? ((DWORD)width + 7) / 8 : type == FIO_TRUECOLOR ? 3u * width : (DWORD)width;
  HGLOBAL hOut;
  LPBYTE out = PictAlloc(&hOut, outBytes);
  if (!out)
    return PlugReportError(PICT_MOD_RASTER, 3, 1, PLUG_MSG_NOGLOBALMEM);
  int first = h.bounds.top - tail->frame[1], last = first + h.height;
  if (first < 0) first = 0;
  if (last > height) last = height;
  int xoff = tail->frame[0] - h.bounds.left;
  short result = 1;
  for (int i = 0; i < h.height && result == 1; i++) {
    int y = h.bounds.top + i - tail->frame[1];
    bool take = y >= first && y < last;
    result = UnpackRow(run, h, take ? row : nullptr, packed);
    if (result < 1 || !take)
      continue;
    /* Columns outside the pixmap stay white. */
    memset(out, type == FIO_BW ? 0xFF : type == FIO_TRUECOLOR ? 0xFF : 0, outBytes);
    for (int x = 0; x < width; x++) {
      int sx = x + xoff;
      if (sx < 0 || sx >= h.width)
        continue;
      if (type == FIO_TRUECOLOR) {
        DirectAt(h, row, sx, out + 3 * x);
      } else if (type == FIO_BW) {
        if (IndexAt(row, sx, 1))
          out[x >> 3] &= (BYTE)~(0x80 >> (x & 7));
      } else {
        out[x] = IndexAt(row, sx, h.pixelSize);
      }
    }
    result = PlugPutRow(run->callback, run->request, (WORD)y, (WORD)width, out,
                        PlugRowFlags((DWORD)(y - first), (DWORD)(last - first), FALSE), -1, FIO_CH_COLOR,
                        PICT_MOD_RASTER, 7);
  }
  PictFree(hOut);
  return result;
}

} // namespace

short PictImageOp(PICTRUN *run, WORD op) {
  ImageHdr h;
  short r = ReadHeader(run, op, &h);
  if (r < 1)
    return r;
  if (run->mode == PICT_MODE_IDENTIFY) {
    run->tail->pixmapCount++;
    if (op >= 0x98)
      run->fd->Compression = FIO_COMP_RLE;
    return Identify(run, h);
  }
  HGLOBAL hRow, hPacked = 0;
  LPBYTE row = PictAlloc(&hRow, h.unpacked > h.rowBytes ? h.unpacked : h.rowBytes);
  LPBYTE packed = row && h.packed ? PictAlloc(&hPacked, 65536) : nullptr;
  if (!row || (h.packed && !packed)) {
    PictFree(hRow);
    return PlugReportError(run->tail->rasterDirect ? PICT_MOD_RASTER : PICT_MOD_PIXMAP, 4, 4, PLUG_MSG_NOGLOBALMEM);
  }
  r = run->tail->rasterDirect ? Deliver(run, h, row, packed) : Draw(run, h, row, packed);
  PictFree(hPacked);
  PictFree(hRow);
  return r;
}
