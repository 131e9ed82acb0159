/* The preview image of the Print dialog, changed in place as the switches
 * change: mirrored for Emulsion Down, complemented for Negative (an
 * indexed image's palette instead of its pixels), and the calibration
 * bars made again at preview size. */
#include "printdlgint.h"

#include "print.h"

#include "bufstore.h"
#include "doc.h"
#include "rowops.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace {

/* Rows of the preview image rewritten by op (destination, source, pixel
 * count, bytes per pixel); one-bit rows come one byte a pixel. */
template <class Op> short RewriteRows(short buffer, Op op) {
  short bits = BufGetInfo(buffer, 0), width = BufGetInfo(buffer, 1), height = BufGetInfo(buffer, 2);
  if (bits < 1 || width < 1 || height < 1)
    return -52;
  short bytes = bits == 1 ? 1 : (short)(bits / 8);
  std::vector<BYTE> row;
  try {
    row.resize((size_t)width * (size_t)bytes);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  ROWCURSOR cursor;
  short r = BufOpenRows(buffer, 0, BUF_READWRITE | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &cursor);
  if (r < 1)
    return r < 0 ? r : -1;
  short result = 1;
  for (short y = 0; y < height; y++) {
    LPBYTE p = BufSeekRow(&cursor, y);
    if (!p) {
      result = -3;
      break;
    }
    op(row.data(), p, width, bytes);
    std::memcpy(p, row.data(), row.size());
  }
  BufCloseRows(&cursor);
  return result;
}

} // namespace

short PrintPreviewMirror(HWND dialog, BOOL repaint) {
  PrintPreviewState &p = PrintPreviewData;
  if (p.image < 1)
    return 1;
  short r = RewriteRows(p.image, [](LPBYTE dst, const BYTE *src, short count, short bytes) {
    if (bytes == 3)
      RowMirror24(dst, src, (WORD)count);
    else if (bytes == 4)
      RowMirror32(dst, src, (WORD)count);
    else
      RowMirror8(dst, src, (WORD)count);
  });
  if (r < 0)
    return r;
  if (repaint && dialog)
    InvalidateRect(dialog, &p.frame, FALSE);
  return 1;
}

void PrintNegatePalette(HPALETTE palette) {
  PALETTEENTRY entries[256];
  UINT n = GetPaletteEntries(palette, 0, 256, entries);
  for (UINT i = 0; i < n; i++) {
    entries[i].peRed = (BYTE)~entries[i].peRed;
    entries[i].peGreen = (BYTE)~entries[i].peGreen;
    entries[i].peBlue = (BYTE)~entries[i].peBlue;
  }
  SetPaletteEntries(palette, 0, n, entries);
}

short PrintPreviewNegate(HWND dialog, BOOL repaint) {
  PrintPreviewState &p = PrintPreviewData;
  if (p.type == 3 || p.type == 5) {
    /* The pixels are indexes: the palette is complemented, once a change
     * of the switch (a rebuilt image keeps the palette as it is). */
    if (repaint && p.palette)
      PrintNegatePalette(p.palette);
  } else if (p.image > 0) {
    short r = RewriteRows(p.image, [](LPBYTE dst, const BYTE *src, short count, short bytes) {
      /* One-bit rows are widened to 0 and 1. */
      if (bytes == 1 && PrintPreviewData.bits == 1) {
        for (short i = 0; i < count; i++)
          dst[i] = (BYTE)(src[i] ^ 1);
      } else {
        RowInvert(dst, src, (WORD)(count * bytes));
      }
    });
    if (r < 0)
      return r;
  }
  if (repaint) {
    if (PrintLayout.marks) {
      short r = PrintPreviewBars();
      if (r < 0)
        return r;
    }
    if (dialog)
      InvalidateRect(dialog, &p.frame, FALSE);
  }
  return 1;
}

/* A bar maker's document given up for its buffer; 0 for an empty
 * rectangle, else the buffer or the maker's error. */
static short BarBuffer(short doc) {
  if (doc < 0)
    return doc;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return -52;
  short buffer = d->image;
  d->image = 0;
  DocUnlock(doc);
  DocClose(doc);
  return buffer;
}

short PrintPreviewBars(void) {
  PrintPreviewState &p = PrintPreviewData;
  for (short *b : {&p.grayBar, &p.stepBar, &p.patchBar}) {
    if (*b > 0)
      BufFree(*b);
    *b = 0;
  }
  const PrintPreviewGeometry &g = p.geo;
  short res = (short)p.resolution;
  auto w = [](const RECT &r) { return (short)(r.right - r.left); };
  auto h = [](const RECT &r) { return (short)(r.bottom - r.top); };
  PrintBarsQuiet(TRUE);
  short r = 1;
  if (w(g.grayBar) > 0 && h(g.grayBar) > 0)
    r = p.grayBar = BarBuffer(PrintMakeGrayBar(w(g.grayBar), h(g.grayBar), res, TRUE));
  if (r > 0 && PrintGeometry.patchCount > 0 && w(g.stepBar) > 0 && h(g.stepBar) >= 10)
    r = p.stepBar = BarBuffer(PrintMakeStepBar(w(g.stepBar), h(g.stepBar), res, DOC_RGB));
  if (r > 0 && PrintGeometry.patchCount > 0 && w(g.patchBar) > 0 && h(g.patchBar) >= PrintGeometry.patchCount)
    r = p.patchBar = BarBuffer(PrintMakePatchBar(w(g.patchBar), h(g.patchBar), res, DOC_RGB));
  PrintBarsQuiet(FALSE);
  if (r < 0) {
    for (short *b : {&p.grayBar, &p.stepBar, &p.patchBar}) {
      if (*b > 0)
        BufFree(*b);
      *b = 0;
    }
    PrintPreviewOff(PrintDlgState.dialog);
    return r;
  }
  return 1;
}
