/* The eyedropper's pixel readers and where a picked colour goes: one
 * pixel of a buffer or of a view's document by its DocType and shown
 * channel, the colour stored into the foreground, background or custom
 * colour, the status bar's colour cell, and F5 and F6. */
#include "eyedrop.h"

#include "appstate.h"
#include "bufstore.h"
#include "colorcache.h"
#include "color.h"
#include "colorsettings.h"
#include "cmstable.h"
#include "doc.h"
#include "docrows.h"
#include "paint.h"
#include "status.h"
#include "stroke.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"
#include "palwin.h"

// Reads single pixels as a packed colour plus a value, and sends a picked colour to its target or
// to the status bar. Both readers pull a point past the right or bottom edge back inside, open the
// image at that row, let one shared decoder interpret the bytes by type and channel, and close the
// row again. A view read also records the view's channel in EyedropChannel, which the pick
// consults straight afterwards, so the read has to come first. CMYK composites travel complemented
// until they are converted.
BOOL EyedropBorrowed;
short EyedropBorrowTarget;
short EyedropChannel = -1;
DWORD EyedropSpecialColor;

namespace {

constexpr short kModelFirst = 451, kReadoutFirst = 8, kReadoutCmyk = 11;

DWORD Gray(BYTE v) { return (DWORD)v | ((DWORD)v << 8) | ((DWORD)v << 16); }

/* The colour and value of one pixel's bytes by type and channel. */
void FromBytes(const BYTE *p, short x, short type, short channel, HPALETTE palette, DWORD *color, short *value) {
  // A channel number outside the type's range falls through to the composite. A single channel
  // gives its byte as both value and gray, without the complement that CMYK composites get.
  switch (type) {
  case DOC_RGB:
    if (channel >= 0 && channel < 3) {
      *value = p[channel], *color = Gray(p[channel]);
    } else {
      *value = 0, *color = (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16);
    }
    return;
  case DOC_CMYK:
    if (channel >= 0 && channel < 4) {
      *value = p[channel], *color = Gray(p[channel]);
    } else {
      *value = 0;
      *color = (DWORD)(BYTE)~p[0] | ((DWORD)(BYTE)~p[1] << 8) | ((DWORD)(BYTE)~p[2] << 16) |
               ((DWORD)(BYTE)~p[3] << 24);
    }
    return;
  case DOC_BW: {
    // Here p must be the start of the row, since x selects both byte and bit, leftmost pixel in
    // the high bit: x = 10 tests byte 1 with mask 0x20.
    const BYTE v = (p[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    *value = v, *color = Gray(v);
    return;
  }
  case DOC_INDEXED:
  case DOC_INDEXED16: {
    HPALETTE pal = palette ? palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    WORD entries = 0;
    GetObject(pal, sizeof entries, &entries);
    BYTE index = p[0];
    // An index past the palette's end takes the last entry, and the reported value changes with
    // it: index 20 in a 16-entry palette gives 15.
    if (entries > 0 && index >= entries)
      index = (BYTE)(entries - 1);
    PALETTEENTRY e = {0, 0, 0, 0};
    GetPaletteEntries(pal, index, 1, &e);
    *value = index, *color = (DWORD)e.peRed | ((DWORD)e.peGreen << 8) | ((DWORD)e.peBlue << 16);
    return;
  }
  default: *value = p[0], *color = Gray(p[0]); return;
  }
}

// Limits the upper end only; callers turn negative coordinates away first.
void Limit(short *v, short size) {
  if (*v >= size)
    *v = (short)(size - 1);
}

short ReadoutModel(void) {
  const short m = ColorSettings.paletteModel;
  // Maps 451 to 454 onto 8 to 11, so 453 gives 10; any other setting falls back to 8.
  return m >= kModelFirst && m <= kModelFirst + 3 ? (short)(m - kModelFirst + kReadoutFirst) : kReadoutFirst;
}

} // namespace

short EyedropReadImagePixel(short image, short x, short y, HPALETTE palette, short type, short channel,
                            DWORD *color, short *value) {
  short w = 0, h = 0, bpp = 0;
  if (image <= 0 || BufGetSize(image, &w, &h, &bpp) <= 0 || x < 0 || y < 0)
    return EYEDROP_ERR_ROW;
  Limit(&x, w), Limit(&y, h);
  ROWCURSOR cursor;
  // The cursor opens at row y, so the first row fetched is the wanted one.
  short r = BufOpenRows(image, y, BUF_READ, -1, &cursor);
  if (r <= 0)
    return r;
  LPBYTE row = BufNextRow(&cursor);
  if (row) {
    // Black-and-white rows are packed bits, so the row start is passed on instead of a pixel
    // address.
    const short size = type == DOC_BW ? (short)0 : (bpp < 1 ? (short)1 : bpp);
    FromBytes(type == DOC_BW ? row : row + (long)x * size, x, type, channel, palette, color, value);
  }
  BufCloseRows(&cursor);
  return row ? 1 : EYEDROP_ERR_ROW;
}

short EyedropReadViewPixel(HWND view, short x, short y, short *value, DWORD *color) {
  if (!view || !IsWindow(view))
    return 0;
  const short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 0;
  // Set before the coordinates are checked, so a read that fails later still changes the
  // remembered channel.
  EyedropChannel = ViewGetChannel(view);
  short w = 0, h = 0, bpp = 0;
  if (BufGetSize(d.image, &w, &h, &bpp) <= 0 || x < 0 || y < 0)
    return EYEDROP_ERR_ROW;
  Limit(&x, w), Limit(&y, h);
  DOCROWREADER reader;
  short r = DocRowsOpen(doc, y, 0, w, FALSE, BUF_READ, &reader);
  if (r <= 0)
    return r;
  LPBYTE row = DocRowsNext(&reader, FALSE);
  const long size = bpp < 1 ? 1 : bpp;
  if (row && d.type == DOC_BW) {
    /* the row reader gives black-and-white rows a byte a pixel */
    *value = row[x] ? 255 : 0;
    *color = Gray((BYTE)*value);
  } else if (row) {
    FromBytes(row + x * size, x, d.type, EyedropChannel, d.palette, color, value);
  }
  DocRowsClose(&reader);
  return row ? 1 : EYEDROP_ERR_ROW;
}

void EyedropSetColor(short target, DWORD color) {
  // Drops the top byte, which in a packed CMYK colour holds the fourth ink.
  color &= 0x00FFFFFFul;
  switch (target) {
  case EYEDROP_TARGET_SPECIAL: EyedropSpecialColor = color; break;
  case EYEDROP_TARGET_CUSTOM:
    PalCustomSetCurrentColor(color);
    ColorNotifyControls(COLOR_CHANGE_CUSTOM);
    break;
  case EYEDROP_TARGET_FG: ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, (LPARAM)color); break;
  case EYEDROP_TARGET_BG: ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, (LPARAM)color); break;
  default: break;
  }
}

short EyedropPickPoint(HWND view, short x, short y, short target, DWORD *color, short *value) {
  short r = EyedropReadViewPixel(view, x, y, value, color);
  if (r != 1)
    return r;
  // Only a composite needs converting, as a channel read is already gray. The caller's colour is
  // overwritten too, so it receives the RGB that was stored.
  if (ViewGetInfo(view, 5) == DOC_CMYK && EyedropChannel < 0) {
    const BYTE cmyk[4] = {(BYTE)*color, (BYTE)(*color >> 8), (BYTE)(*color >> 16), (BYTE)(*color >> 24)};
    *color = EyedropCmykToRgbCached(FALSE, cmyk);
  }
  EyedropSetColor(target, *color);
  return 1;
}

LRESULT EyedropPickAtCursor(short target) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  POINT at;
  GetCursorPos(&at);
  // WindowFromPoint takes screen coordinates, so this test precedes the conversion to client ones;
  // a canvas covered by another window at that point picks nothing.
  if (!canvas || WindowFromPoint(at) != canvas)
    return 0;
  ScreenToClient(canvas, &at);
  POINT image;
  ToolClientToImage(view, at, &image);
  DWORD color = 0;
  short value = 0;
  EyedropPickPoint(view, (short)image.x, (short)image.y, target, &color, &value);
  return 0;
}

void EyedropShowColorStatus(short x, short y, short type, DWORD color, short value, BOOL stored) {
  if (!UiSettings.showStatus || !AppStatusWindow)
    return;
  StatusColorReadout r{};
  r.value = value;
  r.imageType = type;
  r.model = ReadoutModel();
  r.x = x, r.y = y;
  BYTE bytes[4] = {(BYTE)color, (BYTE)(color >> 8), (BYTE)(color >> 16), (BYTE)(color >> 24)};
  // The bytes are converted only when image and read-out model differ: CMYK to RGB here, RGB and
  // palette colours to CMYK below. Gray and black-and-white pass unchanged.
  if (type == DOC_CMYK && r.model != kReadoutCmyk) {
    BYTE ink[4];
    for (int i = 0; i < 4; i++)
      ink[i] = stored ? bytes[i] : (BYTE)~bytes[i];
    BYTE rgb[3];
    ColorCmykRowToRgb(ink, rgb, 1);
    bytes[0] = rgb[0], bytes[1] = rgb[1], bytes[2] = rgb[2], bytes[3] = 0;
  } else if (type != DOC_CMYK && type != DOC_GRAY && type != DOC_BW && r.model == kReadoutCmyk) {
    EyedropRgbToCmykCached(FALSE, color, bytes);
  }
  for (int i = 0; i < 4; i++)
    r.color[i] = bytes[i];
  StatusShowColor(&r);
}
