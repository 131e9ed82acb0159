/* The information popup window: its class, placement beside the click
 * (kept inside the screen with its shadow), the loop that runs while it
 * is up, the shadow, closing at the next click or key (the diagnostic
 * panels keep their keys), and what the panels share. */
#include "statpopup.h"

#include "appinstance.h"
#include "appstate.h"
#include "msgbox.h"
#include "status.h"

// Filled before the popup's windows are created and cleared after they are gone, so the handles in
// it hold only while StatusPopupShow runs.
StatusPopupRec StatusPopup;

namespace {

constexpr char kClass[] = "StatusInfo";
constexpr int kShadow = 6, kShadowInset = 8, kScreenMargin = 7;
constexpr COLORREF kYellow = RGB(255, 255, 224), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

// The class lives only as long as one popup. Registering a name that is already registered fails,
// so a second StatusPopupShow during the first returns before it touches the shared record.
BOOL Register(void) {
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = WNDPROCSTATUSPOPUP;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kClass;
  return RegisterClass(&wc) != 0;
}

// Every other template, the image panel 756 included, gets the system mode and therefore closes at
// a key.
short ModeOf(short templateId) {
  switch (templateId) {
  case 9999: return STATPOP_MODE_BUFFERS;
  case 9998: return STATPOP_MODE_EMPTY;
  default: return STATPOP_MODE_SYSTEM;
  }
}

int Clamp(int v, int high) { return v > high ? high : v < 0 ? 0 : v; }

void Place(HWND popup, HWND dialog, int x, int y) {
  RECT r;
  // The size is read after the dialog's WM_INITDIALOG, so it includes any shortening by
  // StatusPopupCutAt.
  GetWindowRect(dialog, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  POINT p = {x, y};
  if (AppStatusWindow)
    ClientToScreen(AppStatusWindow, &p);
  // The panel is centred on the click, then pushed inside the screen. With a 640-pixel screen, a
  // width of 200 and a click at 600, left would be 500 but becomes 433; with the 6-pixel shadow
  // the popup then ends at 639.
  int left = Clamp(p.x - w / 2, GetSystemMetrics(SM_CXSCREEN) - w - kScreenMargin);
  int top = Clamp(p.y - h / 2, GetSystemMetrics(SM_CYSCREEN) - h - kScreenMargin);
  SetWindowPos(popup, HWND_TOP, left, top, w + kShadow, h + kShadow, SWP_NOACTIVATE);
  MoveWindow(dialog, 0, 0, w, h, FALSE);
}

// Destroying the popup takes the dialog with it and makes IsWindow fail, which is what ends
// RunLoop. The windows remembered from before may have gone meanwhile, so each is checked before
// it gets activation or focus back.
void Close(HWND popup) {
  ReleaseCapture();
  DestroyWindow(popup);
  if (StatusPopup.oldActive && IsWindow(StatusPopup.oldActive))
    SetActiveWindow(StatusPopup.oldActive);
  if (StatusPopup.oldFocus && IsWindow(StatusPopup.oldFocus))
    SetFocus(StatusPopup.oldFocus);
}

void RunLoop(HWND popup, HWND dialog) {
  MSG m;
  while (IsWindow(popup)) {
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit message has been taken off the queue here, so it is posted again for the
      // program's outer loop.
      PostQuitMessage((int)m.wParam);
      Close(popup);
      break;
    }
    // Without the capture a click elsewhere would not reach the popup. If another window has taken
    // it, a posted button-down closes the popup instead.
    if (GetCapture() != popup && IsWindow(popup))
      PostMessage(popup, WM_LBUTTONDOWN, 0, 0);
    if (!IsWindow(dialog) || !IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

void PaintShadow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c, s;
  GetClientRect(hwnd, &c);
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  // The popup has no background brush, so the corners beside the strips keep the screen behind
  // them. In a client area of 206 by 106 the strips cover x 200 to 206 from y 8 down, and y 100 to
  // 106 from x 8 on.
  SetRect(&s, c.right - kShadow, kShadowInset, c.right, c.bottom);
  FillRect(dc, &s, black);
  SetRect(&s, kShadowInset, c.bottom - kShadow, c.right, c.bottom);
  FillRect(dc, &s, black);
  EndPaint(hwnd, &ps);
}

// The range takes in key releases and characters as well as presses.
BOOL IsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

} // namespace

void StatusPopupShow(int x, int y, DLGPROC proc, short templateId) {
  MSG m;
  // Keys typed ahead are dropped; left in the queue they could close the new popup at once.
  while (PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    ;
  if (!Register())
    return;
  ToolDragActive = TRUE;
  StatusHookBusy(0);
  // Set before the windows exist, because the dialog reads the mode and brush while it is being
  // created and the active window must be noted before the popup takes its place.
  StatusPopup = StatusPopupRec{ModeOf(templateId), CreateSolidBrush(kYellow), 0, 0, GetActiveWindow(), 0};
  AppStatusPopupOpening = TRUE;
  HWND popup = CreateWindow(kClass, "", WS_POPUP, 0, 0, 1, 1, AppFrameWindow, 0, AppInstance, nullptr);
  HWND dialog = popup ? CreateDialog(AppInstance, MAKEINTRESOURCE(templateId), popup, proc) : 0;
  if (dialog) {
    StatusPopup.popup = popup;
    StatusPopup.dialog = dialog;
    Place(popup, dialog, x, y);
    ShowWindow(popup, SW_SHOW);
    BringWindowToTop(popup);
    SetCapture(popup);
    StatusPopup.oldFocus = SetFocus(popup);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    RunLoop(popup, dialog);
  } else if (popup) {
    DestroyWindow(popup);
  }
  AppStatusPopupOpening = FALSE;
  StatusHookBusy(1);
  // By now the windows are destroyed on every path, so nothing paints with the brush any more and
  // the class can be unregistered.
  DeleteObject(StatusPopup.brush);
  StatusPopup = StatusPopupRec{};
  ToolDragActive = FALSE;
  UnregisterClass(kClass, AppInstance);
}

LRESULT CALLBACK WNDPROCSTATUSPOPUP(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsKey(message)) {
    if (StatusPopup.mode != STATPOP_MODE_SYSTEM)
      return DefWindowProc(hwnd, message, wParam, lParam);
    Close(hwnd);
    return 0;
  }
  switch (message) {
  case WM_PAINT: PaintShadow(hwnd); return 0;
  case WM_LBUTTONDOWN: Close(hwnd); return 0;
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

HBRUSH StatusPopupColors(HDC dc, HWND control) {
  SetBkColor(dc, kYellow);
  int id = control ? GetDlgCtrlID(control) : 0;
  // Ids 121 to 140 are values; the separator 141, labels outside the range and a missing control
  // get black.
  SetTextColor(dc, id >= STATPOP_FIRST_FIELD && id <= 140 ? kBlue : kBlack);
  return StatusPopup.brush;
}

void StatusPopupSetFont(HWND dlg) {
  if (!StatusState || !StatusState->font)
    return;
  // This runs before the dialog is shown, so no control is asked to redraw. Without a status font
  // the template's own stays.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    SendMessage(c, WM_SETFONT, (WPARAM)StatusState->font, FALSE);
}

void StatusPopupCutAt(HWND dlg, int item, BOOL below) {
  HWND c = GetDlgItem(dlg, item);
  if (!c)
    return;
  RECT r, d;
  GetWindowRect(c, &r);
  GetWindowRect(dlg, &d);
  /* Below a row the panel keeps the margin it has under its lowest one. */
  int lowest = d.top;
  for (HWND k = GetWindow(dlg, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    RECT kr;
    GetWindowRect(k, &kr);
    if (kr.bottom > lowest)
      lowest = kr.bottom;
  }
  // All edges are in screen coordinates. With the dialog from 100 to 400, its lowest control
  // ending at 390 and the row at 250, the new bottom is 260 and the height 160. A cut above a
  // control starting at 240 ends at 238.
  int bottom = below ? r.bottom + (d.bottom - lowest) : r.top - 2;
  SetWindowPos(dlg, 0, 0, 0, d.right - d.left, bottom - d.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
