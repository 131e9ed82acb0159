/* The eyedropper's ribbon page (dialog 486): the five sample kinds as one
 * row of icon buttons, the foreground and background swatches with the
 * triangle under the pick target, and the colour picker list. Area samples
 * are offered on RGB, CMYK and gray images only. */
#include "brushpage.h"

#include "appinstance.h"
#include "color.h"
#include "kvui.h"
#include "paint.h"
#include "prefsettings.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

constexpr WORD kFirstKind = 35, kLastKind = 39, kForeground = 112, kBackground = 111, kPickers = 81;
constexpr WORD kIdsOwnPicker = 656, kIdsWindowsPicker = 657;
constexpr int kMarkerGap = 3;

RECT RectOf(HWND dialog, WORD id) {
  RECT r = {0, 0, 0, 0};
  if (HWND item = GetDlgItem(dialog, id)) {
    GetWindowRect(item, &r);
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    r = RECT{a.x, a.y, b.x, b.y};
  }
  return r;
}

BOOL AreasAllowed(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return TRUE;
  const short type = ViewGetInfo(view, 5);
  return type == DOC_RGB || type == DOC_CMYK || type == DOC_GRAY;
}

void PressKind(HWND dialog) {
  for (WORD id = kFirstKind; id <= kLastKind; id++)
    SendDlgItemMessage(dialog, id, KVIBM_SETSTATE2, id - kFirstKind == RibbonEyedropOptions.sampleSize ? 1 : 0, 0);
}

void Refresh(HWND dialog) {
  HWND view = ViewActiveWindow();
  const short type = view ? ViewGetInfo(view, 5) : (short)DOC_RGB;
  EnableWindow(GetDlgItem(dialog, kPickers), type == DOC_RGB || type == DOC_CMYK);
  const BOOL areas = AreasAllowed();
  for (WORD id = kFirstKind + 1; id <= kLastKind; id++)
    EnableWindow(GetDlgItem(dialog, id), areas);
  if (!areas)
    RibbonEyedropOptions.sampleSize = 0;
  PressKind(dialog);
  InvalidateRect(dialog, nullptr, FALSE);
}

BOOL Init(HWND dialog) {
  RibbonLineUpControls(dialog, kFirstKind, kLastKind, 5, 0, FALSE);
  const WORD ids[2] = {kIdsOwnPicker, kIdsWindowsPicker};
  if (PrefsBlock.colorPicker < 0 || PrefsBlock.colorPicker > 1)
    PrefsBlock.colorPicker = 0;
  RibbonFillListFromStrings(dialog, kPickers, ids, 2, PrefsBlock.colorPicker, RIBBON_NO_SKIP);
  Refresh(dialog);
  return TRUE;
}

void Swatch(HDC dc, HWND dialog, WORD id, DWORD color) {
  RECT r = RectOf(dialog, id);
  RibbonDraw3DFrame(dc, &r, 0);
  InflateRect(&r, -2, -2);
  HBRUSH brush = CreateSolidBrush(color & 0x00FFFFFF);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

/* The slider-handle triangle under the pick target's swatch. */
void Marker(HDC dc, HWND dialog) {
  const short target = RibbonEyedropOptions.target;
  if (target != EYEDROP_PAGE_FG && target != EYEDROP_PAGE_BG)
    return;
  const RECT r = RectOf(dialog, target == EYEDROP_PAGE_FG ? kForeground : kBackground);
  const int x = target == EYEDROP_PAGE_FG ? (r.left + r.right) / 2 : r.left + (r.right - r.left) / 4;
  SLIDERDRAWHANDLE(dc, (short)x, (short)(r.bottom + kMarkerGap), MAKELONG(KVSLH_BLACK, KVSLD_UP));
}

void Paint(HDC dc, HWND dialog) {
  Swatch(dc, dialog, kForeground, ColorState.fg);
  Swatch(dc, dialog, kBackground, ColorState.bg);
  Marker(dc, dialog);
}

/* A press in the column of a swatch, down to the page's bottom, chooses
 * that target. */
void Clicked(HWND dialog, POINT at) {
  RECT page;
  GetClientRect(dialog, &page);
  for (WORD id : {kForeground, kBackground}) {
    RECT r = RectOf(dialog, id);
    r.bottom = page.bottom;
    if (PtInRect(&r, at)) {
      RibbonEyedropOptions.target = id == kForeground ? EYEDROP_PAGE_FG : EYEDROP_PAGE_BG;
      InvalidateRect(dialog, nullptr, FALSE);
    }
  }
}

} // namespace

BOOL CALLBACK EyedropRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_MDIACTIVATE: Refresh(dialog); return TRUE;
  case WM_PAINT: Paint((HDC)wParam, dialog); return TRUE;
  case WM_LBUTTONDOWN: Clicked(dialog, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}); return TRUE;
  case WM_COMMAND: {
    const WORD id = (WORD)wParam;
    if (id >= kFirstKind && id <= kLastKind) {
      RibbonEyedropOptions.sampleSize = (short)(id - kFirstKind);
      PressKind(dialog);
      return TRUE;
    }
    if (id == kPickers && HIWORD(lParam) == CBN_SELCHANGE) {
      const short choice = (short)SendDlgItemMessage(dialog, kPickers, CB_GETCURSEL, 0, 0);
      if (choice >= 0)
        PrefsBlock.colorPicker = choice;
      return TRUE;
    }
    if (id == kForeground || id == kBackground) {
      RibbonEyedropOptions.target = id == kForeground ? EYEDROP_PAGE_FG : EYEDROP_PAGE_BG;
      InvalidateRect(dialog, nullptr, FALSE);
      return TRUE;
    }
    return FALSE;
  }
  default: return FALSE;
  }
}
