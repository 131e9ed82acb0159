/* The function keys of dialogs: F5 to F8 dock the active dialog into a
 * corner of the MDI client, F2 collapses a runner dialog to its caption
 * and one Restore button in the bottom-right corner, so that the image
 * behind it can be seen, and F2 again restores it.
 *
 * The collapse record lives in a moveable global block from F2 until
 * Restore, Cancel or the second F2: a header, then per recorded child its
 * window and whether it was visible and enabled. */
#include "dlgutil.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "msgbox.h"

namespace {

const UINT kRestoreText = 5833; /* "&Restore" */

struct CollapsedChild {
  HWND window;
  WORD wasVisible;
  WORD wasEnabled;
};

struct CollapsedHeader {
  HWND dialog;
  short left, top, right, bottom; /* the dialog's window rectangle */
  HWND focus;
  HWND restore;                   /* the Restore button */
  short count;                    /* recorded children */
};

HGLOBAL gCollapsed;

CollapsedChild *Children(CollapsedHeader *h) { return (CollapsedChild *)(h + 1); }

BOOL IsRunnerDialog(HWND window) {
  for (const ModalSlotRec &s : ModalSlot)
    if (window && s.dialog == window)
      return TRUE;
  return FALSE;
}

int CountChildren(HWND dialog) {
  int n = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    n++;
  return n;
}

/* The dialog's own Restore control, else a new push button. */
HWND RestoreButton(HWND dialog) {
  char text[32];
  if (LoadString(AppInstance, kRestoreText, text, sizeof text) <= 0)
    text[0] = 0;
  HWND button = GetDlgItem(dialog, DLG_RESTORE_ID);
  if (button)
    SetWindowText(button, text);
  else
    button = CreateWindow("Button", text, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, dialog,
                          (HMENU)DLG_RESTORE_ID, AppInstance, nullptr);
  return button;
}

void Collapse(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL), ok = GetDlgItem(dialog, IDOK);
  if (!cancel && !ok)
    return;
  RECT b;
  GetWindowRect(cancel ? cancel : ok, &b);
  int buttonHeight = b.bottom - b.top;
  int children = CountChildren(dialog);
  gCollapsed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                           sizeof(CollapsedHeader) + sizeof(CollapsedChild) * (DWORD)children);
  CollapsedHeader *h = gCollapsed ? (CollapsedHeader *)GlobalLock(gCollapsed) : nullptr;
  if (!h) {
    if (gCollapsed)
      GlobalFree(gCollapsed);
    gCollapsed = 0;
    return;
  }
  RECT w, c;
  GetWindowRect(dialog, &w);
  GetClientRect(dialog, &c);
  h->dialog = dialog;
  h->left = (short)w.left;
  h->top = (short)w.top;
  h->right = (short)w.right;
  h->bottom = (short)w.bottom;
  h->focus = GetFocus();
  h->restore = RestoreButton(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child && h->count < children;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == h->restore)
      continue;
    /* Cancel stays usable, so that Esc still closes the dialog. */
    BOOL visible = IsWindowVisible(child), enabled = child != cancel && IsWindowEnabled(child);
    if (visible || enabled)
      Children(h)[h->count++] = CollapsedChild{child, (WORD)visible, (WORD)enabled};
  }
  int width = w.right - w.left;
  int frameHeight = (w.bottom - w.top) - (c.bottom - c.top);
  WndDockInClient(dialog, width, frameHeight + buttonHeight, DOCK_BOTTOMRIGHT);
  GetClientRect(dialog, &c);
  MoveWindow(h->restore, 0, 0, c.right, buttonHeight, TRUE);
  EnableWindow(h->restore, TRUE);
  ShowWindow(h->restore, SW_SHOW);
  for (int i = 0; i < h->count; i++) {
    CollapsedChild &k = Children(h)[i];
    if (k.wasVisible)
      ShowWindow(k.window, SW_HIDE);
    if (k.wasEnabled)
      EnableWindow(k.window, FALSE);
  }
  SetFocus(h->restore);
  GlobalUnlock(gCollapsed);
}

} // namespace

HWND DlgCollapsedWindow(void) {
  CollapsedHeader *h = gCollapsed ? (CollapsedHeader *)GlobalLock(gCollapsed) : nullptr;
  if (!h)
    return 0;
  HWND dialog = h->dialog;
  GlobalUnlock(gCollapsed);
  return dialog;
}

void DlgForgetCollapsed(void) {
  if (gCollapsed)
    GlobalFree(gCollapsed);
  gCollapsed = 0;
}

void DlgRestoreCollapsed(void) {
  CollapsedHeader *h = gCollapsed ? (CollapsedHeader *)GlobalLock(gCollapsed) : nullptr;
  if (!h)
    return;
  ShowWindow(h->restore, SW_HIDE);
  EnableWindow(h->restore, FALSE);
  for (int i = 0; i < h->count; i++) {
    CollapsedChild &k = Children(h)[i];
    if (k.wasEnabled)
      EnableWindow(k.window, TRUE);
    if (k.wasVisible)
      ShowWindow(k.window, SW_SHOWNA);
  }
  if (IsWindow(h->focus))
    SetFocus(h->focus);
  MoveWindow(h->dialog, h->left, h->top, h->right - h->left, h->bottom - h->top, TRUE);
  GlobalUnlock(gCollapsed);
  DlgForgetCollapsed();
}

void DlgHotKey(WPARAM key) {
  HWND active = GetActiveWindow();
  if (DlgMenuInDialog || (active && active == AppFrameWindow)) {
    MessageBeep(0);
    return;
  }
  DlgCommitCombo();
  if (key >= VK_F5 && key <= VK_F8) {
    RECT r;
    if (!IsWindow(active))
      return;
    GetWindowRect(active, &r);
    WndDockInClient(active, r.right - r.left, r.bottom - r.top, (short)(DOCK_LEFTTOP + (key - VK_F5)));
  } else if (key == VK_F2) {
    if (gCollapsed)
      DlgRestoreCollapsed();
    else if (IsRunnerDialog(active))
      Collapse(active);
  }
}
