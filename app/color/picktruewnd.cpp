/* The true-colour picker's image windows: class ZW_CP (an outer frame that
 * holds the view record, an inner window painted through the views), the
 * strip and field documents kept between runs, their pixels, and the
 * field marker. The variation grid of dialog 114 uses the same class. */
#include "picktrueint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "cms.h"
#include "colorsettings.h"
#include "doc.h"
#include "eyedrop.h"
#include "prefsettings.h"
#include "renderband.h"
#include "uihelpers.h"
#include "view.h"
#include "viewwnd.h"

#include <algorithm>
#include <initializer_list>

// Zero or less means there is no document yet. PickMakeRgbDoc fills these in on demand and reuses
// them while the size stays the same; PickFreeFieldImages closes them and sets them back to 0.
short PickStripDoc, PickFieldDoc, PickVariationDoc;

namespace {

// Byte offsets of three 16-bit window words. They fill exactly the 6 extra bytes PickRegisterClass
// asks for, so a fourth word needs a larger cbWndExtra.
const int kWordSlot = 0, kWordFrame = 2, kWordWhat = 4;
/* The colour models of the read-out ([UI] CPCModel). */
const short kModelRgb = 451, kModelHsb = 452;

short Frame(HWND w) { return (short)GetWindowWord(w, kWordFrame); }
short What(HWND w) { return (short)GetWindowWord(w, kWordWhat); }

void StripRow(LPBYTE row, short, const void *) { PickMakeStripRow(row, PickTrue.radio); }

// A cell size of 0 stands for the field without cells; PickPlaceFieldMarker passes the same value,
// so picture and marker agree on the layout.
void FieldRow(LPBYTE row, short y, const void *) {
  PickMakeFieldRow(row, y, PickTrue.radio, &PickTrue.color, PickTrue.cellMode ? PickTrue.n : 0);
}

/* The field marker's rectangle to erase, window coordinates. */
RECT MarkerEraseRect(POINT p) {
  // With n = 16 and p = (32, 48) this gives 31..49 by 48..66, while DrawFieldMarker stays within
  // 32..46 by 49..63, so the whole marker is covered.
  if (PickTrue.cellMode)
    return RECT{p.x - 1, p.y, p.x + PickTrue.n + 1, p.y + PickTrue.n + 2};
  return RECT{p.x - 10, p.y - 10, p.x + 10, p.y + 10};
}

void DrawFieldMarker(HDC dc) {
  POINT p = PickTrue.marker;
  // A negative x means that no marker is set; PickPlaceFieldMarker tests the old position the same
  // way.
  if (p.x < 0)
    return;
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (PickTrue.cellMode) {
    RECT r = {p.x - 1, p.y, p.x + PickTrue.n - 1, p.y + PickTrue.n};
    InflateRect(&r, -1, -1);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  } else {
    // Rectangle leaves out its right and bottom edges, so the three nested frames are 11, 9 and 7
    // pixels wide and centred on p.
    const int pens[3] = {BLACK_PEN, WHITE_PEN, BLACK_PEN};
    for (int i = 0; i < 3; i++) {
      SelectObject(dc, GetStockObject(pens[i]));
      Rectangle(dc, p.x - 5 + i, p.y - 5 + i, p.x + 6 - i, p.y + 6 - i);
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void PaintInner(HWND inner) {
  // Dithering is forced on for this one paint; the saved value goes back below, since PrefsBlock
  // holds the setting for the whole program.
  short saved = PrefsBlock.dither;
  PrefsBlock.dither = 1;
  CmsPaintingCmykForms = PickTrue.cmykImage;
  ViewPaintScrolled(inner, VIEW_PAINT_CANVAS);
  CmsPaintingCmykForms = FALSE;
  PrefsBlock.dither = saved;
  // The marker is not part of the document. It is drawn straight on the window after the image,
  // which would otherwise paint over it.
  HDC dc = GetDC(inner);
  if (What(inner) == PICK_WND_FIELD)
    DrawFieldMarker(dc);
  else if (What(inner) == PICK_WND_VARIATION)
    PickVariationDrawMarker(dc);
  ReleaseDC(inner, dc);
}

/* Whether a field point lies on a white cell line. */
BOOL OnCellLine(POINT at) {
  if (!PickTrue.cellMode)
    return FALSE;
  // A point that comes back moved was on a line, not in a cell; FieldMouse then leaves the
  // read-out as it was.
  POINT moved = PickFieldPickPoint(at, PickTrue.n);
  return moved.x != at.x || moved.y != at.y;
}

void FieldMouse(HWND inner, UINT message, POINT at) {
  if (at.x < 0 || at.y < 0 || at.x >= PICK_SIDE || at.y >= PICK_SIDE)
    return;
  switch (message) {
  case WM_MOUSEMOVE:
    if (!OnCellLine(at) && PickFieldDoc > 0) {
      /* The read-out in HSB for an HSB radio, else in RGB. */
      const short model = ColorSettings.paletteModel;
      ColorSettings.paletteModel = PickTrue.radio >= PICK_RADIO_H ? kModelHsb : kModelRgb;
      EyedropPickerChannel = -1;
      EyedropSampleImagePixel(DocGetAttr(PickFieldDoc, 16), DOC_RGB, 0, (short)at.x, (short)at.y, nullptr);
      ColorSettings.paletteModel = model;
    }
    break;
  case WM_LBUTTONUP: PickTakeFieldPoint(at); break;
  case WM_LBUTTONDBLCLK:
    // The message goes from the inner window past the outer one to the dialog. It is posted, so
    // this handler returns before the command runs. The first click's button-up has already taken
    // the point under the mouse as the colour.
    if (!PickTrue.cellMode)
      PostMessage(GetParent(GetParent(inner)), WM_COMMAND, PICK_ID_VARIATIONS, 0);
    break;
  }
}

void StripMouse(UINT message, POINT at) {
  if (message != WM_LBUTTONUP)
    return;
  // The strip is one pixel per component value, so x is the value itself: 260 becomes 255. The
  // height of the click does not matter.
  short value = (short)std::clamp<LONG>(at.x, 0, 255);
  if (value == PickTrue.stripValue)
    return;
  // The colour has to change first, because the field rows and the field marker are computed from
  // it. The marker comes last: placing it repaints the field at once, and the new picture must be
  // ready by then.
  PickApplyComponent(PickTrue.radio, value);
  PickSetStripMarker();
  PickUpdateEdits(FALSE);
  PickBuildField();
  PickPlaceFieldMarker();
}

LRESULT Mouse(HWND w, UINT message, LPARAM lParam) {
  // The casts keep the sign, so a position left of the window arrives as -1 and not as 65535, and
  // the range checks work.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (Frame(w) != 1)
    return 0;
  switch (What(w)) {
  case PICK_WND_FIELD: FieldMouse(w, message, at); break;
  case PICK_WND_STRIP: StripMouse(message, at); break;
  case PICK_WND_VARIATION:
    if (message == WM_LBUTTONUP)
      PickVariationClick(at);
    break;
  }
  return 0;
}

LRESULT Create(HWND w, LPARAM lParam) {
  const CREATESTRUCT *cs = (const CREATESTRUCT *)lParam;
  // The parameter points to a short whose tens give the frame word and whose units give the kind:
  // 12 would store frame 1, kind 2. It is read only here, during CreateWindow, so the caller may
  // pass a local variable.
  short code = cs->lpCreateParams ? *(const short *)cs->lpCreateParams : 0;
  SetWindowWord(w, kWordSlot, 0);
  SetWindowWord(w, kWordFrame, (WORD)(code / 10));
  SetWindowWord(w, kWordWhat, (WORD)(code % 10));
  return 0;
}

/* The view record of the outer window shows the document. */
void Bind(HWND outer, short doc) {
  if (!outer)
    return;
  if (LPVIEWRECORD v = ViewLock(outer)) {
    v->doc = doc;
    ViewUnlock(outer);
  }
}

} // namespace

LRESULT CALLBACK WNDPROCCOLORPICKER(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: return Create(window, lParam);
  case WM_PAINT:
    if (Frame(window) == 1) {
      PaintInner(window);
      return 0;
    }
    break;
  case WM_ERASEBKGND:
    /* The outer frame is covered by its inner window. */
    if (Frame(window) == 0)
      return 1;
    // Above 5 the message falls through to DefWindowProc, which erases with the black class brush.
    if (PrefsBlock.mdiBackground <= 5) {
      RECT r;
      GetClientRect(window, &r);
      FillRect((HDC)wParam, &r, WndBackgroundBrush ? WndBackgroundBrush : (HBRUSH)GetStockObject(BLACK_BRUSH));
      return 1;
    }
    break;
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK: return Mouse(window, message, lParam);
  case WM_QUERYNEWPALETTE:
  case WM_PALETTECHANGED:
    // Repainting the inner window is enough after a palette change, as it alone shows the image;
    // nothing is erased, to avoid flicker.
    if (Frame(window) == 1)
      InvalidateRect(window, nullptr, FALSE);
    return 0;
  default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL PickRegisterClass(void) {
  WNDCLASS wc{};
  // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and FieldMouse could not open the
  // variations.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROCCOLORPICKER;
  wc.cbWndExtra = 6;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = PICK_CLASS;
  return RegisterClass(&wc) != 0;
}

void PickUnregisterClass(void) { UnregisterClass(PICK_CLASS, AppInstance); }

HWND PickCreateViewWindow(HWND parent, short kind, short x, short y, short w, short h, short doc, DWORD style) {
  short code = kind;
  // The one-pixel border on each side is added here, so the client area stays w by h and the inner
  // window fills it.
  HWND outer = CreateWindow(PICK_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | style, x, y, w + 2,
                            h + 2, parent,
                            (HMENU)(900 + kind), AppInstance, &code);
  if (!outer)
    return 0;
  // The outer window has already read its code in WM_CREATE, so the variable can be used again for
  // the inner one.
  code = (short)(PICK_WND_INNER + kind);
  HWND inner = CreateWindow(PICK_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, outer, (HMENU)1, AppInstance, &code);
  // Destroying the outer window takes the inner one with it, so one call cleans up after either
  // failure.
  if (!inner || ViewAllocRecord(outer) <= 0) {
    DestroyWindow(outer);
    return 0;
  }
  if (LPVIEWRECORD v = ViewLock(outer)) {
    v->doc = doc;
    v->viewKind = VIEW_AUX;
    v->zoomMode = ZOOM_ACTUAL;
    v->zoomFactor = 1;
    v->canvas = inner;
    v->window = outer;
    v->scrollX = v->scrollY = 0;
    v->paintWhole = 1;
    v->displayPalette = DispSelectPalette(DOC_RGB, 0);
    ViewUnlock(outer);
  }
  return outer;
}

void PickDestroyViewWindow(HWND outer) {
  if (!outer || !IsWindow(outer))
    return;
  // The record is found through the window handle, so it has to be released while the window still
  // exists.
  ViewFreeRecord(outer);
  DestroyWindow(outer);
}

short PickMakeRgbDoc(short FAR *doc, short w, short h, void (*make)(LPBYTE row, short y, const void *arg),
                     const void *arg) {
  short width = 0, height = 0, bits = 0;
  // A document of another size is closed and made anew; one of the right size keeps its number and
  // only gets new pixels.
  if (*doc > 0 && (BufGetSize(DocGetAttr(*doc, 16), &width, &height, &bits) != 1 || width != w || height != h)) {
    DocClose(*doc);
    *doc = 0;
  }
  if (*doc <= 0) {
    // Creating a document may change the current one; the picker's private images must not become
    // the document the user works on.
    short current = DocCurrent;
    short made = DocCreateWithBuffer(24, w, h, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
    DocCurrent = current;
    // Callers take only negative results for errors, so a plain 0 is turned into an error code.
    if (made <= 0)
      return made < 0 ? made : DOC_ERR_NOMEM;
    *doc = made;
  }
  ROWCURSOR c;
  short r = BufOpenRows(DocGetAttr(*doc, 16), 0, BUF_WRITEONLY, -1, &c);
  if (r != 1)
    return r;
  for (short y = 0; y < h; y++)
    if (LPBYTE row = BufNextRow(&c))
      make(row, y, arg);
  BufCloseRows(&c);
  return 1;
}

short PickBuildStrip(void) {
  // Height used while there is no strip window; otherwise the window's client height counts, with
  // at least one row.
  RECT client = {0, 0, PICK_SIDE, PICK_STRIP_HIGH - 2};
  if (PickTrue.stripInner)
    GetClientRect(PickTrue.stripInner, &client);
  short r = PickMakeRgbDoc(&PickStripDoc, PICK_SIDE, (short)std::max<LONG>(client.bottom, 1), StripRow, nullptr);
  if (r < 0)
    PickTrue.error = r;
  // Binding is repeated after each build, because a document made anew can have another number.
  Bind(PickTrue.stripOuter, PickStripDoc);
  PickInvalidateStrip();
  return r;
}

short PickBuildField(void) {
  short r = PickMakeRgbDoc(&PickFieldDoc, PICK_SIDE, PICK_SIDE, FieldRow, nullptr);
  if (r < 0)
    PickTrue.error = r;
  Bind(PickTrue.fieldOuter, PickFieldDoc);
  PickInvalidateField();
  return r;
}

void PickInvalidateStrip(void) {
  if (PickTrue.stripInner)
    InvalidateRect(PickTrue.stripInner, nullptr, FALSE);
}

void PickInvalidateField(void) {
  if (PickTrue.fieldInner)
    InvalidateRect(PickTrue.fieldInner, nullptr, FALSE);
}

void PickPlaceFieldMarker(void) {
  HWND inner = PickTrue.fieldInner;
  // Kept before the new position overwrites it, since both places must be repainted.
  const POINT old = PickTrue.marker;
  PickTrue.marker = PickFieldPoint(PickTrue.radio, &PickTrue.color, PickTrue.cellMode ? PickTrue.n : 0);
  if (!inner)
    return;
  if (old.x >= 0) {
    /* The old marker may be of another cell size. */
    RECT gone = MarkerEraseRect(old);
    // A marker's rectangle is n + 2 pixels each way, so 34 covers old cells of up to 32 pixels,
    // whatever n is now.
    if (PickTrue.cellMode)
      gone.right = gone.left + 34, gone.bottom = gone.top + 34;
    InvalidateRect(inner, &gone, FALSE);
  }
  RECT now = MarkerEraseRect(PickTrue.marker);
  InvalidateRect(inner, &now, FALSE);
  UpdateWindow(inner);
}

void PickFreeFieldImages(void) {
  // Setting each number to 0 makes the next PickMakeRgbDoc create a new document instead of using
  // a closed one.
  for (short *doc : {&PickStripDoc, &PickFieldDoc, &PickVariationDoc}) {
    if (*doc > 0)
      DocClose(*doc);
    *doc = 0;
  }
  /* An open picker destroys its own windows when it closes. */
  if (!PickTrue.dialog)
    PickTrue.stripOuter = PickTrue.stripInner = PickTrue.fieldOuter = PickTrue.fieldInner = 0;
}
