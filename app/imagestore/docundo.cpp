/* The undo record and its operations: starting a new undoable operation
 * (which drops the data of the last one), switching undo off and on, the
 * Edit menu's Undo item ("Und&o Fill\t^Z", "Red&o Fill\t^Z", "Can't
 * Und&o", ...), the view the data belongs to, and Undo itself, which
 * exchanges the saved and the current state so that a second Undo
 * redoes. */
#include "undo.h"

#include "appinstance.h"
#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "wandtool.h"
#include "selmove.h"
#include "msgbox.h"
#include "standins.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "texttool.h"
#include "palwin.h"

#include <cstring>

UNDORECORD UndoRec = {0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};

namespace {

/* Strings of the Undo item's text. */
enum : WORD {
  IDS_UNDO = 19,
  IDS_REDO = 20,
  IDS_UNDODISABLED = 21,
  IDS_CANTUNDO = 22,
  IDS_UNDOBLANK = 23,
  IDS_UNDOKEY = 24,
  IDS_UNDOTAB = 25,
};

/* At most this many characters of a step's name from the string table. */
constexpr int kNameMax = 63;

/* Frees or hands back what the record holds; the record then holds
 * nothing and belongs to no document. */
void DropData(short newState) {
  if (UndoRec.state == UNDO_AVAILABLE || UndoRec.state == UNDO_REDO) {
    if (UndoRec.kind == UNDO_KIND_BUFFER && UndoRec.saved > 0)
      BufFree(UndoRec.saved);
    else if (UndoRec.kind == UNDO_KIND_OWNER && UndoRec.saved && UndoRec.ownerProc)
      UndoRec.ownerProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
    UndoRec.kind = UNDO_KIND_NONE;
  }
  UndoRec.state = newState;
  UndoRec.docId = 0;
  UndoRec.saved = 0;
  DocUndoUpdateMenu(0, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  if (WandHasResult && !WandRerunning)
    WandSetLastSelection(FALSE, TRUE);
}

/* The view exists and shows the document the undo data belongs to. */
BOOL ShowsUndoDoc(HWND view) {
  return view && IsWindow(view) && UndoRec.docId > 0 && ViewGetDocId(view) == UndoRec.docId;
}

/* Appends string id to text (of size bytes in all). */
void AppendString(LPSTR text, int size, WORD id) {
  int used = lstrlen(text);
  if (used < size - 1)
    LoadString(AppInstance, id, text + used, size - used);
}

/* The name of the step: a string of the table, or a menu command's text
 * up to its first '.' or tab without its first '&'. */
void StepName(LPSTR name, int size, HMENU commands) {
  name[0] = 0;
  if (UndoRec.label & UNDO_LABEL_STRING) {
    LoadString(AppInstance, UndoRec.label & ~UNDO_LABEL_STRING, name, size < kNameMax + 1 ? size : kNameMax + 1);
    return;
  }
  if (!commands || !GetMenuString(commands, UndoRec.label, name, size, MF_BYCOMMAND))
    return;
  int n = 0;
  while (name[n] && name[n] != '.' && name[n] != '\t')
    n++;
  name[n] = 0;
  LPSTR amp = strchr(name, '&');
  if (amp)
    memmove(amp, amp + 1, strlen(amp));
}

/* Sets the modified mark (the user tag) of the undo document's image. */
void MarkModified(void) {
  LPDOCRECORD d = DocLock(UndoRec.docId);
  if (!d)
    return;
  WORD modified = 1;
  BufTag(d->image, 1, &modified);
  DocUnlock(UndoRec.docId);
}

/* Makes the current image the saved one and the saved one current: the
 * floating image when there is one, else the image. */
void SwapBuffers(HWND target) {
  LPDOCRECORD d = DocLock(UndoRec.docId);
  if (!d)
    return;
  RECT sel;
  const RECT *area = nullptr;
  short taken;
  if (d->floating > 0) {
    taken = d->floating;
    d->floating = UndoRec.saved;
    SetRect(&sel, d->selX, d->selY, d->selX + d->selWidth - 1, d->selY + d->selHeight - 1);
    area = &sel;
  } else {
    taken = d->image;
    d->image = UndoRec.saved;
  }
  UndoRec.saved = taken;
  DocUnlock(UndoRec.docId);
  MarkModified();
  ViewInvalidateDocRect(target, TRUE, FALSE, area, FALSE);
}

} // namespace

short DocUndoSetState(short operation) {
  if (operation != UNDO_OP_BEGIN && operation != UNDO_OP_DISABLE && operation != UNDO_OP_ENABLE)
    return DOC_ERR_INVALID;
  if (SelMovePending)
    SelCancelPendingMove();
  switch (operation) {
  case UNDO_OP_ENABLE:
    if (UndoRec.state == UNDO_DISABLED)
      UndoRec.state = UNDO_EMPTY;
    break;
  case UNDO_OP_DISABLE:
    if (UndoRec.state == UNDO_EMPTY)
      UndoRec.state = UNDO_DISABLED;
    else if (UndoRec.state != UNDO_DISABLED)
      DropData(UNDO_DISABLED);
    break;
  default:
    if (UndoRec.state != UNDO_DISABLED)
      DropData(UNDO_EMPTY);
    break;
  }
  StatusRefresh();
  return 1;
}

short DocUndoUpdateMenu(short doc, HMENU menu, WORD item) {
  if (!menu)
    return 1;
  char text[160];
  text[0] = 0;
  if (UndoRec.state == UNDO_DISABLED || UndoRec.state == UNDO_EMPTY) {
    AppendString(text, sizeof text, UndoRec.state == UNDO_DISABLED ? IDS_UNDODISABLED : IDS_CANTUNDO);
    ModifyMenu(menu, item, MF_BYCOMMAND | MF_STRING | MF_GRAYED, item, text);
    return 1;
  }
  /* The pad's and the Color Palette's views are named for their own
   * document whatever document the menu is shown for. */
  HMENU commands = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  BOOL pad = ShowsUndoDoc(ViewPadWindow);
  if (!pad && ShowsUndoDoc(ColorPaletteView)) {
    commands = ColorPaletteWindow ? GetMenu(ColorPaletteWindow) : 0;
  } else if (!pad && doc != UndoRec.docId) {
    EnableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED);
    return 1;
  }
  char name[128];
  StepName(name, sizeof name, commands);
  AppendString(text, sizeof text, UndoRec.state == UNDO_AVAILABLE ? IDS_UNDO : IDS_REDO);
  AppendString(text, sizeof text, IDS_UNDOBLANK);
  int used = lstrlen(text);
  lstrcpyn(text + used, name, (int)sizeof text - used);
  AppendString(text, sizeof text, IDS_UNDOTAB);
  AppendString(text, sizeof text, IDS_UNDOKEY);
  ModifyMenu(menu, item, MF_BYCOMMAND | MF_STRING | MF_ENABLED, item, text);
  return 1;
}

HWND DocUndoTargetView(void) {
  if (ShowsUndoDoc(ColorPaletteView))
    return ColorPaletteView;
  if (ShowsUndoDoc(ViewPadWindow))
    return ViewPadWindow;
  return ViewActiveWindow();
}

void DocUndoSwap(void) {
  if (UndoRec.state != UNDO_AVAILABLE && UndoRec.state != UNDO_REDO)
    return;
  /* Undo from a window of another document would put this document's
   * saved pixels into that one. */
  HWND target = DocUndoTargetView();
  if (!target || UndoRec.docId <= 0 || ViewGetDocId(target) != UndoRec.docId)
    return;
  if (TextUpdatable)
    TextSetUpdatable(0, FALSE);
  if (WandHasResult)
    WandLastRun.undone = UndoRec.state == UNDO_AVAILABLE;
  if (UiSettings.showStatus) {
    POINT at;
    GetCursorPos(&at);
    SetCursorPos(at.x, at.y);
  }
  UndoRec.state = UndoRec.state == UNDO_AVAILABLE ? UNDO_REDO : UNDO_AVAILABLE;
  if (UndoRec.kind == UNDO_KIND_OWNER) {
    if (UndoRec.ownerProc)
      UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
    MarkModified();
    return;
  }
  UndoRec.kind = UNDO_KIND_BUFFER;
  if (UndoRec.saved > 0)
    SwapBuffers(target);
}
