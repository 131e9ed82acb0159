/* The Color Palette window (modeless, templates 813, 536, 537 and 518 for
 * layouts 0 to 3): opening and closing with its place and recent lists,
 * painting of its frames and menu bitmap, and the dialog procedure, whose
 * commands go to PalHandleCommand. */
#include "palwin.h"

#include "appinstance.h"
#include "appstate.h"
#include "msgbox.h"
#include "color.h"
#include "colorsettings.h"
#include "docstandins.h"
#include "inipaths.h"
#include "kvui.h"
#include "ribbon.h"
#include "mainloop.h"
#include "status.h"
#include "toolopts.h"
#include "uihelpers.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include <cstdlib>

// Creates, paints and tears down the modeless Color Palette window. PalToggleWindow creates the
// dialog, OnInitDialog fills PalState with its handles, menu and bitmap, and the paint and mouse
// handlers work from that state until OnDestroy releases and clears it. PalState.window is the
// mark of an open window that the other entry points test. The position and docking line stored by
// OnDestroy are what Place uses at the next opening.
HWND ColorPaletteWindow;
HWND ColorPaletteView;
BOOL PalOwnMode;

namespace {

// Indexed by the layout number, which PalToggleWindow first brings into 0 to 3.
const WORD kTemplates[4] = {813, 536, 537, 518};
const UINT kIdsTargets = 341, kIdsHint = 1235, kIdsPalFiles = 344, kIdsColorFiles = 345;
const WORD kMenuResource = 813, kMenuBitmapSmall = 81, kMenuBitmap = 181;
const WORD kCmdColorPalette = 24663;
const int kBottomSnap = 16;
const int kMenuDragSlop = 8;

// In the dialog's client coordinates; all zero when the current layout lacks the item.
// MapWindowPoints treats the RECT as two points, hence the count of 2.
RECT ItemRect(HWND dialog, WORD id) {
  RECT r = {0, 0, 0, 0};
  if (HWND h = GetDlgItem(dialog, id)) {
    GetWindowRect(h, &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
  }
  return r;
}

RECT FrameClientOnScreen(void) {
  RECT r = {0, 0, 0, 0};
  if (IsWindow(AppFrameWindow)) {
    GetClientRect(AppFrameWindow, &r);
    MapWindowPoints(AppFrameWindow, 0, (POINT *)&r, 2);
  }
  return r;
}

// Measured in the frame's client coordinates, the same base as the saved position. 0 means there
// is no MDI client, and OnDestroy then records no docking.
int MdiBottom(void) {
  RECT r = {0, 0, 0, 0};
  if (IsWindow(AppMdiClient)) {
    GetWindowRect(AppMdiClient, &r);
    if (IsWindow(AppFrameWindow))
      MapWindowPoints(0, AppFrameWindow, (POINT *)&r, 2);
  }
  return r.bottom;
}

/* The top-left at CPPOSX, CPPOSY of the frame's client area, or centred
 * there when that point lies outside it; a docked window's bottom on the
 * saved bottom line. */
void Place(HWND dialog) {
  RECT w, frame = FrameClientOnScreen();
  GetWindowRect(dialog, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  int x = ColorSettings.palettePosX, y = ColorSettings.palettePosY;
  // A saved point outside the frame is replaced: in a frame 1000 wide, a window 200 wide saved at
  // x = 1200 opens at x = 400.
  if (x < 0 || y < 0 || x >= frame.right - frame.left || y >= frame.bottom - frame.top) {
    x = (frame.right - frame.left - width) / 2;
    y = (frame.bottom - frame.top - height) / 2;
  }
  // Docking fixes the bottom rather than the top, so layouts of different heights end on the same
  // line: bottom 600 and height 150 give y = 450.
  if (PalState.bottom)
    y = PalState.bottom - height;
  // x and y are relative to the frame's client area, so its screen origin is added.
  SetWindowPos(dialog, HWND_TOP, frame.left + x, frame.top + y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

/* Strip 124 touches the bottom of view 111. */
void AttachStrip(HWND dialog) {
  HWND strip = GetDlgItem(dialog, PAL_ID_STRIP);
  if (!strip || !GetDlgItem(dialog, PAL_ID_VIEW))
    return;
  RECT view = ItemRect(dialog, PAL_ID_VIEW), r = ItemRect(dialog, PAL_ID_STRIP);
  MoveWindow(strip, r.left, view.bottom, r.right - r.left, r.bottom - r.top, FALSE);
}

void FillTargets(HWND dialog) {
  HWND combo = GetDlgItem(dialog, PAL_ID_TARGET);
  if (!combo)
    return;
  // String 341 + i is added as entry i, in the order of the PAL_TARGET_* values, so the target can
  // serve directly as the selection index.
  for (UINT i = 0; i < 3; i++) {
    char text[16];
    LoadString(AppInstance, kIdsTargets + i, text, sizeof text);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  SendMessage(combo, CB_SETCURSEL, RibbonEyedropOptions.target, 0);
}

/* The menu bitmap at the top right (centred in area 125 in layout 3). */
void PlaceMenuBitmap(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  // Layouts without the well are measured by the mini area instead. Under 25 pixels of height the
  // small bitmap is taken.
  RECT well = ItemRect(dialog, GetDlgItem(dialog, PAL_ID_WELL) ? PAL_ID_WELL : PAL_ID_MINIAREA);
  const BOOL small = well.bottom - well.top < 25;
  PalState.menuBitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(small ? kMenuBitmapSmall : kMenuBitmap));
  // Zeroed so that a bitmap that fails to load gives an empty menuRect, which no click can hit.
  BITMAP bm = {};
  if (PalState.menuBitmap)
    GetObject(PalState.menuBitmap, sizeof bm, &bm);
  if (ColorSettings.paletteLayout == 3) {
    RECT area = ItemRect(dialog, PAL_ID_MINIAREA);
    const int x = client.right - bm.bmWidth - 2, y = (area.top + area.bottom - bm.bmHeight) / 2;
    SetRect(&PalState.menuRect, x, y, x + bm.bmWidth, y + bm.bmHeight);
  } else {
    SetRect(&PalState.menuRect, client.right - bm.bmWidth - 2, 2, client.right - 2, 2 + bm.bmHeight);
  }
}

BOOL OnInitDialog(HWND dialog) {
  // Set before the calls below, several of which work on PalState rather than on a passed handle.
  PalState.window = ColorPaletteWindow = dialog;
  ModelessWindows.colorPalette = dialog;
  HMENU bar = LoadMenu(AppInstance, MAKEINTRESOURCE(kMenuResource));
  // The bar is kept only to own the popup; the popup is what OpenMenu shows. It must exist before
  // the recent files are loaded into it.
  PalState.menuBar = bar;
  PalState.menu = bar ? GetSubMenu(bar, 0) : 0;
  RecentLoadNumbered(PalState.menu, 0, 431, kIdsPalFiles, IniPaths.privateIni);
  RecentLoadNumbered(PalCustomMenu(), 0, 460, kIdsColorFiles, IniPaths.privateIni);
  CheckRadioButton(dialog, PAL_ID_PICK, PAL_ID_EDIT, PalState.sourceMode == PAL_MODE_PICK ? PAL_ID_PICK : PAL_ID_EDIT);
  FillTargets(dialog);
  AttachStrip(dialog);
  Place(dialog);
  PlaceMenuBitmap(dialog);
  if (ColorSettings.paletteLayout == 0 || ColorSettings.paletteLayout == 3) {
    PalCreateMiniBar(dialog);
    ColorWellSet(GetDlgItem(dialog, PAL_ID_BLACK), COLOR_WELL_DISPLAY, 0x000000);
    ColorWellSet(GetDlgItem(dialog, PAL_ID_WHITE), COLOR_WELL_DISPLAY, 0xFFFFFF);
  }
  PalSetupSliders();
  PalShowCurrentColor(dialog, nullptr);
  PalUpdateTitle();
  // FALSE tells the dialog manager not to set the focus to a control.
  return FALSE;
}

void Sunken(HDC dc, HWND dialog, WORD id) {
  if (!GetDlgItem(dialog, id))
    return;
  RECT r = ItemRect(dialog, id);
  InflateRect(&r, 2, 2);
  PalDrawSunkenFrame(&r, dc);
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT client;
  GetClientRect(dialog, &client);
  RibbonDraw3DFrame(dc, &client, 1);
  RECT view = ItemRect(dialog, PAL_ID_VIEW), strip = ItemRect(dialog, PAL_ID_STRIP);
  if (GetDlgItem(dialog, PAL_ID_VIEW)) {
    // One frame goes round view and strip together, which AttachStrip has made touch.
    RECT both = {view.left - 2, view.top - 2, view.right + 2, strip.bottom + 2};
    PalDrawSunkenFrame(&both, dc);
  }
  Sunken(dc, dialog, PAL_ID_MINIAREA);
  Sunken(dc, dialog, PAL_ID_SLIDERAREA);
  if (PalState.menuBitmap) {
    const RECT &m = PalState.menuRect;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, PalState.menuBitmap);
    // The inverted copy is the pressed look.
    BitBlt(dc, m.left, m.top, m.right - m.left, m.bottom - m.top, mem, 0, 0, PalState.menuPressed ? NOTSRCCOPY : SRCCOPY);
    // The bitmap is selected out before the DC goes, since PalState keeps it until OnDestroy.
    SelectObject(mem, old);
    DeleteDC(mem);
    if (ColorSettings.paletteLayout == 3) {
      RECT f = m;
      InflateRect(&f, 1, 1);
      FrameRect(dc, &f, (HBRUSH)GetStockObject(GRAY_BRUSH));
    } else {
      MoveTo(dc, m.left - 2, m.top);
      LineTo(dc, m.left - 2, m.bottom);
    }
  }
  EndPaint(dialog, &ps);
}

void PressMenu(HWND dialog, BOOL pressed) {
  PalState.menuPressed = pressed;
  InvalidateRect(dialog, &PalState.menuRect, FALSE);
  // Paints at once, so the change shows before a menu starts its own message loop.
  UpdateWindow(dialog);
}

// Reached by releasing the button or by dragging away from the press point. The pressed state and
// the capture are dropped first, so later mouse messages do not open the menu again and the menu
// gets the mouse.
void OpenMenu(HWND dialog) {
  PressMenu(dialog, FALSE);
  if (GetCapture() == dialog)
    ReleaseCapture();
  if (!PalState.menu)
    return;
  PalUpdateMenu();
  POINT at = {PalState.menuRect.left, PalState.menuRect.bottom};
  // TrackPopupMenu takes screen coordinates, while menuRect is in the dialog's client area.
  ClientToScreen(dialog, &at);
  TrackPopupMenu(PalState.menu, 0, at.x, at.y, 0, dialog, nullptr);
}

void OnButtonDown(HWND dialog, LPARAM lParam) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (!PtInRect(&PalState.menuRect, at))
    return;
  PalState.menuPress = at;
  // Keeps moves and the button release coming here when the pointer leaves the window.
  SetCapture(dialog);
  PressMenu(dialog, TRUE);
}

void OnMouseMove(HWND dialog, LPARAM lParam) {
  StatusShowText(MAKEINTRESOURCE(kIdsHint));
  if (!PalState.menuPressed)
    return;
  // The short casts keep the sign: under capture, coordinates left of or above the window are
  // negative.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  // Either direction is enough: a move of 8 pixels still waits, 9 opens the menu.
  if (std::abs(at.x - PalState.menuPress.x) > kMenuDragSlop || std::abs(at.y - PalState.menuPress.y) > kMenuDragSlop)
    OpenMenu(dialog);
}

/* WM_DESTROY: the recent lists written, the place kept, the view let go
 * of, the resources freed. */
void OnDestroy(HWND dialog) {
  // The lists are read out of the menus, so this comes before DestroyMenu.
  RecentSaveNumbered(PalState.menu, 0, 431, kIdsPalFiles, IniPaths.privateIni);
  RecentSaveNumbered(PalCustomMenu(), 0, 460, kIdsColorFiles, IniPaths.privateIni);
  RECT w, frame = FrameClientOnScreen();
  GetWindowRect(dialog, &w);
  // Clamped to 0 because Place takes a negative coordinate as outside the frame and would centre
  // the window.
  ColorSettings.palettePosX = w.left - frame.left > 0 ? w.left - frame.left : 0;
  ColorSettings.palettePosY = w.top - frame.top > 0 ? w.top - frame.top : 0;
  const int bottom = w.bottom - frame.top, mdi = MdiBottom();
  // A bottom within 16 pixels of the MDI client's is stored as exactly that line: with mdi at 600,
  // 584 to 616 store 600 and 617 stores 0, not docked.
  PalState.bottom = mdi > 0 && bottom >= mdi - kBottomSnap && bottom <= mdi + kBottomSnap ? mdi : 0;
  if (ColorPaletteView && (short)GetWindowWord(ColorPaletteView, 0) > 0) {
    ViewFreeRecord(ColorPaletteView);
    SetWindowWord(ColorPaletteView, 0, 0);
  }
  // FALSE keeps the palette documents for the next opening.
  PalFreeResources(FALSE);
  if (PalState.menuBar)
    DestroyMenu(PalState.menuBar);
  PalState.menuBar = PalState.menu = 0;
  if (PalState.menuBitmap)
    DeleteObject(PalState.menuBitmap);
  PalState.menuBitmap = 0;
  PalState.window = ColorPaletteWindow = ColorPaletteView = 0;
  PalState.miniBar = 0;
  ColorSettings.paletteOpen = FALSE;
  if (ModelessWindows.colorPalette == dialog)
    ModelessWindows.colorPalette = 0;
}

} // namespace

BOOL CALLBACK DLGPROCCOLORPAL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return OnInitDialog(dialog);
  case WM_PAINT: OnPaint(dialog); return TRUE;
  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    // WM_CTLCOLOR is one of the messages whose result a dialog procedure returns directly, here
    // the background brush.
    return (BOOL)(WORD)(HBRUSH)GetStockObject(LTGRAY_BRUSH);
  case WM_NCMOUSEMOVE:
    StatusShowText(MAKEINTRESOURCE(kIdsHint));
    StatusShowRect(0, 0, 0, 0, -1);
    return FALSE;
  case WM_NCLBUTTONDBLCLK:
    // Posted, not sent, so this message is finished before the frame acts on the command.
    PostMessage(AppFrameWindow, WM_COMMAND, kCmdColorPalette, 0);
    return TRUE;
  case WM_LBUTTONDOWN: OnButtonDown(dialog, lParam); return TRUE;
  case WM_MOUSEMOVE: OnMouseMove(dialog, lParam); return TRUE;
  case WM_LBUTTONUP:
    // After a drag has opened the menu the flag is already FALSE, and this release does nothing.
    if (PalState.menuPressed)
      OpenMenu(dialog);
    return TRUE;
  case KV_PAINTPARENT: PalPaintSliderStrip((WORD)wParam, (const PAINTSTRUCT FAR *)lParam); return TRUE;
  case WM_COMMAND: PalHandleCommand((WORD)wParam, lParam); return TRUE;
  case WM_DESTROY: OnDestroy(dialog); return TRUE;
  default: return FALSE;
  }
}

BOOL PalWindowExists(void) { return PalState.window != 0; }

void PalDestroyWindow(void) {
  if (PalState.window)
    DestroyWindow(PalState.window);
}

void PalToggleWindow(void) {
  if (PalState.window) {
    DestroyWindow(PalState.window);
    return;
  }
  PalRegisterMiniBar(AppInstance);
  const short layout = ColorSettings.paletteLayout >= 0 && ColorSettings.paletteLayout <= 3 ? ColorSettings.paletteLayout : 0;
  // The supply is set only while CreateDialog builds the controls and cleared right after, so
  // views created later do not use it.
  ViewImageSupply = PalMakePaletteSupply;
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(kTemplates[layout]), AppFrameWindow, DLGPROCCOLORPAL);
  ViewImageSupply = nullptr;
  // PalState.window is set by OnInitDialog, so this also checks that the initialization ran.
  if (!dialog || !PalState.window)
    return;
  ColorSettings.paletteOpen = TRUE;
  // With an active view the window adapts to its image type; without one the RGB class is set and
  // the display brought up to date here.
  HWND active = ViewActiveWindow();
  if (active) {
    PalSetImageType(ViewGetDocType(active), 0);
  } else {
    PalState.palClass = PAL_CLASS_RGB;
    PalShowCurrentColor(dialog, nullptr);
    PalUpdateTitle();
    PalSyncSourceButtons();
  }
  // Shows the window without activating it, so the active window stays active.
  ShowWindow(dialog, SW_SHOWNA);
}
