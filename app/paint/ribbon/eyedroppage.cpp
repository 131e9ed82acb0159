/* The eyedropper's ribbon page (dialog 486): the five sample kinds as one
 * row of icon buttons, the foreground and background swatches and the
 * Custom Colors strip with the triangle under the pick target, the colour
 * picker list and the "Color Picker..." button that chooses the target's
 * colour. Area samples are offered on RGB, CMYK and gray images only. The
 * strip shows the custom colour set; a click on it makes the custom colour
 * under it the target. The Color Palette tells the page of its own target
 * and custom colour changes through the page's commands. */
#include "brushpage.h"

#include "appinstance.h"
#include "color.h"
#include "colorsettings.h"
#include "eyedrop.h"
#include "kvui.h"
#include "paint.h"
#include "palwin.h"
#include "pick.h"
#include "prefsettings.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

constexpr WORD kFirstKind = 35, kLastKind = 39, kForeground = 112, kBackground = 111, kCustom = 113, kPickers = 81;
constexpr WORD kChooser = 101;
constexpr WORD kIdsOwnPicker = 656, kIdsWindowsPicker = 657;
constexpr int kMarkerGap = 3;
/* The strip: cells with dividers, a double click edits a cell. */
constexpr WORD kStripStyle = 0xFF05;

HWND Page;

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

void FillStrip(HWND dialog) {
  ColorWellSetList(GetDlgItem(dialog, kCustom), CustomColorSet.count, kStripStyle, CustomColorSet.colors);
}

/* The strip's width and the centre of the current custom colour's cell,
 * from its left edge. */
int StripCellCentre(int width) {
  const int count = CustomColorSet.count < 1 ? 1 : CustomColorSet.count;
  const int cell = (width + count / 2) / count;
  return cell * CustomColorSet.current + (cell + 1) / 2;
}

/* The Color Palette follows a new target, unless it shows no target. */
void TellPaletteWindow(void) {
  if (!PalState.window || ColorSettings.paletteLayout == 3)
    return;
  SendDlgItemMessage(PalState.window, PAL_ID_TARGET, CB_SETCURSEL, (WPARAM)RibbonEyedropOptions.target, 0);
  PalShowCurrentColor(PalState.window, nullptr);
}

/* The page's panels are drawn again, and the marker under the new target. */
void ShowTarget(HWND dialog, short target) {
  RibbonEyedropOptions.target = target;
  InvalidateRect(dialog, nullptr, FALSE);
}

void SetTarget(HWND dialog, short target) {
  const BOOL changed = RibbonEyedropOptions.target != target;
  ShowTarget(dialog, target);
  if (changed || target == EYEDROP_TARGET_CUSTOM)
    TellPaletteWindow();
}

/* "Color Picker...": the chooser on the target's colour; OK stores the
 * choice into the target and shows it in its swatch or the strip. */
void ChooseTargetColour(HWND dialog) {
  const short target = RibbonEyedropOptions.target;
  DWORD colour = ColorState.fg;
  if (target == EYEDROP_PAGE_BG)
    colour = ColorState.bg;
  else if (target == EYEDROP_TARGET_CUSTOM)
    colour = PalCustomCurrentColor();
  DWORD chosen = 0;
  if (PickChooseColor(colour & 0x00FFFFFFul, &chosen) != 1 || !IsWindow(dialog))
    return;
  EyedropSetColor(target, chosen);
  if (target == EYEDROP_TARGET_CUSTOM)
    FillStrip(dialog);
  InvalidateRect(dialog, nullptr, FALSE);
  PalShowCurrentColor(PalState.window, nullptr);
}

BOOL Init(HWND dialog) {
  Page = dialog;
  RibbonLineUpControls(dialog, kFirstKind, kLastKind, 5, 0, FALSE);
  FillStrip(dialog);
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

/* The slider-handle triangle under the pick target's swatch or custom
 * colour cell. */
void Marker(HDC dc, HWND dialog) {
  const short target = RibbonEyedropOptions.target;
  if (target != EYEDROP_PAGE_FG && target != EYEDROP_PAGE_BG && target != EYEDROP_TARGET_CUSTOM)
    return;
  const WORD id = target == EYEDROP_PAGE_FG ? kForeground : target == EYEDROP_PAGE_BG ? kBackground : kCustom;
  const RECT r = RectOf(dialog, id);
  const int x = target == EYEDROP_PAGE_FG   ? (r.left + r.right) / 2
                : target == EYEDROP_PAGE_BG ? r.left + (r.right - r.left) / 4
                                            : r.left + StripCellCentre(r.right - r.left);
  SLIDERDRAWHANDLE(dc, (short)x, (short)(r.bottom + kMarkerGap), MAKELONG(KVSLH_BLACK, KVSLD_UP));
}

void Paint(HDC dc, HWND dialog) {
  Swatch(dc, dialog, kForeground, ColorState.fg);
  Swatch(dc, dialog, kBackground, ColorState.bg);
  Marker(dc, dialog);
}

/* A press in the column of a swatch or of the strip, down to the page's
 * bottom, chooses that target; in the strip's column also the custom
 * colour of the cell above. */
void Clicked(HWND dialog, POINT at) {
  RECT page;
  GetClientRect(dialog, &page);
  for (WORD id : {kForeground, kBackground, kCustom}) {
    RECT r = RectOf(dialog, id);
    r.bottom = page.bottom;
    if (!PtInRect(&r, at))
      continue;
    if (id == kCustom) {
      const int cell = (r.right - r.left) / (CustomColorSet.count < 1 ? 1 : CustomColorSet.count);
      const int k = cell > 0 ? (at.x - r.left) / cell : 0;
      CustomColorSet.current = (short)(k < CustomColorSet.count ? k : CustomColorSet.count - 1);
    }
    SetTarget(dialog, id == kForeground ? EYEDROP_PAGE_FG : id == kBackground ? EYEDROP_PAGE_BG : EYEDROP_TARGET_CUSTOM);
  }
}

/* The strip's notifications: a change of the colours elsewhere refills
 * it; an edited cell (-1) makes the set the strip's colours again; a
 * chosen cell becomes the current custom colour and, for the foreground
 * or background target, that colour too. */
void StripCommand(HWND dialog, short cell) {
  if (ColorState.changeKind != COLOR_CHANGE_WELL) {
    FillStrip(dialog);
    return;
  }
  if (cell < 0) {
    DWORD colors[COLOR_WELL_MAX];
    short count = 0;
    ColorWellGetAll(GetDlgItem(dialog, kCustom), &count, nullptr, colors);
    for (short i = 0; i < count && i < PAL_CUSTOM_MAX; i++)
      CustomColorSet.colors[i] = colors[i] & 0x00FFFFFFul;
    FillStrip(dialog);
    PalShowCurrentColor(PalState.window, nullptr);
    return;
  }
  if (cell >= CustomColorSet.count)
    return;
  CustomColorSet.current = cell;
  const short target = RibbonEyedropOptions.target;
  if (target == EYEDROP_PAGE_FG || target == EYEDROP_PAGE_BG)
    EyedropSetColor(target, CustomColorSet.colors[cell]);
  InvalidateRect(dialog, nullptr, FALSE);
  TellPaletteWindow();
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
      SetTarget(dialog, id == kForeground ? EYEDROP_PAGE_FG : EYEDROP_PAGE_BG);
      return TRUE;
    }
    if (id >= EYEDROP_PAGE_TARGET_COMMAND && id <= EYEDROP_PAGE_TARGET_COMMAND + EYEDROP_TARGET_CUSTOM) {
      ShowTarget(dialog, (short)(id - EYEDROP_PAGE_TARGET_COMMAND));
      return TRUE;
    }
    if (id == kChooser) {
      ChooseTargetColour(dialog);
      return TRUE;
    }
    if (id == kCustom) {
      StripCommand(dialog, (short)LOWORD(lParam));
      return TRUE;
    }
    return FALSE;
  }
  case WM_DESTROY:
    if (Page == dialog)
      Page = 0;
    return FALSE;
  default: return FALSE;
  }
}

void EyedropTellPage(WORD command, short value) {
  if (!Page || !IsWindow(Page))
    return;
  if (command == EYEDROP_PAGE_STRIP_COMMAND)
    ColorState.changeKind = COLOR_CHANGE_WELL;
  SendMessage(Page, WM_COMMAND, command, MAKELONG((WORD)value, 0));
}

void EyedropRefreshCustomColors(BOOL redraw) {
  if (!Page || !IsWindow(Page))
    return;
  FillStrip(Page);
  if (!redraw)
    return;
  /* The band under the strip, where the target's triangle sits. */
  RECT page, r = RectOf(Page, kCustom);
  GetClientRect(Page, &page);
  r.top = r.bottom;
  r.bottom = page.bottom - 3;
  InvalidateRect(Page, &r, TRUE);
}
