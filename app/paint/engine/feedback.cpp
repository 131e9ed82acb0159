/* The feedback drawing of strokes: each tile the engine writes back is
 * converted for the screen as the view renderers convert it (the same
 * tables, and the dither phase of the tile's image position) and copied
 * straight onto the paint window with SetDIBitsToDevice; black-and-white
 * tiles go as monochrome bitmaps. The conversion is chosen once a stroke.
 * Classes 0 to 2 draw nothing here: the engine invalidates instead. */
#include "stroke.h"

#include "cmstable.h"
#include "disp.h"
#include "doc.h"
#include "frame.h"
#include "prefsettings.h"
#include "render.h"
#include "rowops.h"

#include <cstring>

namespace {

// Shows finished stroke tiles on screen through one shared record, Fb. PaintFeedbackBegin picks
// the path from the image type and display class, takes the buffer and selects the palette;
// PaintFeedbackDrawTile converts and draws a tile by that path; PaintFeedbackEnd gives everything
// back. Begin and End need the same DC, because the palette selected in one is undone in the
// other. The stroke's type and channel are read again for each tile, so they must not change in
// between.
enum FeedbackPath { FB_NONE, FB_MONO, FB_TRUE, FB_HICOLOR, FB_CUBE, FB_GRAY8 };

// All zero means no feedback and nothing to release. The block owns the memory that bits and wide
// point into.
struct FeedbackRec {
  short path;
  HGLOBAL block;
  LPBYTE bits;        /* bitmap rows, or padded mono rows */
  LPBYTE wide;        /* RGB pixels of gray or one channel */
  HDC memDC;
  HPALETTE selected, old;
  WORD shift;         /* gray index shift of the 8-bit gray path */
  WORD entries;       /* of the selected palette */
} Fb;

// Also holds the padded bitmap rows: 80 pixels of 24 bits make 240 bytes, already a multiple of 4,
// and 240 x 80 is 19200.
constexpr DWORD kRgbArea = (DWORD)PAINT_TILE_SIDE * PAINT_TILE_SIDE * 3;

/* The pixels of one tile row in RGB order. */
const BYTE *RowAsRgb(const BYTE *src, short width, LPBYTE wide) {
  // An RGB row comes back as the source itself, so the result is read only; other rows are built
  // in wide and last until the next call.
  const short type = StrokeState.type, ch = StrokeState.channel;
  if (ch >= 0) {
    const short bpp = type == DOC_CMYK ? 4 : 3;
    for (short x = 0; x < width; x++)
      wide[3 * x] = wide[3 * x + 1] = wide[3 * x + 2] = src[(size_t)x * bpp + ch];
    return wide;
  }
  if (type == DOC_GRAY) {
    RowGrayToRgb(wide, src, (WORD)width);
    return wide;
  }
  if (type == DOC_CMYK) {
    ColorCmykRowToRgb(src, wide, (WORD)width);
    return wide;
  }
  return src;
}

// GetObject stores a palette's entry count as a WORD. The result is 0 on failure and at most 256.
WORD PaletteEntries(HPALETTE palette) {
  WORD entries = 0;
  if (!palette || !GetObject(palette, sizeof entries, &entries))
    return 0;
  return entries > 256 ? 256 : entries;
}

} // namespace

// Returns 1 when tiles can be drawn and 0 otherwise, with nothing left allocated or selected.
short PaintFeedbackBegin(HDC dc) {
  memset(&Fb, 0, sizeof Fb);
  const short type = StrokeState.type;
  const BOOL oneByte = StrokeState.channel >= 0 || type == DOC_GRAY;
  if (type == DOC_BW) {
    Fb.path = FB_MONO;
  } else if (DisplayClass == DISP_TRUECOLOR || (DisplayClass == DISP_HICOLOR && !PrefsBlock.dither)) {
    Fb.path = FB_TRUE;
  } else if (DisplayClass == DISP_HICOLOR) {
    // Without its dither tables a path cannot run, so feedback is turned down as a whole.
    Fb.path = HiColorTables && DitherThresholds ? FB_HICOLOR : FB_NONE;
  } else if (DisplayClass == DISP_PALETTE) {
    if (oneByte) {
      Fb.path = FB_GRAY8;
      Fb.selected = PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette;
    } else {
      Fb.path = CubeDitherCells && DitherThresholds && HalftonePalette ? FB_CUBE : FB_NONE;
      Fb.selected = HalftonePalette;
    }
  }
  if (Fb.path == FB_NONE)
    return 0;
  Fb.block = GlobalAlloc(GMEM_MOVEABLE, Fb.path == FB_MONO ? PAINT_TIP_BYTES : kRgbArea + 8 + kRgbArea);
  Fb.bits = Fb.block ? (LPBYTE)GlobalLock(Fb.block) : nullptr;
  if (!Fb.bits) {
    if (Fb.block)
      GlobalFree(Fb.block);
    memset(&Fb, 0, sizeof Fb);
    return 0;
  }
  Fb.wide = Fb.bits + kRgbArea + 8;
  if (Fb.path == FB_MONO && !(Fb.memDC = CreateCompatibleDC(dc))) {
    GlobalUnlock(Fb.block);
    GlobalFree(Fb.block);
    memset(&Fb, 0, sizeof Fb);
    return 0;
  }
  if (Fb.selected) {
    Fb.entries = PaletteEntries(Fb.selected);
    // Scales a gray byte to the palette's size: gray 200 becomes index 200 with 256 entries, 100
    // with 128 and 12 with 16.
    Fb.shift = Fb.entries >= 256 ? 0 : Fb.entries >= 128 ? 1 : 4;
    Fb.old = SelectPalette(dc, Fb.selected, FALSE);
    WndRealizePalette(dc);
  }
  return 1;
}

// imageX and imageY only set the dither phase; x and y place the tile in the window. Returns 0
// when nothing was drawn.
short PaintFeedbackDrawTile(HDC dc, const BYTE *pixels, short imageX, short imageY, short x, short y,
                            short width, short height) {
  if (Fb.path == FB_NONE || width < 1 || height < 1 || width > PAINT_TILE_SIDE || height > PAINT_TILE_SIDE)
    return 0;
  if (Fb.path == FB_MONO) {
    const WORD rowBytes = (WORD)((width + 7) / 8);
    const BYTE *rows = pixels;
    // CreateBitmap expects rows of whole words: 20 pixels take 3 bytes, so each row is padded to
    // 4.
    if (RowsPadOdd(Fb.bits, pixels, rowBytes, (WORD)height))
      rows = Fb.bits;
    HBITMAP bitmap = CreateBitmap(width, height, 1, 1, rows);
    if (!bitmap)
      return 0;
    HGDIOBJ old = SelectObject(Fb.memDC, bitmap);
    // Blitting from a monochrome bitmap gives 0 bits the text colour and 1 bits the background
    // colour, hence black and white here.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, x, y, width, height, Fb.memDC, 0, 0, SRCCOPY);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    // The bitmap must leave the memory DC before it can be deleted.
    SelectObject(Fb.memDC, old);
    return DeleteObject(bitmap) ? 1 : 0;
  }
  const BOOL eight = Fb.path == FB_CUBE || Fb.path == FB_GRAY8;
  // DIB rows end on 4-byte bounds: 21 pixels of 24 bits are 63 bytes and take 64.
  const WORD rowLength = (WORD)(((DWORD)width * (eight ? 8 : 24) + 31) / 32 * 4);
  const short type = StrokeState.type, ch = StrokeState.channel;
  const short bpp = type == DOC_CMYK ? 4 : type == DOC_RGB ? 3 : 1;
  for (short r = 0; r < height; r++) {
    const BYTE *src = pixels + (size_t)r * width * bpp;
    // The positive height below makes the DIB bottom-up, so the first tile row is written last.
    LPBYTE out = Fb.bits + (size_t)(height - 1 - r) * rowLength;
    if (Fb.path == FB_GRAY8) {
      for (short i = 0; i < width; i++)
        out[i] = (BYTE)((ch >= 0 ? src[(size_t)i * bpp + ch] : src[i]) >> Fb.shift);
      continue;
    }
    const BYTE *rgb = RowAsRgb(src, width, Fb.wide);
    if (Fb.path == FB_CUBE) {
      // The phase follows the image row, not the tile row, so the pattern runs on across tile
      // edges.
      RowDitherBegin(imageX, (short)(imageY + r));
      RowDitherRgbToCube(out, rgb, (WORD)width);
      continue;
    }
    // 24-bit DIBs store blue first.
    RowSwapRb24(out, rgb, (WORD)width, 1);
    if (Fb.path == FB_HICOLOR) {
      RowDitherBegin(imageX, (short)(imageY + r));
      RowDitherRgbTo555(out, out, (WORD)width);
    } else if (PrefsSettings.screenGamma) {
      RowApplyGamma(out, (WORD)width);
    }
  }
  LPBITMAPINFOHEADER h = (LPBITMAPINFOHEADER)GlobalLock(DibHeader8);
  if (!h)
    return 0;
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biPlanes = 1;
  h->biWidth = width;
  h->biHeight = height;
  h->biBitCount = (WORD)(eight ? 8 : 24);
  h->biCompression = BI_RGB;
  h->biClrUsed = eight ? Fb.entries : 0;
  // With DIB_PAL_COLORS the table after the header is read as indices into the DC's palette, so
  // the one selected in PaintFeedbackBegin must still be there.
  const int drawn = SetDIBitsToDevice(dc, x, y, (DWORD)width, (DWORD)height, 0, 0, 0, (UINT)height, Fb.bits,
                                      (LPBITMAPINFO)h, eight ? DIB_PAL_COLORS : DIB_RGB_COLORS);
  GlobalUnlock(DibHeader8);
  return (short)drawn;
}

// Each release is guarded, so this does nothing to the DC after a refused begin.
void PaintFeedbackEnd(HDC dc) {
  if (Fb.memDC)
    DeleteDC(Fb.memDC);
  if (Fb.old)
    SelectPalette(dc, Fb.old, FALSE);
  if (Fb.block) {
    GlobalUnlock(Fb.block);
    GlobalFree(Fb.block);
  }
  LPBITMAPINFOHEADER h = DibHeader8 ? (LPBITMAPINFOHEADER)GlobalLock(DibHeader8) : nullptr;
  if (h) {
    h->biHeight = 1;
    GlobalUnlock(DibHeader8);
  }
  // Back to FB_NONE, so a later tile is turned away and a second end frees nothing twice.
  memset(&Fb, 0, sizeof Fb);
}
