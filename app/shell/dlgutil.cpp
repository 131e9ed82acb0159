/* Placing popups and docking windows in the MDI client, the focus and
 * number checks of dialog fields, the combo drop-down that a click on the
 * dialog closes, bringing the innermost dialog forward, and the outline
 * of a rectangle drawn with a given pen. */
#include "dlgutil.h"

#include "appstate.h"
#include "dlgrun.h"
#include "localesettings.h"
#include "msgbox.h"

namespace {

const UINT kMsgInvalidNumber = 2003;

RECT ScreenRect() {
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return r;
}

/* The MDI client's client area in screen coordinates. */
BOOL ClientOnScreen(RECT *r) {
  if (!IsWindow(AppMdiClient))
    return FALSE;
  GetClientRect(AppMdiClient, r);
  POINT tl = {r->left, r->top}, br = {r->right, r->bottom};
  ClientToScreen(AppMdiClient, &tl);
  ClientToScreen(AppMdiClient, &br);
  SetRect(r, tl.x, tl.y, br.x, br.y);
  return TRUE;
}

BOOL IsClass(HWND window, LPCSTR name) {
  char cls[32];
  return GetClassName(window, cls, sizeof cls) > 0 && lstrcmpi(cls, name) == 0;
}

} // namespace

HWND DlgInnermostModal(void) {
  short top = 0;
  while (top < DLG_SLOTS && ModalSlot[top].dialog)
    top++;
  return top > 0 ? ModalSlot[top - 1].dialog : 0;
}

HWND WndActivateTopModal(void) {
  if (IsWindow(AppFrameWindow))
    SetActiveWindow(AppFrameWindow);
  HWND top = DlgInnermostModal();
  if (IsWindow(top))
    SetActiveWindow(top);
  if (IsWindow(MsgPendingActive))
    SetActiveWindow(MsgPendingActive);
  return GetActiveWindow();
}

void WndCenterPopup(HWND window, short placement) {
  RECT w, ref, screen = ScreenRect();
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  if (placement > POPUP_CLIENTTL || !IsWindow(AppMdiClient))
    ref = screen;
  else
    GetWindowRect(AppMdiClient, &ref);
  int x = 0, y = 0;
  switch (placement) {
  case POPUP_CENTRE:
    x = ref.left + (ref.right - ref.left - width) / 2;
    y = ref.top + (ref.bottom - ref.top - height) / 2;
    break;
  case POPUP_CLIENTTL:
    x = ref.left;
    y = ref.top;
    break;
  case POPUP_SCREENBL:
    y = screen.bottom - height;
    break;
  case POPUP_SCREENTR:
    x = screen.right - width;
    break;
  case POPUP_SCREENBR:
    x = screen.right - width;
    y = screen.bottom - height;
    break;
  }
  if (x + width > screen.right)
    x = screen.right - width;
  if (y + height > screen.bottom)
    y = screen.bottom - height;
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  if (IsWindow(AppStatusWindow) && IsWindowVisible(AppStatusWindow)) {
    RECT status;
    GetWindowRect(AppStatusWindow, &status);
    if (y + height > status.top)
      y = status.top - height;
    if (y < 0)
      y = 0;
  }
  SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void WndDockInClient(HWND window, int width, int height, short corner) {
  RECT client, frame;
  if (!ClientOnScreen(&client))
    return;
  if (IsWindow(AppFrameWindow))
    GetWindowRect(AppFrameWindow, &frame);
  else
    frame = client;
  BOOL right = corner == DOCK_RIGHTTOP || corner == DOCK_BOTTOMRIGHT;
  BOOL bottom = corner == DOCK_BOTTOMLEFT || corner == DOCK_BOTTOMRIGHT;
  int x = right ? client.right - width : client.left;
  int y = bottom ? client.bottom - height : frame.top;
  MoveWindow(window, x, y, width, height, TRUE);
}

void DlgCommitCombo(void) {
  HWND focus = GetFocus();
  if (focus && IsClass(focus, "Edit"))
    focus = GetParent(focus);
  if (focus && (IsClass(focus, "ComboBox") || IsClass(focus, "KV_ComboBox")))
    SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

short DlgFocusItem(HWND dialog, int item) {
  HWND control = IsWindow(dialog) ? GetDlgItem(dialog, item) : 0;
  if (!control)
    return 0;
  SetFocus(control);
  SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 32767));
  return 1;
}

short DlgCheckNumberText(HWND dialog, int item, LPCSTR text, BOOL decimals) {
  char decimal = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  BOOL seen = FALSE;
  LPCSTR p = text;
  while (*p == ' ')
    p++;
  for (; *p; p++) {
    if (*p >= '0' && *p <= '9')
      continue;
    if (decimals && *p == decimal && !seen) {
      seen = TRUE;
      continue;
    }
    MsgBoxById(dialog, kMsgInvalidNumber, 0, 0);
    DlgFocusItem(dialog, item);
    return 0;
  }
  return 1;
}

HGDIOBJ WndDrawRectFrame(HDC dc, const RECT *rect, HPEN pen) {
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, rect->left, rect->top);
  LineTo(dc, rect->right, rect->top);
  LineTo(dc, rect->right, rect->bottom);
  LineTo(dc, rect->left, rect->bottom);
  LineTo(dc, rect->left, rect->top);
  SelectObject(dc, old);
  return old;
}
