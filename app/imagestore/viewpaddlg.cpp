/* The Practice Pad's dialog (500, modeless): its placement, kept in
 * [UI] PPPOS-X and PPPOS-Y and against the bottom of the MDI client area
 * when it was closed there, its 3-D frames, and its buttons: Pick, Refresh,
 * Sample, Clear and Apply. A dialog whose pad view could not be made ends
 * itself with DestroyWindow; its WM_DESTROY then runs once and lets go of
 * the pad documents that exist. */
#include "viewctl.h"

#include "appstate.h"
#include "bufstore.h"
#include "color.h"
#include "help.h"
#include "docrows.h"
#include "docstandins.h"
#include "practice.h"
#include "mainloop.h"
#include "memguard.h"
#include "msgbox.h"
#include "standins.h"
#include "status.h"
#include "uihelpers.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

namespace {

constexpr UINT kIdsPadPos = 744;
constexpr WORD kIdsPadHint = 1233;
constexpr WORD kHelpPad = 45061;
constexpr WORD kCursorPadOff = 45;
constexpr int kBottomSnap = 16;

/* The frame's client rectangle in screen coordinates. */
RECT FrameClientOnScreen(void) {
  RECT r = {0, 0, 0, 0};
  if (IsWindow(AppFrameWindow)) {
    GetClientRect(AppFrameWindow, &r);
    MapWindowPoints(AppFrameWindow, 0, (POINT *)&r, 2);
  }
  return r;
}

/* The bottom of the MDI client area, in the frame's client coordinates. */
int MdiBottom(void) {
  RECT r = {0, 0, 0, 0};
  if (IsWindow(AppMdiClient)) {
    GetWindowRect(AppMdiClient, &r);
    if (IsWindow(AppFrameWindow))
      MapWindowPoints(0, AppFrameWindow, (POINT *)&r, 2);
  }
  return r.bottom;
}

/* WM_INITDIALOG's placement: the stored position, else the left edge at
 * half the frame's client width and the bottom at the bottom of it; a
 * remembered bottom wins. Positions are in the frame's client area. */
void Place(HWND dialog) {
  RECT w;
  GetWindowRect(dialog, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  RECT frame = FrameClientOnScreen();
  int x = width, y = height;
  if (!IniReadWindowPos(kIdsPadPos, &x, &y)) {
    x = (frame.right - frame.left) / 2;
    y = frame.bottom - frame.top - height;
  }
  if (ViewPad.bottom)
    y = ViewPad.bottom - height;
  SetWindowPos(dialog, HWND_TOP, frame.left + x, frame.top + y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL OnInitDialog(HWND dialog) {
  ViewPadWindow = dialog;
  HWND view = GetDlgItem(dialog, PAD_VIEW);
  HWND canvas = view ? GetDlgItem(view, VIEWCTL_PAINT_ID) : 0;
  if (!view || view != ViewPadView || !canvas) {
    DestroyWindow(dialog);
    return FALSE;
  }
  ViewPad.canvas = canvas;
  /* The main loop serves the pad's keys (Tab, mnemonics) while it is open. */
  ModelessWindows.practicePad = dialog;
  ViewPadEnableRefresh(dialog, !IsRectEmpty(&ViewPad.sample));
  Place(dialog);
  ViewUpdateTitle(view);
  return FALSE;
}

/* The left part, up to item 121's right edge, in client coordinates. */
RECT LeftPart(HWND dialog) {
  RECT client, mark = {0, 0, 0, 0};
  GetClientRect(dialog, &client);
  if (HWND h = GetDlgItem(dialog, PAD_LEFTPART)) {
    GetWindowRect(h, &mark);
    MapWindowPoints(0, dialog, (POINT *)&mark, 2);
  }
  client.right = mark.right;
  return client;
}

void Frame3D(HDC dc, const RECT &r) {
  HPEN light = (HPEN)GetStockObject(WHITE_PEN);
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, light);
  MoveTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, dark);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT client, left = LeftPart(dialog);
  GetClientRect(dialog, &client);
  RECT right = client;
  right.left = left.right;
  Frame3D(dc, left);
  Frame3D(dc, right);
  ViewDrawControlFrame(dc, dialog, PAD_VIEW, 0);
  EndPaint(dialog, &ps);
}

/* Over the left part while the pad cannot be used: cursor 45. */
void LeftPartCursor(HWND dialog, LPARAM lParam) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  RECT left = LeftPart(dialog);
  if (PtInRect(&left, at) && !ViewPadToolUsable(ViewPadView))
    SetCursor(WndLoadCursorCached(kCursorPadOff));
}

/* The size of the pad image, 0 x 0 without one. */
void PadImageSize(short *w, short *h) {
  *w = *h = 0;
  short image = ViewGetInfo(ViewPadView, 4), bpp;
  if (image > 0)
    BufGetSize(image, w, h, &bpp);
}

/* The active document's type, RGB without an active view. */
short ActiveType(void) {
  HWND active = ViewActiveWindow();
  short type = active ? ViewGetDocType(active) : 0;
  return ViewPadSlot(type) >= 0 ? type : DOC_RGB;
}

/* 102: a region of the active image chosen in Pick Image becomes the pad
 * image; the sample rectangle keeps its position only while the sampled
 * buffer is still the active selection image. */
void OnPick(HWND dialog) {
  RECT kept = ViewPad.sample, start = ViewPad.sample;
  short selection = ViewPadActiveSelection();
  if (!ViewPadSampleValid(selection))
    SetRectEmpty(&start);
  short w, h;
  PadImageSize(&w, &h);
  short result = 0;
  short r = ViewPickImageRegion(dialog, ViewActiveDoc(), w, h, &start, &result);
  if (r == 1 && result > 0) {
    short type = ActiveType();
    ViewPadReplaceDoc(result, type);
    ViewPad.type = type;
    ViewPad.sample = start;
    ViewPad.sampleView = ViewActiveWindow();
    ViewPadEnableRefresh(dialog, TRUE);
    ViewPadRecordSample(ViewPadActiveSelection());
    ViewPadEnableApply(1);
    return;
  }
  ViewPad.sample = kept;
  if (r < 0)
    ErrShowCode(dialog, r, 0, 0);
}

/* 103: the sample taken again from where it came, or picked anew when
 * the sampled buffer is gone. */
void OnRefresh(HWND dialog) {
  if (HWND h = GetDlgItem(dialog, PAD_REFRESH))
    EnableWindow(h, FALSE);
  short selection = ViewPadActiveSelection();
  if (!ViewPadSampleValid(selection)) {
    OnPick(dialog);
    return;
  }
  const RECT &r = ViewPad.sample;
  short part = BufShareRect(selection, 0, (short)r.left, (short)r.top, (short)(r.right - r.left),
                            (short)(r.bottom - r.top));
  short type = ActiveType();
  short doc = part > 0 ? DocCreateDefaultRes(part, type) : part;
  if (doc <= 0) {
    if (part > 0)
      BufFree(part);
    MessageBeep(0);
    return;
  }
  ViewPadReplaceDoc(doc, type);
  ViewPad.type = type;
  ViewPad.sampleView = ViewActiveWindow();
  ViewPadRecordSample(selection);
  ViewPadEnableApply(1);
}

/* 105: a new image of the size filled with the background colour. */
short ClearPad(HWND dialog, short w, short h) {
  short type = ActiveType();
  short image = 0;
  short r = ColorCreateFilledImage(2, w, h, 0, type, 0, &image, 0, 0);
  short doc = r >= 0 && image > 0 ? DocCreateDefaultRes(image, type) : (r < 0 ? r : DOC_ERR_NOMEM);
  if (doc <= 0) {
    if (image > 0)
      BufFree(image);
    ErrShowCode(dialog, doc, 0, 0);
    return doc;
  }
  ViewPadReplaceDoc(doc, type);
  ViewPad.type = ViewActiveWindow() ? type : ViewPad.type;
  ViewPadForgetSample();
  ViewPadEnableApply(0);
  return 1;
}

void OnClear(HWND dialog) {
  if (AppCheckResources(TRUE) <= 0)
    return;
  short w, h;
  PadImageSize(&w, &h);
  ClearPad(dialog, w, h);
}

/* 104: the current tool's test pattern, on an image of the largest pad
 * size. */
void OnSample(HWND dialog) {
  if (AppCheckResources(TRUE) <= 0)
    return;
  short w, h;
  PadImageSize(&w, &h);
  if ((w < ViewPad.largestW || h < ViewPad.largestH) && ClearPad(dialog, ViewPad.largestW, ViewPad.largestH) <= 0)
    return;
  short image = ViewGetInfo(ViewPadView, 4);
  if (image > 0)
    PaintMakePracticePattern(ViewGetDocType(ViewPadView), image, (HPALETTE)ViewGetInfo(ViewPadView, 17));
  InvalidateRect(ViewPad.canvas, nullptr, FALSE);
  ViewPadForgetSample();
  ViewPadEnableApply(0);
}

void OnCommand(HWND dialog, WORD id) {
  switch (id) {
  case PAD_HELP:
    AppShowHelpContext(kHelpPad);
    break;
  case PAD_PICK:
    OnPick(dialog);
    break;
  case PAD_REFRESH:
    OnRefresh(dialog);
    break;
  case PAD_SAMPLE:
    OnSample(dialog);
    break;
  case PAD_CLEAR:
    OnClear(dialog);
    break;
  case PAD_APPLY:
    ViewPadApply();
    ViewPadEnableRefresh(dialog, FALSE);
    break;
  default:
    break;
  }
}

/* WM_DESTROY: position and bottom kept, the pad view let go of, the pad
 * documents that exist closed, every id cleared. */
void OnDestroy(HWND dialog) {
  RECT w;
  GetWindowRect(dialog, &w);
  RECT frame = FrameClientOnScreen();
  IniWriteWindowPos(kIdsPadPos, w.left - frame.left, w.top - frame.top);
  int bottom = w.bottom - frame.top, mdi = MdiBottom();
  ViewPad.bottom = mdi > 0 && bottom >= mdi - kBottomSnap && bottom <= mdi + kBottomSnap ? mdi : 0;
  if (ViewPadView && (short)GetWindowWord(ViewPadView, 0) > 0) {
    ViewFreeRecord(ViewPadView);
    SetWindowWord(ViewPadView, 0, 0);
  }
  for (short &doc : ViewPad.docs) {
    if (doc > 0)
      DocClose(doc);
    doc = 0;
  }
  int keep = ViewPad.bottom;
  short largestW = ViewPad.largestW, largestH = ViewPad.largestH;
  ViewPad = ViewPadStateRec{};
  ViewPad.bottom = keep;
  ViewPad.largestW = largestW;
  ViewPad.largestH = largestH;
  ViewPadWindow = ViewPadView = 0;
  if (ModelessWindows.practicePad == dialog)
    ModelessWindows.practicePad = 0;
  if (AppFrameWindow)
    CheckMenuItem(GetMenu(AppFrameWindow), PAD_MENU_ITEM, MF_BYCOMMAND | MF_UNCHECKED);
}

} // namespace

BOOL CALLBACK DLGPROCPP(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInitDialog(dialog);
  case WM_PAINT:
    OnPaint(dialog);
    return TRUE;
  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    return (BOOL)(WORD)(HBRUSH)GetStockObject(LTGRAY_BRUSH);
  case WM_NCMOUSEMOVE:
    StatusShowText(MAKEINTRESOURCE(kIdsPadHint));
    return FALSE;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
    if (message == WM_MOUSEMOVE)
      StatusShowText(MAKEINTRESOURCE(kIdsPadHint));
    LeftPartCursor(dialog, lParam);
    return FALSE;
  case WM_NCLBUTTONDBLCLK:
    ViewPadToggle();
    return TRUE;
  case WM_COMMAND:
    OnCommand(dialog, (WORD)wParam);
    return TRUE;
  case WM_DESTROY:
    OnDestroy(dialog);
    return TRUE;
  default:
    return FALSE;
  }
}
