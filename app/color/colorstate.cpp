/* The current colours: the foreground and background with the forms every
 * image type needs, the eight custom colours, the saved colours of the
 * black and white icons, and the table of registered colour wells that
 * every change is pushed to. ColorAccessFgBg is the one entry through
 * which the rest of the program reads and writes them. */
#include "color.h"
#include "cmstable.h"

#include "colorsettings.h"
#include "cms.h"
#include "standins.h"
#include "doc.h"
#include "view.h"
#include "viewwnd.h"

// Shared by the whole colour code. fg and bg are the source and the gray, index and CMYK forms are
// derived from them, so code that writes fg or bg directly must call ColorRecomputeForms
// afterwards.
ColorStateRec ColorState;

namespace {

// The order matters later: ColorPushRecent drops entries from the front, so black is the first to
// go.
const DWORD kInitialCustom[COLOR_CUSTOM_COUNT] = {
    RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 255, 0),
    RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255),
};

// Red goes into the low byte, the layout of COLORREF, and the high byte stays 0.
DWORD Packed(BYTE r, BYTE g, BYTE b) { return (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16); }

void Unpack(DWORD color, LPBYTE rgb) {
  rgb[0] = GetRValue(color), rgb[1] = GetGValue(color), rgb[2] = GetBValue(color);
}

BYTE NearestIndex(HPALETTE palette, DWORD color) {
  return (BYTE)GetNearestPaletteIndex(palette, color & 0x00FFFFFF);
}

/* The palette entry's colour; FALSE for an index outside the palette. */
BOOL PaletteEntryColor(HPALETTE palette, WORD index, DWORD *color) {
  PALETTEENTRY e;
  // On failure *color is left untouched, which ColorToViewDisplay relies on for its fallback.
  if (!palette || GetPaletteEntries(palette, index, 1, &e) != 1)
    return FALSE;
  *color = Packed(e.peRed, e.peGreen, e.peBlue);
  return TRUE;
}

/* The palette of the active view when it shows an indexed image. */
HPALETTE ActiveIndexedPalette(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  // Other image types give 0, and the callers then leave the index forms alone.
  short type = ViewGetDocType(view);
  if (type != DOC_INDEXED && type != DOC_INDEXED16)
    return 0;
  return (HPALETTE)ViewGetInfo(view, 17);
}

// Renews the forms of one colour and copies it into ColorSettings, where ColorStateInit reads it.
// Without a palette the old index stays, and without cmyk the old CMYK bytes stay.
void Derive(BOOL fg, HPALETTE palette, BOOL cmyk) {
  DWORD c = fg ? ColorState.fg : ColorState.bg;
  BYTE rgb[3];
  Unpack(c, rgb);
  BYTE *gray = fg ? &ColorState.fgGray : &ColorState.bgGray;
  BYTE *index = fg ? &ColorState.fgIndex : &ColorState.bgIndex;
  ColorRgbToGray(rgb, gray, palette, index);
  if (cmyk)
    ColorRgbToCmykBytes(fg ? ColorState.fgCmyk : ColorState.bgCmyk, rgb);
  BYTE *keep = fg ? ColorSettings.fg : ColorSettings.bg;
  keep[0] = rgb[0], keep[1] = rgb[1], keep[2] = rgb[2];
  (fg ? ColorSettings.fgGray : ColorSettings.bgGray) = *gray;
}

/* What an operation changed: bit 0 the foreground, bit 1 the background. */
enum { kFg = 1, kBg = 2 };

void Replace(BOOL fg, DWORD color, short *changed) {
  DWORD &slot = fg ? ColorState.fg : ColorState.bg;
  // The old colour must be pushed before the slot is overwritten. The bit is set even if the new
  // colour equals the old one, so such a call still sends a notice.
  ColorPushRecent(slot);
  slot = color & 0x00FFFFFF;
  *changed |= fg ? kFg : kBg;
}

// The LPARAM carries an address; 0 means that the caller does not want this value.
void PutByte(LPARAM at, BYTE value) {
  if (at)
    *(LPBYTE)at = value;
}

void PutBytes(BOOL fg, LPARAM a, LPARAM b, LPARAM c, LPARAM p) {
  BYTE rgb[3];
  Unpack(fg ? ColorState.fg : ColorState.bg, rgb);
  // The caller may ask for three separate bytes, for three bytes in a row at p, or for both.
  PutByte(a, rgb[0]), PutByte(b, rgb[1]), PutByte(c, rgb[2]);
  if (p)
    Unpack(fg ? ColorState.fg : ColorState.bg, (LPBYTE)p);
}

void PutIndex(BOOL fg, LPARAM palette, LPARAM b, LPARAM p) {
  if (!palette)
    return;
  // The index is stored as a WORD, so b and p must point to two bytes each.
  WORD index = NearestIndex((HPALETTE)palette, fg ? ColorState.fg : ColorState.bg);
  if (b)
    *(WORD FAR *)b = index;
  if (p)
    *(WORD FAR *)p = index;
}

void SetFromCmyk(BOOL fg, LPARAM p, short *changed) {
  if (!p)
    return;
  BYTE rgb[3];
  // The CMYK bytes themselves are not kept. Only the RGB colour is stored, and GetCmyk converts
  // from it again.
  ColorCmykToRgbBytes((const BYTE FAR *)p, rgb);
  Replace(fg, Packed(rgb[0], rgb[1], rgb[2]), changed);
}

void GetCmyk(BOOL fg, LPARAM p) {
  if (!p)
    return;
  BYTE rgb[3];
  Unpack(fg ? ColorState.fg : ColorState.bg, rgb);
  ColorRgbToCmykBytes((LPBYTE)p, rgb);
}

void SetFromEntry(BOOL fg, LPARAM palette, LPARAM b, short *changed) {
  DWORD color;
  // An index outside the palette changes nothing and so sends no notice.
  if (PaletteEntryColor((HPALETTE)palette, (WORD)b, &color))
    Replace(fg, color, changed);
}

void GetBlackWhite(BOOL fg, LPARAM a, LPARAM p) {
  BYTE v = ColorGrayOf(fg ? ColorState.fg : ColorState.bg) >= 128 ? 255 : 0;
  PutByte(a, v), PutByte(p, v);
}

void GetGray(BOOL fg, LPARAM a, LPARAM p) {
  BYTE v = ColorGrayOf(fg ? ColorState.fg : ColorState.bg);
  PutByte(a, v), PutByte(p, v);
}

void SetCustom(LPARAM a, LPARAM p) {
  // All eight colours are taken or none: a must hold the exact count. Nothing is marked as
  // changed, so no notice follows.
  if (a != COLOR_CUSTOM_COUNT || !p)
    return;
  for (int i = 0; i < COLOR_CUSTOM_COUNT; i++)
    ColorState.custom[i] = ((const DWORD FAR *)p)[i];
}

void GetCustom(LPARAM a, LPARAM p) {
  if (p)
    for (int i = 0; i < COLOR_CUSTOM_COUNT; i++)
      ((DWORD FAR *)p)[i] = ColorState.custom[i];
  // Tells the caller how many colours the list has; either address may be 0.
  if (a)
    *(WORD FAR *)a = COLOR_CUSTOM_COUNT;
}

// Finishes a change made by ColorAccessFgBg. The forms come first, since the notices at the end
// are sent synchronously and their receivers may read them. One kind is enough, as each operation
// changes a single side.
void Changed(short changed) {
  HPALETTE palette = ActiveIndexedPalette();
  BOOL cmyk = ColorState.mode == DOC_CMYK;
  if (changed & kFg)
    Derive(TRUE, palette, cmyk);
  if (changed & kBg)
    Derive(FALSE, palette, cmyk);
  ColorInvalidateFbWindow();
  ColorNotifyControls((changed & kFg) ? COLOR_CHANGE_FG : COLOR_CHANGE_BG);
}

// Keeps the low byte and does not limit the value: 300 becomes 44.
BYTE Clip(LPARAM v) { return (BYTE)v; }

}  // namespace

void ColorStateInit(void) {
  const BYTE *f = ColorSettings.fg, *b = ColorSettings.bg;
  // ColorSettings must be loaded before this runs, as the starting colours come from it.
  ColorState.fg = Packed(f[0], f[1], f[2]);
  ColorState.bg = Packed(b[0], b[1], b[2]);
  ColorState.mode = DOC_RGB;
  for (int i = 0; i < COLOR_CUSTOM_COUNT; i++)
    ColorState.custom[i] = kInitialCustom[i];
  // No palette or image type is known yet, so only the gray is derived; index and CMYK wait for
  // ColorSetImageType or ColorRecomputeForms.
  Derive(TRUE, 0, FALSE);
  Derive(FALSE, 0, FALSE);
}

// The meaning of a to p depends on the operation: components, addresses, a palette handle or an
// entry number. The setters record what they changed, and only then are forms, windows and wells
// updated. The result is 1 even for an unknown operation or one that did nothing.
short ColorAccessFgBg(short operation, LPARAM a, LPARAM b, LPARAM c, LPARAM p) {
  short changed = 0;
  switch (operation) {
  case COLOR_SET_FG_RGB: Replace(TRUE, Packed(Clip(a), Clip(b), Clip(c)), &changed); break;
  case COLOR_SET_FG: Replace(TRUE, (DWORD)p, &changed); break;
  case COLOR_GET_FG_BYTES: PutBytes(TRUE, a, b, c, p); break;
  // Unlike the byte getters, this one and COLOR_GET_BG write without testing p, so p must be a
  // valid address.
  case COLOR_GET_FG: *(DWORD FAR *)p = ColorState.fg; break;
  case COLOR_SET_CUSTOM: SetCustom(a, p); break;
  case COLOR_GET_CUSTOM: GetCustom(a, p); break;
  case COLOR_SET_BG_RGB: Replace(FALSE, Packed(Clip(a), Clip(b), Clip(c)), &changed); break;
  case COLOR_SET_BG: Replace(FALSE, (DWORD)p, &changed); break;
  case COLOR_GET_BG_BYTES: PutBytes(FALSE, a, b, c, p); break;
  case COLOR_GET_BG: *(DWORD FAR *)p = ColorState.bg; break;
  case COLOR_SET_FG_GRAY: Replace(TRUE, Packed(Clip(a), Clip(a), Clip(a)), &changed); break;
  case COLOR_GET_FG_GRAY: GetGray(TRUE, a, p); break;
  case COLOR_SET_BG_GRAY: Replace(FALSE, Packed(Clip(a), Clip(a), Clip(a)), &changed); break;
  case COLOR_GET_BG_GRAY: GetGray(FALSE, a, p); break;
  // Here a is the palette handle and b the entry number.
  case COLOR_SET_FG_ENTRY: SetFromEntry(TRUE, a, b, &changed); break;
  case COLOR_GET_FG_INDEX: PutIndex(TRUE, a, b, p); break;
  case COLOR_SET_BG_ENTRY: SetFromEntry(FALSE, a, b, &changed); break;
  case COLOR_GET_BG_INDEX: PutIndex(FALSE, a, b, p); break;
  case COLOR_SET_FG_CMYK: SetFromCmyk(TRUE, p, &changed); break;
  case COLOR_GET_FG_CMYK: GetCmyk(TRUE, p); break;
  case COLOR_SET_BG_CMYK: SetFromCmyk(FALSE, p, &changed); break;
  case COLOR_GET_BG_CMYK: GetCmyk(FALSE, p); break;
  case COLOR_GET_FG_BW: GetBlackWhite(TRUE, a, p); break;
  case COLOR_GET_BG_BW: GetBlackWhite(FALSE, a, p); break;
  default: break;
  }
  if (changed)
    Changed(changed);
  return 1;
}

// The room needed at place depends on the type: three bytes for RGB, four for CMYK, one for gray
// and for black and white, and a WORD for the rest.
short ColorGetForImageType(BOOL foreground, short type, HPALETTE palette, LPBYTE place) {
  DWORD c = foreground ? ColorState.fg : ColorState.bg;
  switch (type) {
  case DOC_RGB: Unpack(c, place); break;
  case DOC_GRAY: place[0] = ColorGrayOf(c); break;
  case DOC_BW: place[0] = ColorGrayOf(c) >= 128 ? 255 : 0; break;
  case DOC_CMYK: {
    BYTE rgb[3];
    Unpack(c, rgb);
    ColorRgbToCmykBytes(place, rgb);
    break;
  }
  default: *(WORD FAR *)place = palette ? NearestIndex(palette, c) : 0; break;
  }
  return 1;
}

void ColorRecomputeForms(short type, HPALETTE palette) {
  Derive(TRUE, palette, type == DOC_CMYK);
  Derive(FALSE, palette, type == DOC_CMYK);
}

short ColorSetImageType(short type, HPALETTE palette) {
  // The mode is remembered because Changed looks at it to decide whether later colours need their
  // CMYK form.
  ColorState.mode = type;
  ColorRecomputeForms(type, palette);
  ColorInvalidateFbWindow();
  // The colours are the same and only their look may differ, so the wells are repainted without a
  // notice to their parents.
  for (HWND well : ColorState.wells)
    if (well && IsWindow(well))
      InvalidateRect(well, nullptr, FALSE);
  return 1;
}

void ColorNotifyControls(short kind) {
  // Stored before the messages go out, since WM_COMMAND carries only the control's id and a
  // receiver has to find the kind here.
  ColorState.changeKind = kind;
  for (HWND well : ColorState.wells)
    if (well && IsWindow(well))
      SendMessage(GetParent(well), WM_COMMAND, (WPARAM)GetDlgCtrlID(well), 0);
}

void ColorPushRecent(DWORD color) {
  if (ColorState.pushSuppressed)
    return;
  // A colour already in the list is not moved, so the order stays as it is.
  for (DWORD c : ColorState.custom)
    if (c == color)
      return;
  // Everything moves down one place and the oldest entry is lost. Pushing a new colour onto the
  // initial list drops black, moves white to the first place and puts the new one last.
  for (int i = 0; i + 1 < COLOR_CUSTOM_COUNT; i++)
    ColorState.custom[i] = ColorState.custom[i + 1];
  ColorState.custom[COLOR_CUSTOM_COUNT - 1] = color;
}

BYTE ColorGrayOf(DWORD color) {
  // The weights add up to 1000, so white gives exactly 255; other results are cut off, as with
  // pure red: 76245 / 1000 = 76. The long constants are needed where int has 16 bits, since 587 *
  // 255 is 149685.
  return (BYTE)((299L * GetRValue(color) + 587L * GetGValue(color) + 114L * GetBValue(color)) / 1000);
}

// gray and index may each be null; the index is written only when a palette is given as well. A
// null rgb returns 0 and writes nothing.
short ColorRgbToGray(const BYTE FAR *rgb, BYTE FAR *gray, HPALETTE palette, BYTE FAR *index) {
  if (!rgb)
    return 0;
  DWORD c = Packed(rgb[0], rgb[1], rgb[2]);
  if (gray)
    *gray = ColorGrayOf(c);
  if (palette && index)
    *index = NearestIndex(palette, c);
  return 1;
}

void ColorRgbToCmykBytes(LPBYTE cmyk, const BYTE FAR *rgb) { ColorRgbRowToCmyk(rgb, cmyk, 1); }

void ColorCmykToRgbBytes(const BYTE FAR *cmyk, LPBYTE rgb) { ColorCmykRowToRgb(cmyk, rgb, 1); }

// Gives the colour as the view would show it, but always as three RGB bytes, whereas
// ColorFormForDisplay gives the bytes of the display type itself.
short ColorToViewDisplay(HWND view, const BYTE FAR *rgb, LPBYTE out) {
  short type = IsWindow(view) ? ViewGetDisplayType(view) : DOC_RGB;
  DWORD c = Packed(rgb[0], rgb[1], rgb[2]);
  switch (type) {
  case DOC_GRAY: out[0] = out[1] = out[2] = ColorGrayOf(c); break;
  case DOC_BW: out[0] = out[1] = out[2] = ColorGrayOf(c) > 127 ? 255 : 0; break;
  case DOC_INDEXED:
  case DOC_INDEXED16:
  case 7: {
    HPALETTE palette = ActiveIndexedPalette();
    // Starts as the colour itself, which stands if there is no palette or the entry cannot be
    // read.
    DWORD entry = c;
    if (palette)
      PaletteEntryColor(palette, NearestIndex(palette, c), &entry);
    Unpack(entry, out);
    break;
  }
  case DOC_CMYK: {
    // The bytes are put in blue, green, red order for the call, which changes them in place, and
    // are turned back afterwards.
    BYTE bgr[3] = {rgb[2], rgb[1], rgb[0]};
    CmsRowsToMonitor(bgr, 1, 1, 3);
    out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
    break;
  }
  default: out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2]; break;
  }
  return 1;
}
