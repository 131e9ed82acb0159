/* The read-out line of the Sample area (item 173): the pixel under the
 * crosshair in the Source and each computed Test view, as one value a
 * view (one channel, gray and black and white) or in the chosen colour
 * model, in the native layout (a group of values a view) or a layout per
 * component; and the colour-model button (item 172) whose popup chooses
 * model and layout. A view that gives no value prints "*". */
#include "tune.h"
#include "tuneint.h"

#include "appinstance.h"
#include "color.h"
#include "colorcache.h"
#include "doc.h"
#include "eyedrop.h"
#include "inihelpers.h"
#include "rowhsb.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum : UINT { IDS_SINGLE = 379, IDS_BEFORE_TEST1 = 5834, IDS_BEFORE_TEST2 = 5835, IDS_NAME_R = 350 };
enum : WORD { BITMAP_MODEL = 239, MENU_POPUPS = 11, POPUP_MODEL = 14 };

std::string Text(UINT id) {
  char buffer[64] = "";
  LoadString(AppInstance, id, buffer, sizeof buffer);
  return buffer;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// characters above 127 would be where char is signed.
std::string Lowered(std::string s) {
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

short ComponentCount(short model) { return model == TUNE_MODEL_CMYK ? 4 : 3; }

// The component names lie in consecutive strings, three to a model, so the model after
// TUNE_MODEL_RGB starts at 353. CMYK needs four, which works only while it is the last model.
UINT FirstName(short model) { return IDS_NAME_R + 3 * (UINT)(model - TUNE_MODEL_RGB); }

// A group that is not known is one "*" for all its components. Otherwise each number is written
// with a comma after it and the last comma is dropped.
std::string Values(const short *v, short count, BOOL known) {
  if (!known)
    return "*";
  std::string s;
  char n[16];
  for (short k = 0; k < count; k++) {
    snprintf(n, sizeof n, "%d,", v[k]);
    s += n;
  }
  if (!s.empty())
    s.pop_back();
  return s;
}

// Scales 0..255 to 0..100, rounding to the nearest: 2 gives 327 / 255 = 1, 128 gives 12927 / 255 =
// 50, and 255 gives 100.
short Percent(int v) { return (short)((v * 100 + 127) / 255); }

/* The components of a pixel in the model; single: the one value. */
void Components(const BYTE *pixel, short type, BOOL single, short model, short out[4]) {
  // Only out[0] is written in the single form; the other three keep what the caller put there.
  if (single) {
    out[0] = pixel[0];
    return;
  }
  BYTE rgb[3], cmyk[4];
  if (type == DOC_CMYK) {
    memcpy(cmyk, pixel, 4);
    /* the cache keys by ink, the stored bytes complemented */
    DWORD c = EyedropCmykToRgbCached(TRUE, pixel);
    // The colour is packed with red in the lowest byte, as in a COLORREF.
    rgb[0] = (BYTE)c, rgb[1] = (BYTE)(c >> 8), rgb[2] = (BYTE)(c >> 16);
  } else {
    memcpy(rgb, pixel, 3);
    // For an RGB pixel the inks are looked up only when the CMYK model will show them; in the
    // other models cmyk stays unset and is not read.
    if (model == TUNE_MODEL_CMYK)
      EyedropRgbToCmykCached(TRUE, (DWORD)rgb[0] | (DWORD)rgb[1] << 8 | (DWORD)rgb[2] << 16, cmyk);
  }
  switch (model) {
  case TUNE_MODEL_HSB: {
    HSBPIXEL hsb;
    ColorRgbToHsbScaled(rgb, &hsb, 100);
    // A hue of 360 or more is shown as 0, so the printed angle stays within 0..359. Saturation and
    // brightness are already scaled to 100 by the call.
    out[0] = hsb.hue >= 360 ? 0 : hsb.hue, out[1] = hsb.sat, out[2] = hsb.bri;
    break;
  }
  case TUNE_MODEL_HLS: {
    HLSPIXEL hls;
    ColorRgbToHls(rgb, &hls);
    // Lightness comes before saturation, in the order of the model's name, and both are turned
    // from bytes into percent here.
    out[0] = hls.hue >= 360 ? 0 : hls.hue, out[1] = Percent(hls.light), out[2] = Percent(hls.sat);
    break;
  }
  case TUNE_MODEL_CMYK:
    for (int k = 0; k < 4; k++)
      out[k] = Percent(cmyk[k]);
    break;
  default:
    out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
    break;
  }
}

BOOL SingleForm(void) {
  HWND active = ViewActiveWindow();
  short type = ViewGetDocType(active);
  return TuneSample.channelView || type == DOC_GRAY || type == DOC_BW;
}

} // namespace

// In the single form, values of 12, unknown and 40 print as "12,*,40" after the leading text. The
// native layout prints one bracketed group for each view; the other prints each component's name
// followed by its value in the three views.
void TuneReadoutText(LPSTR out, short size, short model, WORD layout, BOOL single, const short FAR values[3][4],
                     const BOOL FAR known[3]) {
  std::string s;
  if (single) {
    s = Text(IDS_SINGLE);
    for (int i = 0; i < 3; i++)
      s += (known[i] ? std::to_string(values[i][0]) : std::string("*")) + ",";
    s.pop_back();
  } else {
    short n = ComponentCount(model);
    if (layout == TUNE_LAYOUT_NATIVE) {
      for (short k = 0; k < n; k++)
        s += Lowered(Text(FirstName(model) + k));
      s += ": ";
      const char *after[3] = {")  ", ")  ", ")"};
      for (int i = 0; i < 3; i++) {
        if (i == 1)
          s += Text(IDS_BEFORE_TEST1);
        if (i == 2)
          s += Text(IDS_BEFORE_TEST2);
        s += "(" + Values(values[i], n, known[i]) + after[i];
      }
    } else {
      for (short k = 0; k < n; k++) {
        if (k)
          s += "   ";
        s += Lowered(Text(FirstName(model) + k)) + ": ";
        for (int i = 0; i < 3; i++)
          s += (known[i] ? std::to_string(values[i][k]) : std::string("*")) + ",";
        s.pop_back();
      }
    }
  }
  if (size > 0) {
    // strncpy leaves no terminator when the text is cut short, so the last byte is set separately.
    // A size of 0 or less writes nothing.
    strncpy(out, s.c_str(), (size_t)size - 1);
    out[size - 1] = 0;
  }
}

void TuneShowReadout(short x, short y) {
  HWND dialog = TuneDlg.dialog;
  if (!BAWindow || !dialog)
    return;
  // The model is read from the INI file once, at the first read-out, and later choices are kept in
  // TuneSample. A stored CMYK is replaced by RGB, though the popup can still choose CMYK.
  if (!TuneSample.modelLoaded) {
    TuneSample.modelLoaded = TRUE;
    WORD model = (WORD)IniReadUiInt("CPCModel", TUNE_MODEL_RGB, TUNE_MODEL_RGB, TUNE_MODEL_CMYK);
    TuneSample.model = model == TUNE_MODEL_CMYK ? TUNE_MODEL_RGB : model;
    TuneSample.layout = TUNE_LAYOUT_NATIVE;
  }
  short values[3][4] = {};
  BOOL known[3] = {};
  BOOL single = SingleForm();
  short type = ViewGetDocType(ViewActiveWindow());
  const WORD views[3] = {TUNE_ID_SOURCE, TUNE_ID_TEST1, TUNE_ID_TEST2};
  for (int i = 0; i < 3; i++) {
    // A Test view without a record is not read; its known flag stays FALSE and it prints "*".
    if (i > 0 && !TuneDlg.test[i - 1])
      continue;
    BYTE pixel[4] = {};
    short value = 0;
    DWORD color = 0;
    // Between paints the selection content sits in the image place. The swap puts the surroundings
    // back there, as for painting, so that the pixel is read from the same arrangement the view
    // shows. The second swap must follow, or later effects would work on the wrong buffer.
    TuneSwapFloating(TuneSample.docs[i]);
    known[i] = EyedropReadViewPixel(GetDlgItem(dialog, views[i]), x, y, &value, &color) > 0;
    TuneSwapFloating(TuneSample.docs[i]);
    /* The pixel in the image's own form: the shown byte, the stored CMYK
     * bytes (read as their complements, cyan first), or red, green, blue. */
    if (single)
      pixel[0] = (BYTE)value;
    else if (type == DOC_CMYK)
      for (int k = 0; k < 4; k++)
        pixel[k] = (BYTE)(255 - (BYTE)(color >> (8 * k)));
    else
      pixel[0] = GetRValue(color), pixel[1] = GetGValue(color), pixel[2] = GetBValue(color);
    if (known[i])
      Components(pixel, type, single, (short)TuneSample.model, values[i]);
  }
  char text[160];
  TuneReadoutText(text, sizeof text, (short)TuneSample.model, TuneSample.layout, single, values, known);
  SetDlgItemText(dialog, TUNE_ID_READOUT, text);
}

// The layout id switches between the native layout and 0; any other id is taken as the new model.
// The line is then printed again for the crosshair's present place.
void TuneReadoutCommand(WORD id) {
  if (id == TUNE_LAYOUT_NATIVE)
    TuneSample.layout = TuneSample.layout == TUNE_LAYOUT_NATIVE ? 0 : TUNE_LAYOUT_NATIVE;
  else
    TuneSample.model = id;
  TuneShowReadout((short)TuneSample.cross.x, (short)TuneSample.cross.y);
}

void TuneModelButtonInit(HWND) {
  // Frees what an earlier call loaded, so initialising again does not leak the bitmap or the menu.
  TuneModelButtonFree();
  HWND active = ViewActiveWindow();
  short type = ViewGetDocType(active);
  TuneSample.showModelButton = !TuneSample.channelView && type != DOC_GRAY && type != DOC_BW;
  if (!TuneSample.showModelButton)
    return;
  TuneSample.modelBitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(BITMAP_MODEL));
  HMENU popups = LoadMenu(AppInstance, MAKEINTRESOURCE(MENU_POPUPS));
  TuneSample.modelMenu = popups;
}

void TuneModelButtonFree(void) {
  if (TuneSample.modelBitmap)
    DeleteObject(TuneSample.modelBitmap);
  if (TuneSample.modelMenu)
    DestroyMenu(TuneSample.modelMenu);
  // Clearing the handles lets this be called repeatedly, as TuneModelButtonInit does before each
  // load.
  TuneSample.modelBitmap = 0;
  TuneSample.modelMenu = 0;
  TuneSample.modelPressed = FALSE;
}

/* The bitmap's place: item 172's top-left, the bitmap's size. */
namespace {

// Gives an empty rectangle when the item or the bitmap is missing, so no click can hit it and
// nothing is drawn.
RECT ModelRect(HWND dialog) {
  RECT r{0, 0, 0, 0};
  HWND item = GetDlgItem(dialog, TUNE_ID_MODELBTN);
  BITMAP bm{};
  if (!item || !TuneSample.modelBitmap || !GetObject(TuneSample.modelBitmap, sizeof bm, &bm))
    return r;
  GetWindowRect(item, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  r.right = r.left + bm.bmWidth;
  r.bottom = r.top + bm.bmHeight;
  return r;
}

} // namespace

void TuneModelButtonPaint(HWND dialog, HDC dc) {
  if (!TuneSample.showModelButton || !TuneSample.modelBitmap || !BAWindow)
    return;
  RECT r = ModelRect(dialog);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP old = (HBITMAP)SelectObject(memory, TuneSample.modelBitmap);
  // The pressed state is shown by drawing the same bitmap inverted.
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
         TuneSample.modelPressed ? NOTSRCCOPY : SRCCOPY);
  // The old bitmap goes back before the DC is deleted, so that the model bitmap is no longer
  // selected anywhere and can be deleted later.
  SelectObject(memory, old);
  DeleteDC(memory);
}

namespace {

void OpenModelPopup(HWND dialog) {
  // The pressed state and the capture end before the menu opens, because TrackPopupMenu runs its
  // own mouse loop. With the flag cleared, later moves and releases are no longer taken as part of
  // this press.
  TuneSample.modelPressed = FALSE;
  ReleaseCapture();
  InvalidateRect(dialog, nullptr, FALSE);
  HMENU popup = TuneSample.modelMenu ? GetSubMenu(TuneSample.modelMenu, POPUP_MODEL) : 0;
  if (!popup)
    return;
  for (WORD id = TUNE_MODEL_RGB; id <= TUNE_MODEL_CMYK; id++)
    CheckMenuItem(popup, id, MF_BYCOMMAND | (id == TuneSample.model ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(popup, TUNE_LAYOUT_NATIVE,
                MF_BYCOMMAND | (TuneSample.layout == TUNE_LAYOUT_NATIVE ? MF_CHECKED : MF_UNCHECKED));
  RECT r = ModelRect(dialog);
  POINT at{r.left - 1, r.bottom};
  ClientToScreen(dialog, &at);
  // The choice comes back to the dialog as a WM_COMMAND carrying the item's id.
  TrackPopupMenu(popup, 0, at.x, at.y, 0, dialog, nullptr);
}

} // namespace

BOOL TuneModelButtonMouse(HWND dialog, UINT message, LPARAM lParam) {
  if (!TuneSample.showModelButton || !BAWindow)
    return FALSE;
  // The casts to short keep the sign: with the mouse captured, positions left of or above the
  // dialog are negative.
  POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  RECT r = ModelRect(dialog);
  switch (message) {
  case WM_LBUTTONDOWN:
    if (!PtInRect(&r, at))
      return FALSE;
    TuneSample.modelPressed = TRUE;
    TuneSample.modelDown = at;
    SetCapture(dialog);
    InvalidateRect(dialog, &r, FALSE);
    return TRUE;
  case WM_MOUSEMOVE:
    if (!TuneSample.modelPressed)
      return FALSE;
    // The popup opens on release, or earlier once the mouse has moved more than 8 pixels either
    // way from the press; a move of exactly 8 still waits.
    if (abs(at.x - TuneSample.modelDown.x) > 8 || abs(at.y - TuneSample.modelDown.y) > 8)
      OpenModelPopup(dialog);
    return TRUE;
  case WM_LBUTTONUP:
    if (!TuneSample.modelPressed)
      return FALSE;
    OpenModelPopup(dialog);
    return TRUE;
  default:
    return FALSE;
  }
}
