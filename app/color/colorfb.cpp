/* The foreground and background window of the tool palette (class
 * "ZW_FBColor"): the two overlapping swatches, the swap, black, white and
 * restore icons, their status-bar hints and what a click on each does. */
#include "color.h"
#include "palwin.h"

#include "colorsettings.h"
#include "doc.h"
#include "eyedrop.h"
#include "pick.h"
#include "prefsettings.h"
#include "ribbon.h"
#include "standins.h"
#include "progstandins.h"
#include "status.h"
#include "toolopts.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// These values index both rectangle tables and kIdsHint, and their order is also the order of the
// hit test. kBlack, kWhite and kRestore must stay consecutive, since DrawIcons reaches them as
// kBlack + i.
enum { kFgSwatch, kBgSwatch, kSwap, kSwapIcon, kBlack, kWhite, kRestore };

const RECT kLarge[COLOR_FB_RECTS] = {{24, 14, 56, 34}, {8, 4, 40, 24}, {8, 24, 24, 34}, {40, 4, 56, 14},
                                     {5, 40, 21, 53},  {22, 40, 38, 53}, {44, 40, 60, 53}};
const RECT kSmall[COLOR_FB_RECTS] = {{19, 12, 43, 27}, {6, 4, 30, 19}, {6, 19, 18, 27}, {31, 4, 43, 12},
                                     {4, 31, 16, 41},  {17, 31, 29, 41}, {33, 31, 45, 41}};

const WORD kIdsTools = 1180;
// Indexed by the hit rectangle; the two swap rectangles share one text.
const WORD kIdsHint[COLOR_FB_RECTS] = {5949, 5950, 5945, 5945, 5946, 5947, 5948};

const DWORD kBlackColor = 0x000000, kWhiteColor = 0xFFFFFF;

// Set by WM_CREATE and cleared by WM_DESTROY, so that ColorInvalidateFbWindow can be called at
// times when no window exists.
HWND FbWindow;

// The size is looked up anew on each call, which keeps painting, hit testing and invalidating on
// the same table after the preference changes.
const RECT *Rects(void) { return ColorFbRects(PrefsBlock.icon != 0); }

// The first match wins. In the large layout the swatches overlap from (24,14) to (40,24), and a
// point there counts as foreground, which is also the swatch painted on top.
short HitTest(POINT at) {
  const RECT *r = Rects();
  for (short i = 0; i < COLOR_FB_RECTS; i++)
    if (PtInRect(&r[i], at))
      return i;
  return -1;
}

short ActiveDisplay(HPALETTE *palette) {
  HWND view = ViewActiveWindow();
  *palette = view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
  return view ? ViewGetDisplayType(view) : DOC_RGB;
}

/* The swatch fills its rectangle inside the frame's outer ring. */
void DrawSwatch(HDC dc, const RECT *r, DWORD color, short display, HPALETTE palette) {
  BYTE form[4];
  short type = ColorFormForDisplay(color, display, palette, form);
  // The fill is one pixel short each way because the frame leaves the last column and row alone: a
  // 32 by 20 rectangle gets a 31 by 19 swatch.
  ColorDrawSwatch(dc, (short)r->left, (short)r->top, (short)(r->right - r->left - 1),
                  (short)(r->bottom - r->top - 1), form, type, palette);
  ColorDrawSunkenFrame(r, dc);
}

void DrawIcons(HDC dc, const RECT *r) {
  short row;
  HBITMAP icons = ToolPaletteIconBitmap(&row);
  if (!icons)
    return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, icons);
  // The black rectangle's size serves as the cell size of the icon strip. With the large layout's
  // 16 pixel cells, black, white and restore are read at 0, 16 and 32, and the swap icon at 48.
  int w = r[kBlack].right - r[kBlack].left, h = r[kBlack].bottom - r[kBlack].top;
  for (int i = 0; i < 3; i++)
    BitBlt(dc, r[kBlack + i].left, r[kBlack + i].top, w, h, mem, i * w, row, SRCCOPY);
  BitBlt(dc, r[kSwapIcon].left, r[kSwapIcon].top, r[kSwapIcon].right - r[kSwapIcon].left,
         r[kSwapIcon].bottom - r[kSwapIcon].top, mem, 3 * w, row, SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted; the bitmap itself is not deleted
  // here.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Paint(HWND window) {
  // Lets the active view finish its pending painting before this window paints.
  UpdateWindow(ViewActivePaintWindow());
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  RibbonDraw3DFrame(dc, &client, 1);
  const RECT *r = Rects();
  RECT both, meet;
  UnionRect(&both, &r[kFgSwatch], &r[kBgSwatch]);
  // The swatches are redrawn together or not at all, as they overlap. The background goes first so
  // that the foreground lies over it.
  if (IntersectRect(&meet, &both, &ps.rcPaint)) {
    HPALETTE palette;
    short display = ActiveDisplay(&palette);
    DrawSwatch(dc, &r[kBgSwatch], ColorState.bg, display, palette);
    DrawSwatch(dc, &r[kFgSwatch], ColorState.fg, display, palette);
  }
  DrawIcons(dc, r);
  EndPaint(window, &ps);
}

void MouseMove(HWND window, POINT at) {
  if (!UiSettings.showStatus)
    return;
  short hit = HitTest(at);
  // A point outside all rectangles shows the general text of the tools.
  StatusShowText(MAKEINTRESOURCE(hit < 0 ? kIdsTools : kIdsHint[hit]));
  if (hit == kFgSwatch || hit == kBgSwatch)
    ColorShowHover(window, hit == kFgSwatch ? ColorState.fg : ColorState.bg);
}

/* Black and white replace a colour only after it was saved, unless it is
 * black or white itself. */
void SaveBeforeReplace(BOOL fg) {
  DWORD c = fg ? ColorState.fg : ColorState.bg;
  // Keeps the last real colour through repeated clicks. With a red foreground, black saves red; a
  // following white finds black and saves nothing, so Restore still brings red back.
  if (c == kBlackColor || c == kWhiteColor)
    return;
  (fg ? ColorState.savedFg : ColorState.savedBg) = c;
  ColorState.savedFlags |= fg ? COLOR_SAVED_FG : COLOR_SAVED_BG;
}

// Changes the colour alone; AfterIcon has to follow to renew the gray, index and CMYK forms.
void Set(BOOL fg, DWORD color) { (fg ? ColorState.fg : ColorState.bg) = color; }

/* After an icon: the derived forms for the active view, both notices and
 * the swatches repainted. */
void AfterIcon(void) {
  HPALETTE palette;
  short display = ActiveDisplay(&palette);
  // The forms are renewed before the notices go out, because the notices are sent synchronously
  // and a receiver may read them at once. There are two notices since one carries a single change
  // kind.
  ColorRecomputeForms(display, palette);
  ColorNotifyControls(COLOR_CHANGE_FG);
  ColorNotifyControls(COLOR_CHANGE_BG);
  ColorInvalidateFbWindow();
}

void RunChooser(HWND, short which) {
  HPALETTE palette;
  short display = ActiveDisplay(&palette);
  PickRunChooser(GetActiveWindow(), display, palette, ColorState.fg, ColorState.bg, which, 0);
  // A zero result leaves both colours as they were.
  if (!PickState.result)
    return;
  // EyedropSetColor takes 1 for the background and 0 for the foreground, unlike which, where 1 is
  // the foreground and 2 the background.
  EyedropSetColor(1, PickState.chosenBg);
  EyedropSetColor(0, PickState.chosenFg);
}

void ClickSwatch(HWND window, short which, BOOL shift) {
  if (shift) {
    // The target is set only when the toggle is about to open the window: 0 for the foreground
    // swatch, 1 for the background. If the window is already there, its target stays.
    if (!PalWindowExists())
      RibbonEyedropOptions.target = (short)(which - 1);
    PalToggleWindow();
    return;
  }
  RunChooser(window, which);
}

void BlackOrWhite(short hit, BOOL shift) {
  // A plain click changes the foreground, a click with Shift the background.
  BOOL fg = !shift;
  SaveBeforeReplace(fg);
  Set(fg, hit == kBlack ? kBlackColor : kWhiteColor);
  AfterIcon();
}

void Restore(void) {
  // With nothing saved there is no repaint and no notice. The flags stay set afterwards, so the
  // same colours can be restored again.
  if (!(ColorState.savedFlags & (COLOR_SAVED_FG | COLOR_SAVED_BG)))
    return;
  if (ColorState.savedFlags & COLOR_SAVED_FG)
    ColorState.fg = ColorState.savedFg;
  if (ColorState.savedFlags & COLOR_SAVED_BG)
    ColorState.bg = ColorState.savedBg;
  AfterIcon();
}

void Swap(void) {
  DWORD fg = ColorState.fg;
  ColorState.fg = ColorState.bg;
  ColorState.bg = fg;
  AfterIcon();
}

void ButtonDown(HWND window, POINT at, WPARAM keys) {
  BOOL shift = (keys & MK_SHIFT) != 0;
  switch (short hit = HitTest(at)) {
  case kFgSwatch: ClickSwatch(window, 1, shift); break;
  case kBgSwatch: ClickSwatch(window, 2, shift); break;
  case kBlack:
  case kWhite: BlackOrWhite(hit, shift); break;
  case kRestore: Restore(); break;
  case kSwap:
  case kSwapIcon: Swap(); break;
  default: break;
  }
}

/* Black over white (rectangle 4) or white over black (5), both colours
 * pushed and saved first. */
void DoubleClick(HWND window, POINT at, WPARAM keys) {
  short hit = HitTest(at);
  // Elsewhere the second press counts as another click, so two quick clicks on the swap icon swap
  // twice.
  if (hit != kBlack && hit != kWhite) {
    ButtonDown(window, at, keys);
    return;
  }
  ColorPushRecent(ColorState.fg);
  ColorPushRecent(ColorState.bg);
  // Windows sends the first press as WM_LBUTTONDOWN, so one side may already be replaced. With red
  // over blue and a double click on black, the first press saved red and set black; here the black
  // foreground is skipped and blue is saved. Restore then returns red and blue.
  SaveBeforeReplace(TRUE);
  SaveBeforeReplace(FALSE);
  ColorState.fg = hit == kBlack ? kBlackColor : kWhiteColor;
  ColorState.bg = hit == kBlack ? kWhiteColor : kBlackColor;
  AfterIcon();
}

// The casts to short keep the sign of coordinates left of or above the client area.
POINT At(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

}  // namespace

const RECT *ColorFbRects(BOOL small) { return small ? kSmall : kLarge; }

void ColorInvalidateFbWindow(void) {
  if (!FbWindow || !IsWindow(FbWindow))
    return;
  const RECT *r = Rects();
  // Only the swatches depend on the colours, so the icons are left out of the update area. No
  // erase is asked for, as Paint covers the swatches itself.
  InvalidateRect(FbWindow, &r[kFgSwatch], FALSE);
  InvalidateRect(FbWindow, &r[kBgSwatch], FALSE);
}

LRESULT CALLBACK WNDPROCFBCOLOR(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: FbWindow = window; return 0;
  // The test keeps the handle of another window that was created in the meantime.
  case WM_DESTROY: if (FbWindow == window) FbWindow = 0; return 0;
  case WM_PAINT: Paint(window); return 0;
  case WM_MOUSEMOVE: MouseMove(window, At(lParam)); return 0;
  case WM_LBUTTONDOWN: ButtonDown(window, At(lParam), wParam); return 0;
  case WM_LBUTTONDBLCLK: DoubleClick(window, At(lParam), wParam); return 0;
  // wParam names the window that changed the palette; leaving out this window's own change avoids
  // a needless repaint.
  case WM_PALETTECHANGED: if ((HWND)wParam != window) InvalidateRect(window, nullptr, FALSE); return 0;
  default: return DefWindowProc(window, message, wParam, lParam);
  }
}
