/* The modal dialog runner and its common dialog procedure. DlgRunModalEx
 * takes a slot, sets the program's modal state around the dialog and
 * puts everything back afterwards; DLGPROCSUBCLASS gives every runner
 * dialog the program-wide behaviour (light gray ground, deferred view
 * repaints, combo drop-downs closed when the dialog is clicked or moved,
 * the status hint across activation changes, idle strip writes) and then
 * calls the caller's procedure. */
#include "paint.h"
#include "dlgrun.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "dlgutil.h"
#include "filecommon.h"
#include "fopendlg.h"
#include "fsaveas.h"
#include "memguard.h"
#include "msgbox.h"
#include "clip.h"
#include "standins.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"
#include "stroke.h"

ModalSlotRec ModalSlot[DLG_SLOTS];
short ModalCurrentSlot;
BOOL DlgAllTemporary;
BOOL DlgAllowDuringScan;
BOOL DlgMenuInDialog;
WORD HelpContext;

namespace {

const short kErrResources = -64;
const UINT kMarqueeMs = 100;
const WORD kHintText = 1231;       /* "Press F1 for help; ..." */
const WORD kDialogHintText = 1259; /* the same with F2, as the bar shows it in a dialog */
const WORD kIdleText = 1001;
/* The adjustment dialogs' commands whose result image is an ordinary buffer. */
const WPARAM kCmdApply = 175, kCmdPreview = 404;

/* The dialogs whose new image buffers are temporary buffers. */
const int kTempDialogs[] = {113, 114, 520, 411, 436, 465, 499, 501, 551};

DLGPROC gSubclass;   /* the procedure instance of DLGPROCSUBCLASS */
BOOL gHintAgain;     /* the hint was shown again at deactivation */

bool ListedTemporary(int id) {
  for (int listed : kTempDialogs)
    if (listed == id)
      return true;
  return false;
}

bool StatusShown() { return UiSettings.showStatus != 0; }

void ShowStatus(WORD id) { StatusShowText(MAKEINTRESOURCE(id)); }

/* The frame window owns the outermost dialog, the active window (the
 * dialog below) every nested one. */
HWND ChooseOwner() {
  if (ModalDepth == 0 && IsWindow(AppFrameWindow))
    return AppFrameWindow;
  return GetActiveWindow();
}

/* A slot is free when it has no dialog and waits for none: a slot just
 * taken keeps its pending-repaint flag until after its first message. */
short TakeSlot(DLGPROC proc) {
  for (short i = 0; i < DLG_SLOTS; i++)
    if (!ModalSlot[i].dialog && !ModalSlot[i].pendingRepaint) {
      ModalSlot[i] = ModalSlotRec{0, proc, TRUE};
      return i;
    }
  return -1;
}

/* Keeps the marquee of the active view moving behind the outermost dialog. */
HWND StartMarquee() {
  HWND paint = ViewActivePaintWindow();
  if (!paint || ViewGetInfo(GetParent(paint), 10) <= 0)
    return 0;
  return SetTimer(paint, DLG_MARQUEE_TIMER, kMarqueeMs, nullptr) ? paint : 0;
}

int RunDialog(HINSTANCE instance, int id, HWND owner, LPARAM init) {
  switch (id) {
  case DLG_FILEOPEN:
    return FileOpenDialog(owner, gSubclass);
  case DLG_FILESAVEAS:
    return FileSaveAsDialog(owner, ViewActiveDoc(), gSubclass);
  case DLG_CLIPLOAD:
    return ClipLoadDialog(owner, gSubclass);
  case DLG_CLIPSAVE:
    return ClipSaveDialog(owner, gSubclass);
  case DLG_FILECOMMON:
    return FileCommonDialog(owner, gSubclass, (const void *)init);
  default:
    return DialogBoxParam(instance, MAKEINTRESOURCE(id), owner, gSubclass, init);
  }
}

/* After a dialog the selection tools set their cursor for where the mouse
 * is now. */
void RefreshToolCursor() {
  short tool = ToolGetCurrent();
  if (tool < 1 || tool > 9)
    return;
  HWND paint = ViewActivePaintWindow();
  POINT image = {0, 0};
  if (paint) {
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(paint, &at);
    ToolClientToImage(paint, at, &image);
  }
  SelUpdateCursor(paint, WM_KEYUP, image);
}

/* The slot of a dialog; its first message gives the current slot its
 * handle. */
ModalSlotRec *SlotOf(HWND dialog) {
  for (ModalSlotRec &s : ModalSlot)
    if (s.dialog == dialog)
      return &s;
  ModalSlotRec &current = ModalSlot[ModalCurrentSlot];
  if (current.dialog || !current.pendingRepaint)
    return nullptr;
  current.dialog = dialog;
  return &current;
}

/* The light gray ground of dialogs, statics and buttons, white scroll
 * bars; 0 for the controls that keep their own colours. */
HBRUSH CtlColor(HDC dc, WORD type) {
  switch (type) {
  case CTLCOLOR_DLG:
  case CTLCOLOR_STATIC:
  case CTLCOLOR_BTN:
    SetBkColor(dc, RGB(192, 192, 192));
    return (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  case CTLCOLOR_SCROLLBAR:
    SetBkColor(dc, RGB(255, 255, 255));
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
  }
  return 0;
}

/* The dialog is on the screen: the views may repaint under it. */
void FirstPaint(ModalSlotRec *slot) {
  if (!slot || !slot->pendingRepaint)
    return;
  slot->pendingRepaint = FALSE;
  ModalStateFlag1 = FALSE;
  ViewInvalListFlushQuiet(FALSE);
  ModalStateFlag2 = FALSE;
}

void OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  if (DlgCollapsedWindow() == dialog) {
    if (id == DLG_RESTORE_ID)
      DlgRestoreCollapsed();
    else if (id == IDCANCEL)
      DlgForgetCollapsed();
    return;
  }
  HWND control = (HWND)LOWORD(lParam);
  if (HIWORD(lParam) == CBN_CLOSEUP && IsWindow(control)) {
    UpdateWindow(dialog);
    InvalidateRect(control, nullptr, FALSE);
  }
}

/* Activation changes under a box or an external program leave the window
 * being activated for the box to bring back; the hint follows whether the
 * dialog is the active window. */
void OnActivate(WPARAM state, LPARAM lParam) {
  if (state == WA_INACTIVE) {
    if (MsgBoxDepth > 0 || CompanionBusy || ModuleBusy || AppCancelModeCount > 0)
      MsgSetPendingActive((HWND)LOWORD(lParam));
    if (AppCancelModeCount > 0)
      AppCancelModeCount--;
    if (StatusState && StatusState->messageId == (short)kDialogHintText) {
      gHintAgain = TRUE;
      ShowStatus(kHintText);
    }
  } else if (gHintAgain) {
    gHintAgain = FALSE;
    ShowStatus(kHintText);
  }
}

void OnEnterIdle(WPARAM kind) {
  if (kind == MSGF_MENU)
    DlgMenuInDialog = TRUE;
  VmIdleFlush();
}

BOOL CallCaller(DLGPROC proc, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc)
    return FALSE;
  if (message != WM_COMMAND || (wParam != kCmdApply && wParam != kCmdPreview) || !DlgAllTemporary)
    return proc(dialog, message, wParam, lParam);
  BOOL was = VmTempBuffers;
  VmTempBuffers = FALSE;
  BOOL r = proc(dialog, message, wParam, lParam);
  VmTempBuffers = was;
  return r;
}

} // namespace

DLGPROC DlgSubclassInstance(void) {
  if (!gSubclass)
    gSubclass = (DLGPROC)MakeProcInstance((FARPROC)DLGPROCSUBCLASS, AppInstance);
  return gSubclass;
}

int DlgRunModalEx(HINSTANCE instance, int id, HWND owner, DLGPROC proc, LPARAM init) {
  if (CompanionBusy && !DlgAllowDuringScan)
    return 0;
  if (AppCheckMemoryFor(TRUE, TRUE, 0) != 1)
    return 0;
  owner = ChooseOwner();
  if (id == DLG_FILECOMMON && !proc)
    proc = FileDialogDefaultHook;
  if (id == DLG_FILESAVEAS && !proc)
    proc = FileSaveAsHook;
  if (!DlgSubclassInstance()) {
    ErrShowCode(0, kErrResources, 0, 0);
    return 0;
  }
  short slot = TakeSlot(proc);
  if (slot < 0)
    return 0;
  ModalCurrentSlot = slot;
  BOOL outermost = ModalDepth == 0;
  DlgSetModalDepth(ModalDepth + 1);
  ModalStateFlag1 = ModalStateFlag2 = TRUE;
  ViewInvalListBegin();

  BOOL wasTemporary = VmTempBuffers;
  VmTempBuffers = DlgAllTemporary || ListedTemporary(id);
  HWND marquee = outermost ? StartMarquee() : 0;
  BOOL hint = StatusShown() && id != DLG_ABOUT;
  if (hint)
    ShowStatus(kHintText);

  int result = RunDialog(instance, id, owner, init);

  if (DlgCollapsedWindow() && DlgCollapsedWindow() == ModalSlot[slot].dialog)
    DlgForgetCollapsed();
  ModalSlot[slot] = ModalSlotRec{};
  if (hint && outermost) {
    gHintAgain = FALSE;
    ShowStatus(kIdleText);
  }
  if (marquee)
    KillTimer(marquee, DLG_MARQUEE_TIMER);
  VmTempBuffers = wasTemporary;
  ModalStateFlag1 = ModalStateFlag2 = FALSE;
  DlgSetModalDepth(ModalDepth > 0 ? ModalDepth - 1 : 0);
  if (ModalDepth == 0)
    VmRefillSlotReserve();
  ViewInvalListFlush(FALSE, FALSE);
  RefreshToolCursor();
  return result;
}

int DlgRunModal(HINSTANCE instance, int id, HWND owner, DLGPROC proc) {
  return DlgRunModalEx(instance, id, owner, proc, 0);
}

BOOL CALLBACK DLGPROCSUBCLASS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ModalSlotRec *slot = SlotOf(dialog);
  switch (message) {
  case WM_CTLCOLOR:
    if (HBRUSH brush = CtlColor((HDC)wParam, HIWORD(lParam)))
      return (BOOL)brush;
    break;
  case WM_PAINT:
    FirstPaint(slot);
    break;
  case WM_COMMAND:
    OnCommand(dialog, wParam, lParam);
    break;
  case WM_MOVE:
  case WM_LBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
    DlgCommitCombo();
    break;
  case WM_CANCELMODE:
    AppCancelModeCount++;
    break;
  case WM_ACTIVATE:
    OnActivate(wParam, lParam);
    break;
  case WM_ENTERIDLE:
    OnEnterIdle(wParam);
    break;
  case WM_SYSCOMMAND:
    DlgMenuInDialog = FALSE;
    break;
  case WM_MENUSELECT:
    if (wParam == 0)
      DlgMenuInDialog = FALSE;
    break;
  }
  return CallCaller(slot ? slot->proc : nullptr, dialog, message, wParam, lParam);
}
