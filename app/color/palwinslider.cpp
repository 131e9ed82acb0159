/* The Color Palette's sliders: the rows of the palette class and colour
 * model, the values shown for a colour, the colour made from an edited
 * value, and the strips the owner-drawn sliders show behind their
 * handles; and ColorDrawRamp, the horizontal ramp the strips are made of. */
#include "palwin.h"

#include "appinstance.h"
#include "color.h"
#include "colorcache.h"
#include "colorsettings.h"
#include "cmstable.h"
#include "doc.h"
#include "eyedrop.h"
#include "kvui.h"
#include "render.h"
#include "toolopts.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>

namespace {

// Each is the first of a run of string ids, with row i adding i: 350, 351 and 352 label the RGB
// rows. The string table must keep those runs together.
const UINT kIdsIndex = 415, kIdsGray = 416, kIdsRgb = 350, kIdsHsb = 353, kIdsHls = 356, kIdsCmyk = 359,
           kIdsHsbUnits = 363, kIdsHlsUnits = 366, kIdsCmykUnits = 369;
// First ids of the label and unit controls; row i uses base plus i, as the sliders, edits and spin
// buttons do.
const WORD kLabel = 131, kUnit = 141;

struct Rows {
  short count;
  UINT names;     /* first name string, 0 the single label */
  UINT units;     /* first unit string, 0 none */
  WORD max[PAL_SLIDERS];
};

/* The active view's display as a palette class (single channels as
 * gray), RGB without a view. */
short DisplayClass(void) {
  // A gray or black-and-white display wins over the document type, so one channel of a CMYK
  // document gets a single gray row instead of four inks.
  HWND view = ViewActiveWindow();
  if (!view)
    return PAL_CLASS_RGB;
  short display = ViewGetDisplayType(view);
  if (display == DOC_GRAY || display == DOC_BW)
    return display;
  return ViewGetDocType(view);
}

HPALETTE ActivePalette(void) {
  HWND view = ViewActiveWindow();
  return view ? (HPALETTE)ViewGetInfo(view, 17) : (HPALETTE)0;
}

// The display is decided first; gray, black-and-white and indexed displays have one row whatever
// the colour model. Hue ends at 359 because 360 would be the same angle as 0.
Rows RowsFor(short display, short model) {
  switch (display) {
  case DOC_GRAY: return {1, 0, 0, {255}};
  case DOC_BW: return {1, 0, 0, {1}};
  case DOC_INDEXED: return {1, 0, 0, {255}};
  case DOC_INDEXED16: return {1, 0, 0, {15}};
  default: break;
  }
  switch (model) {
  case PAL_MODEL_HSB: return {3, kIdsHsb, kIdsHsbUnits, {359, 100, 100}};
  case PAL_MODEL_HLS: return {3, kIdsHls, kIdsHlsUnits, {359, 100, 100}};
  case PAL_MODEL_CMYK: return {4, kIdsCmyk, kIdsCmykUnits, {100, 100, 100, 100}};
  default: return {3, kIdsRgb, 0, {255, 255, 255}};
  }
}

// The layouts other than 0 and 1 have no sliders, and the setup, showing and edit handling below
// all return at once for them.
BOOL HasSliders(void) {
  return PalState.window && (ColorSettings.paletteLayout == 0 || ColorSettings.paletteLayout == 1);
}

void SetText(HWND window, WORD id, UINT string) {
  char text[16] = "";
  if (string)
    LoadString(AppInstance, string, text, sizeof text);
  SetDlgItemText(window, id, text);
}

DWORD Pack(const BYTE *rgb) { return (DWORD)rgb[0] | ((DWORD)rgb[1] << 8) | ((DWORD)rgb[2] << 16); }

void Unpack(DWORD c, BYTE *rgb) {
  rgb[0] = (BYTE)c;
  rgb[1] = (BYTE)(c >> 8);
  rgb[2] = (BYTE)(c >> 16);
}

// Scales 0..100 to 0..255, rounding down: 50 gives 127 and 100 gives 255. A value above 100 would
// not fit the byte.
BYTE PercentByte(WORD v) { return (BYTE)(v * 255 / 100); }

/* The values of the rows for a colour. */
void ValuesOf(DWORD color, short display, short model, WORD *out) {
  BYTE rgb[3];
  Unpack(color, rgb);
  switch (display) {
  case DOC_GRAY: out[0] = (WORD)ColorGrayOf(color); return;
  // The top bit of the gray value decides: 127 gives 0 and 128 gives 1.
  case DOC_BW: out[0] = (WORD)(ColorGrayOf(color) >> 7); return;
  case DOC_INDEXED:
  case DOC_INDEXED16: {
    HPALETTE palette = ActivePalette();
    out[0] = palette ? (WORD)GetNearestPaletteIndex(palette, RGB(rgb[0], rgb[1], rgb[2])) : (WORD)0;
    return;
  }
  default: break;
  }
  switch (model) {
  case PAL_MODEL_HSB: {
    HSBPIXEL hsb;
    ColorRgbToHsbPicker(rgb, &hsb);
    // Grays carry a marker instead of a hue; it is shown as 0 to stay inside the slider's range.
    out[0] = hsb.hue == HSB_GRAY_HUE ? 0 : (WORD)hsb.hue;
    out[1] = (WORD)ColorByteToPercent(COLOR_PCT_HSB_SAT, hsb.sat);
    out[2] = (WORD)ColorByteToPercent(COLOR_PCT_HSB_BRI, hsb.bri);
    return;
  }
  case PAL_MODEL_HLS: {
    HLSPIXEL hls;
    ColorRgbToHls(rgb, &hls);
    out[0] = hls.hue == HSB_GRAY_HUE ? 0 : (WORD)hls.hue;
    // HLS puts lightness in the second row and saturation in the third, whereas HSB has saturation
    // second; ColorOf and the strips must keep the same order.
    out[1] = (WORD)ColorByteToPercent(COLOR_PCT_HLS_LIGHT, hls.light);
    out[2] = (WORD)ColorByteToPercent(COLOR_PCT_HLS_SAT, hls.sat);
    return;
  }
  case PAL_MODEL_CMYK: {
    BYTE cmyk[4];
    EyedropRgbToCmykCached(FALSE, color, cmyk);
    for (short k = 0; k < 4; k++)
      out[k] = (WORD)ColorByteToPercent(k, cmyk[k]);
    return;
  }
  default:
    for (short k = 0; k < 3; k++)
      out[k] = rgb[k];
    return;
  }
}

/* The colour the rows' values stand for. */
DWORD ColorOf(const WORD *v, short display, short model) {
  BYTE rgb[3] = {0, 0, 0};
  switch (display) {
  // The multiplication repeats the gray in three bytes: 128 gives 0x808080.
  case DOC_GRAY: return 0x010101ul * v[0];
  case DOC_BW: return v[0] ? 0xFFFFFFul : 0;
  case DOC_INDEXED:
  case DOC_INDEXED16: {
    // The entry starts as zeros, so a missing palette or an index beyond its end gives black.
    PALETTEENTRY e = {0, 0, 0, 0};
    if (HPALETTE palette = ActivePalette())
      GetPaletteEntries(palette, v[0], 1, &e);
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  default: break;
  }
  switch (model) {
  case PAL_MODEL_HSB: {
    HSBPIXEL hsb = {(short)v[0], ColorPercentToByte(COLOR_PCT_HSB_SAT, (short)v[1]),
                    ColorPercentToByte(COLOR_PCT_HSB_BRI, (short)v[2])};
    ColorHsbToRgb(&hsb, rgb);
    return Pack(rgb);
  }
  case PAL_MODEL_HLS: {
    HLSPIXEL hls = {(short)v[0], ColorPercentToByte(COLOR_PCT_HLS_LIGHT, (short)v[1]),
                    ColorPercentToByte(COLOR_PCT_HLS_SAT, (short)v[2])};
    ColorHlsToRgb(&hls, rgb);
    return Pack(rgb);
  }
  case PAL_MODEL_CMYK: {
    BYTE cmyk[4];
    for (short k = 0; k < 4; k++)
      cmyk[k] = (BYTE)ColorPercentToByte(k, (short)v[k]);
    return EyedropCmykToRgbCached(FALSE, cmyk) & 0x00FFFFFFul;
  }
  default: return RGB(v[0], v[1], v[2]);
  }
}

/* A whole number 0..max, or -1. */
long Parse(const char *text, WORD max) {
  const char *p = text;
  while (*p == ' ')
    p++;
  // Demanding a digit first rejects empty text and a sign, which strtol itself would accept.
  if (*p < '0' || *p > '9')
    return -1;
  char *end = nullptr;
  long v = std::strtol(p, &end, 10);
  while (end && *end == ' ')
    end++;
  // Trailing blanks are allowed, other text is not. With a maximum of 255, " 42 " gives 42, while
  // "42a" and "300" give -1; a number too long for strtol comes back as its largest value and
  // fails the same limit.
  return end && *end == 0 && v <= max ? v : -1;
}

/* An ink amount of one channel alone, through the CMYK table's stored
 * form (255 no ink). */
void CmykEnd(short channel, BYTE amount, BYTE *rgb) {
  BYTE cmyk[4] = {255, 255, 255, 255};
  cmyk[channel] = (BYTE)(255 - amount);
  ColorCmykRowToRgb(cmyk, rgb, 1);
}

} // namespace

// The edges come in the order bottom, right, left, top, which is easy to mix up in a call. Returns
// -67 when right lies before left, 1 when there is nothing to draw, -1 without memory, and
// otherwise the result of RenderBands.
short ColorDrawRamp(HDC dc, short bottom, short right, short left, short top, DWORD from, DWORD to, BOOL hue) {
  const short n = (short)(right - left);
  if (n < 0)
    return -67;
  if (n == 0 || bottom <= top)
    return 1;
  // One row of three bytes per pixel is enough, since the ramp varies only from left to right.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n * 3);
  LPBYTE row = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!row) {
    if (block)
      GlobalFree(block);
    return -1;
  }
  BYTE a[3], b[3];
  Unpack(from, a);
  Unpack(to, b);
  for (long i = 0; i < n; i++) {
    LPBYTE px = row + i * 3;
    if (hue) {
      HSBPIXEL hsb = {(short)(i * 359 / n), 255, 255};
      ColorHsbToRgb(&hsb, px);
    } else {
      // Dividing by n puts the start colour exactly on the first pixel and stops one step short of
      // the end colour: 0 to 255 over 4 pixels gives 0, 63, 127, 191. The hue ramp stops short of
      // 359 in the same way.
      for (short k = 0; k < 3; k++)
        px[k] = (BYTE)((a[k] * (n - i) + b[k] * i) / n);
    }
  }
  short r = RenderBands(dc, left, top, n, (short)(bottom - top), row, 0, n, (short)(bottom - top), 0, 0, TRUE, DOC_RGB);
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

// Dividing by w - 1 makes the last pixel a full 255, unlike ColorDrawRamp: a width of 5 gives 0,
// 63, 127, 191, 255. The width test avoids a division by zero.
short PalGrayStripValue(short i, short w) { return w <= 1 ? (short)0 : (short)((long)i * 255 / (w - 1)); }

void PalSetupSliders(void) {
  if (!HasSliders())
    return;
  HWND window = PalState.window;
  const Rows rows = RowsFor(DisplayClass(), ColorSettings.paletteModel);
  PalState.sliderRows = rows.count;
  // Setting up the controls can raise EN_CHANGE in the edits; the flag makes PalSliderEdited
  // ignore those, so they are not taken for typing.
  PalState.writingEdits = TRUE;
  for (short i = 0; i < PAL_SLIDERS; i++) {
    const BOOL shown = i < rows.count;
    const WORD ids[5] = {(WORD)(kLabel + i), (WORD)(PAL_ID_SLIDER + i), (WORD)(PAL_ID_EDITS + i), (WORD)(PAL_ID_SPIN + i),
                         (WORD)(kUnit + i)};
    for (WORD id : ids)
      if (HWND h = GetDlgItem(window, id))
        ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
    PalState.sliderMax[i] = shown ? rows.max[i] : 0;
    if (!shown)
      continue;
    const short display = DisplayClass();
    SetText(window, (WORD)(kLabel + i),
            rows.names ? rows.names + i : display == DOC_INDEXED || display == DOC_INDEXED16 ? kIdsIndex : kIdsGray);
    // With four rows each one uses the same unit string, while three rows use consecutive strings.
    SetText(window, (WORD)(kUnit + i), rows.units ? rows.units + (rows.count == 4 ? 0 : i) : 0);
    SETSLIDERRANGE(GetDlgItem(window, (WORD)(PAL_ID_SLIDER + i)), 0, (short)rows.max[i]);
    // The value travels in the low word and the id of the row's edit in the high word.
    SETSPINBUTTONATTR(GetDlgItem(window, (WORD)(PAL_ID_SPIN + i)), 0, (short)rows.max[i],
                      MAKELONG(PalState.sliderValues[i], PAL_ID_EDITS + i));
  }
  PalState.writingEdits = FALSE;
}

void PalShowSliders(DWORD color) {
  // While an edit is being applied the rows are left alone. Converting the colour back can round
  // to a different percentage or hue, which would overwrite what the user is typing.
  if (!HasSliders() || PalState.applyingSlider)
    return;
  // Single-row displays fill just the first value, so the array starts as zeros.
  WORD values[PAL_SLIDERS] = {0, 0, 0, 0};
  ValuesOf(color, DisplayClass(), ColorSettings.paletteModel, values);
  PalState.writingEdits = TRUE;
  for (short i = 0; i < PalState.sliderRows; i++) {
    PalState.sliderValues[i] = values[i];
    SETSLIDERPOS(GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + i)), 0, (short)values[i], (WORD)(PAL_ID_EDITS + i));
    SETSPINBUTTONATTR(GetDlgItem(PalState.window, (WORD)(PAL_ID_SPIN + i)), 0, (short)PalState.sliderMax[i],
                      MAKELONG(values[i], PAL_ID_EDITS + i));
    InvalidateRect(GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + i)), nullptr, FALSE);
    InvalidateRect(GetDlgItem(PalState.window, (WORD)(PAL_ID_EDITS + i)), nullptr, TRUE);
  }
  PalState.writingEdits = FALSE;
}

short PalSliderEdited(WORD edit) {
  const short i = (short)(edit - PAL_ID_EDITS);
  if (!HasSliders() || PalState.writingEdits || i < 0 || i >= PalState.sliderRows)
    return 0;
  char text[16] = "";
  GetDlgItemText(PalState.window, edit, text, sizeof text);
  const long v = Parse(text, PalState.sliderMax[i]);
  // Bad or out-of-range text beeps and leaves the stored value and the colour as they were.
  if (v < 0) {
    MessageBeep(0);
    return 0;
  }
  PalState.sliderValues[i] = (WORD)v;
  HWND slider = GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + i));
  // A slider that holds the mouse capture is being dragged and sets its own position, so it is not
  // moved from here.
  if (GetCapture() != slider)
    SETSLIDERPOS(slider, 0, (short)v, 0);
  const DWORD color = ColorOf(PalState.sliderValues, DisplayClass(), ColorSettings.paletteModel);
  const short model = ColorSettings.paletteModel;
  // In HSB and HLS the other strips are drawn from this row's value and must be repainted. The RGB
  // and CMYK strips show one channel alone and stay valid.
  if (DisplayClass() != DOC_GRAY && (model == PAL_MODEL_HSB || model == PAL_MODEL_HLS))
    for (short k = 0; k < PalState.sliderRows; k++)
      if (k != i)
        InvalidateRect(GetDlgItem(PalState.window, (WORD)(PAL_ID_SLIDER + k)), nullptr, FALSE);
  // With the left button held, as during a drag, pushSuppressed is set for this one call; the
  // earlier value is put back so that a suppression set elsewhere survives.
  const short saved = ColorState.pushSuppressed;
  if (GetKeyState(VK_LBUTTON) < 0)
    ColorState.pushSuppressed = 1;
  // The flag must surround the call, because a colour change that leads back to PalShowSliders
  // would otherwise rewrite the edit in use.
  PalState.applyingSlider = TRUE;
  EyedropSetColor(RibbonEyedropOptions.target, color);
  PalState.applyingSlider = FALSE;
  ColorState.pushSuppressed = saved;
  return 1;
}

void PalPaintSliderStrip(WORD id, const PAINTSTRUCT FAR *paint) {
  const short i = (short)(id - PAL_ID_SLIDER);
  HWND slider = GetDlgItem(PalState.window, id);
  if (i < 0 || i >= PalState.sliderRows || !slider)
    return;
  RECT r;
  GetClientRect(slider, &r);
  InflateRect(&r, -2, -2);
  if (r.right <= r.left || r.bottom <= r.top)
    return;
  HDC dc = paint->hdc;
  const short L = (short)r.left, T = (short)r.top, R = (short)r.right, B = (short)r.bottom;
  const short display = DisplayClass();
  const WORD *v = PalState.sliderValues;
  if (display == DOC_GRAY || display == DOC_BW) {
    const short w = (short)(R - L);
    BYTE row[512];
    for (short x = 0; x < w && x < (short)sizeof row; x++)
      row[x] = (BYTE)PalGrayStripValue(x, w);
    RenderBands(dc, L, T, w, (short)(B - T), row, 0, w, (short)(B - T), 0, 0, TRUE, DOC_GRAY);
  } else if (display == DOC_INDEXED || display == DOC_INDEXED16) {
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  } else {
    DWORD from = 0, to = 0;
    BOOL hue = FALSE;
    BYTE rgb[3];
    switch (ColorSettings.paletteModel) {
    case PAL_MODEL_HSB: {
      // The ends of the saturation strip keep the current hue and brightness; row 2 replaces both
      // ends with brightness 0 and 255. Row 0 needs neither end, since the hue flag makes
      // ColorDrawRamp show the hues at full saturation and brightness.
      HSBPIXEL a = {(short)v[0], 0, PercentByte(v[2])}, b = a;
      if (i == 0)
        hue = TRUE;
      if (i == 1)
        b.sat = 255;
      if (i == 2) {
        a = HSBPIXEL{(short)v[0], PercentByte(v[1]), 0};
        b = HSBPIXEL{(short)v[0], PercentByte(v[1]), 255};
      }
      ColorHsbToRgb(&a, rgb);
      from = Pack(rgb);
      ColorHsbToRgb(&b, rgb);
      to = Pack(rgb);
      break;
    }
    case PAL_MODEL_HLS: {
      // Lightness runs from black through the pure colour to white, which a single straight ramp
      // cannot show, so row 1 is drawn as two halves that meet at the middle colour m.
      HLSPIXEL a = {(short)v[0], 0, PercentByte(v[2])}, m = {(short)v[0], 128, PercentByte(v[2])}, b = a;
      if (i == 0)
        hue = TRUE;
      if (i == 1) {
        b.light = 255;
        const short mid = (short)((L + R) / 2);
        ColorHlsToRgb(&a, rgb);
        const DWORD c0 = Pack(rgb);
        ColorHlsToRgb(&m, rgb);
        const DWORD c1 = Pack(rgb);
        ColorHlsToRgb(&b, rgb);
        ColorDrawRamp(dc, B, mid, L, T, c0, c1, FALSE);
        // Here rgb still holds the end colour b from the last conversion, and the second half
        // starts exactly on c1, so the halves join without a step.
        ColorDrawRamp(dc, B, R, mid, T, c1, Pack(rgb), FALSE);
        break;
      }
      if (i == 2) {
        a = HLSPIXEL{(short)v[0], PercentByte(v[1]), 0};
        b = HLSPIXEL{(short)v[0], PercentByte(v[1]), 255};
      }
      ColorHlsToRgb(&a, rgb);
      from = Pack(rgb);
      ColorHlsToRgb(&b, rgb);
      to = Pack(rgb);
      break;
    }
    case PAL_MODEL_CMYK:
      CmykEnd(i, 0, rgb);
      from = Pack(rgb);
      CmykEnd(i, 255, rgb);
      to = Pack(rgb);
      break;
    // Shifts a full byte to the row's channel: row 1 gives 0x00FF00, a ramp from black to green.
    default: to = 0xFFul << (8 * i); break;
    }
    // The HLS lightness strip is already drawn and left from and to at 0; another ramp here would
    // paint it black.
    if (!(ColorSettings.paletteModel == PAL_MODEL_HLS && i == 1))
      ColorDrawRamp(dc, B, R, L, T, from, to, hue);
  }
  RECT handle;
  GETSLIDERHANDLERECT(slider, 0, &handle, (short)HIWORD(GETSLIDERHANDLESIZE(0)));
  // The handle goes on last, over the strip, taking its sides from the control and its height from
  // the strip: black above the middle, light gray below.
  const int mid = (r.top + r.bottom) / 2;
  RECT upper{handle.left, r.top, handle.right, mid}, lower{handle.left, mid, handle.right, r.bottom};
  FillRect(dc, &upper, (HBRUSH)GetStockObject(BLACK_BRUSH));
  FillRect(dc, &lower, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
}
