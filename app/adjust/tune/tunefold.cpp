/* Folding the Sample area away and back (button 960), and its two
 * settings: BAWindow (the area is shown) and BaRTP (real-time refresh
 * on), read once a run and written at exit. Folding hides the Sample
 * controls, moves the others up by the area's height h (from the top of
 * 960 to the bottom of the marker 961) and keeps the expanded size in the
 * marker's text as "%05u %05u"; unfolding reads it back. */
#include "tune.h"
#include "tuneint.h"

#include "inihelpers.h"
#include "kvui.h"
#include "ribbon.h"
#include "standins.h"

#include <cstdio>

BOOL BAWindow = TRUE;
BOOL BaRTP;

namespace {

enum : UINT { IDS_KEY_BAWINDOW = 5503, IDS_KEY_BARTP = 5507 };

BOOL SettingsLoaded;

/* What the move procedures read: the height and the marker's bottom. */
struct MoveJob {
  int h;
  int markerBottom;
};
MoveJob Move;

const int kSampleItems[] = {TUNE_ID_GROUP, TUNE_ID_SOURCE, TUNE_ID_TEST1, TUNE_ID_TEST2, TUNE_ID_PICK,
                            TUNE_ID_WHOLE, TUNE_ID_BUTTON1, TUNE_ID_BUTTON2, TUNE_ID_REALTIME, TUNE_ID_READOUT};

RECT ItemRect(HWND dialog, int id) {
  RECT r{0, 0, 0, 0};
  HWND item = GetDlgItem(dialog, id);
  if (item) {
    GetWindowRect(item, &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
  }
  return r;
}

void ShowSample(HWND dialog, int show) {
  for (int id : kSampleItems)
    if (HWND item = GetDlgItem(dialog, id))
      ShowWindow(item, show);
}

void MoveBy(HWND control, int h) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(0, GetParent(control), (POINT *)&r, 2);
  SetWindowPos(control, 0, r.left, r.top - h, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsChildOfDialog(HWND control) { return GetParent(control) == TuneDlg.dialog || !TuneDlg.dialog; }

} // namespace

BOOL CALLBACK BAMOVECONTROLS(HWND control, LPARAM) {
  if (IsChildOfDialog(control) && IsWindowVisible(control))
    MoveBy(control, Move.h);
  return TRUE;
}

BOOL CALLBACK BAMOVECONTROLS1(HWND control, LPARAM) {
  if (!IsChildOfDialog(control))
    return TRUE;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(0, GetParent(control), (POINT *)&r, 2);
  if (r.top >= Move.markerBottom)
    MoveBy(control, Move.h);
  return TRUE;
}

void TuneSetSampleAreaShown(BOOL show, HWND dialog, BOOL initial) {
  RECT fold = ItemRect(dialog, TUNE_ID_FOLD), marker = ItemRect(dialog, TUNE_ID_MARKER);
  int h = marker.bottom - fold.top;
  if (show)
    h = -h;
  TuneSample.folding = TRUE;
  if (!show)
    ShowSample(dialog, SW_HIDE);
  HWND foldButton = GetDlgItem(dialog, TUNE_ID_FOLD), markerItem = GetDlgItem(dialog, TUNE_ID_MARKER);
  ShowWindow(foldButton, SW_HIDE);
  ShowWindow(markerItem, SW_HIDE);
  Move = MoveJob{h, (int)marker.bottom};
  EnumChildWindows(dialog, initial ? BAMOVECONTROLS1 : BAMOVECONTROLS, 0);
  ShowWindow(foldButton, SW_SHOW);
  ShowWindow(markerItem, SW_SHOW);
  RECT window;
  GetWindowRect(dialog, &window);
  if (!show) {
    BAWindow = FALSE;
    char text[16];
    snprintf(text, sizeof text, "%05u %05u", (unsigned)(window.right - window.left),
             (unsigned)(window.bottom - window.top));
    SetWindowText(markerItem, text);
    SetWindowPos(dialog, 0, 0, 0, window.right - window.left, window.bottom - window.top - h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
  } else {
    BAWindow = TRUE;
    char text[16] = "";
    GetWindowText(markerItem, text, sizeof text);
    unsigned w = 0, hh = 0;
    if (sscanf(text, "%5u %5u", &w, &hh) != 2) {
      w = (unsigned)(window.right - window.left);
      hh = (unsigned)(window.bottom - window.top - h);
    }
    int x = window.left, y = window.top;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (x + (int)w > sw || y + (int)hh > sh) {
      int cx = (sw - (int)w) / 2, cy = (sh - (int)hh) / 2;
      x = cx < x ? cx : x;
      y = cy < y ? cy : y;
      if (y + (int)hh > sh)
        y = sh - (int)hh;
      x = x < 0 ? 0 : x;
      y = y < 0 ? 0 : y;
    }
    SetWindowPos(dialog, 0, x, y, (int)w, (int)hh, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowSample(dialog, SW_SHOW);
    InvalidateRect(dialog, nullptr, TRUE);
  }
  TuneSample.folding = FALSE;
  InvalidateRect(foldButton, nullptr, FALSE);
  if (!initial) {
    SendMessage(dialog, WM_COMMAND, TUNE_ID_MOVED, h);
    if (BAWindow)
      TuneDlg.pending[0] = TuneDlg.pending[1] = TRUE;
  }
}

void TuneToggleSampleArea(HWND dialog) { TuneSetSampleAreaShown(!BAWindow, dialog, FALSE); }

/* Button 960: a 3-D face with the slider handle arrow, up while the area
 * is shown, down while folded. */
BOOL TuneDrawFoldButton(HWND, WPARAM wParam, LPARAM lParam) {
  const DRAWITEMSTRUCT *di = (const DRAWITEMSTRUCT *)lParam;
  if (wParam != TUNE_ID_FOLD || !di)
    return FALSE;
  RibbonDraw3DFrame(di->hDC, &di->rcItem, 1);
  DWORD size = GETSLIDERHANDLESIZE(BAWindow ? KVSLD_UP : KVSLD_DOWN);
  int w = LOWORD(size), h = HIWORD(size);
  int x = (di->rcItem.left + di->rcItem.right - w) / 2, y = (di->rcItem.top + di->rcItem.bottom - h) / 2;
  if (di->itemState & ODS_SELECTED)
    x++, y++;
  SLIDERDRAWHANDLE(di->hDC, (short)x, (short)y, MAKELONG(KVSLH_BLACK, BAWindow ? KVSLD_UP : KVSLD_DOWN));
  return TRUE;
}

void TuneDlgLoadSettings(void) {
  if (SettingsLoaded)
    return;
  SettingsLoaded = TRUE;
  BAWindow = IniReadIntRange(IDS_KEY_BAWINDOW, 1, 0, 1);
  BaRTP = IniReadIntRange(IDS_KEY_BARTP, 0, 0, 1);
}

void PreviewSaveSettings(void) {
  IniWriteIntById(IniSectionUi, IDS_KEY_BAWINDOW, BAWindow ? 1 : 0);
  IniWriteIntById(IniSectionUi, IDS_KEY_BARTP, BaRTP ? 1 : 0);
}
