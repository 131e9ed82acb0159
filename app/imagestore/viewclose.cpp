/* Closing image views: the save question of a view whose document
 * changed (unless another view of the same document shows the same
 * channel), the end of a view and of the last one, and Close All with and
 * without questions. */
#include "viewwnd.h"

#include "olesave.h"
#include "oleserver.h"

#include "appstate.h"
#include "bufstore.h"
#include "color.h"
#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "selmove.h"
#include "mainloop.h"
#include "menustate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "status.h"
#include "view.h"
#include "zoom.h"
#include "select.h"

#include <cstring>
#include "xformframe.h"
#include "palwin.h"

namespace {

const UINT kAskSave = 2002;        /* "Save current editing [%s]?" */
const UINT kAskSaveChannel = 2017; /* "Save current channel editing [%s] as grayscale image?" */
const UINT kAskUpdate = 2018;      /* "Update current editing [%s] to %s?" */
const UINT kRibbonActivate = 546;

// While set, ViewQuerySave skips its test for another view of the same channel; otherwise two such
// views would each rely on the other and neither would ask.
BOOL gAskingAll; /* ViewQueryCloseAll asks every view in turn */

// Operation 2 of BufTag reads the tag and operation 1 in ClearModified writes it. A buffer id of 0
// or less counts as unmodified.
BOOL Modified(short buffer) {
  WORD tag = 0;
  return buffer > 0 && BufTag(buffer, 2, &tag) == 1 && tag != 0;
}

void ClearModified(short buffer) {
  WORD tag = 0;
  if (buffer > 0)
    BufTag(buffer, 1, &tag);
}

/* What the question needs of the view's document. */
struct SaveFacts {
  short doc;      /* the document whose image is saved: a layer's owner */
  short image, floating;
  short partialWhole;
  BOOL embedded;
};

// For a layer the facts come from its owner, whose lock is taken after the layer's is released.
// False, also given when there is no image, lets ViewQuerySave agree to the closing without a
// question.
bool ReadFacts(HWND view, SaveFacts *f) {
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  if (d->owner > 0) {
    short owner = d->owner;
    DocUnlock(doc);
    doc = owner;
    if ((d = DocLock(doc)) == nullptr)
      return false;
  }
  *f = SaveFacts{doc, d->image, d->floating, d->partialWhole, d->oleDoc != nullptr};
  DocUnlock(doc);
  return f->image > 0;
}

/* Another image view of the same document shows the same channel. */
BOOL SameChannelElsewhere(HWND view) {
  short doc = ViewGetDocId(view), channel = ViewGetChannel(view);
  HWND other;
  short slot = 0;
  // A failed enumeration ends the loop like the end of the list does; the answer is then FALSE and
  // the question is still asked.
  while ((slot = ViewEnumNext(slot, &other, VIEW_IMAGE)) > 0)
    if (other != view && IsWindow(other) && ViewGetDocId(other) == doc && ViewGetChannel(other) == channel)
      return TRUE;
  return FALSE;
}

// Compares documents and ignores channels, unlike SameChannelElsewhere: two views of one document
// on different channels each ask, yet neither is the only view.
BOOL OnlyView(HWND view) {
  short doc = ViewGetDocId(view);
  HWND other;
  short slot = 0;
  while ((slot = ViewEnumNext(slot, &other, VIEW_IMAGE)) > 0)
    if (other != view && IsWindow(other) && ViewGetDocId(other) == doc)
      return FALSE;
  return TRUE;
}

BOOL SingleChannel(HWND view) {
  short channel = ViewGetInfo(view, 19);
  return channel != VIEW_CH_COMPOSITE && channel != 1 && channel != 10;
}

/* The file's path, else the window title up to its first '('. */
void DocName(HWND view, short doc, char *name, int size) {
  char path[DOC_PATH_BYTES];
  if (DocGetPath(path, doc) > 0) {
    lstrcpyn(name, path, size);
    return;
  }
  GetWindowText(view, name, size);
  ViewTitleCutParen(name);
  ViewTitleTrimRight(name);
}

} // namespace

// Returns 1 when the view may close and 0 when it must stay. The tests that need no question come
// first, so an unchanged document closes silently.
short ViewQuerySave(HWND view) {
  if (ViewWnd.closingAll)
    return 1;
  SaveFacts f;
  if (!ReadFacts(view, &f))
    return 1;
  if (ViewWnd.count > 1 && !gAskingAll && SameChannelElsewhere(view))
    return 1;
  if (!Modified(f.image) && !Modified(f.floating) && !Modified(f.partialWhole))
    return 1;

  char name[VIEW_TITLE_BYTES], title[VIEW_TITLE_BYTES];
  DocName(view, f.doc, name, sizeof name);
  short answer;
  if (SingleChannel(view) && !f.embedded) {
    ViewTitleBase(view, title, sizeof title);
    answer = MsgBoxById(view, kAskSaveChannel, (LPARAM)(LPCSTR)title, 0);
  } else if (f.embedded) {
    char client[OLE_CONTAINER_CHARS + 1];
    OleGetContainerName(view, client);
    answer = MsgBoxById(view, kAskUpdate, (LPARAM)(LPCSTR)name, (LPARAM)(LPCSTR)client);
  } else {
    answer = MsgBoxById(view, kAskSave, (LPARAM)(LPCSTR)name, 0);
  }
  if (answer == IDNO)
    return 1;
  // The save runs only after Yes. Cancel, a failed question or a failed save keeps the view open,
  // so the changes are not lost.
  if (answer != IDYES || OleSaveCommand(view) <= 0)
    return 0;
  // With another view of the document still open the marks stay, and that view can ask again when
  // it closes.
  if (OnlyView(view)) {
    ClearModified(f.image);
    ClearModified(f.floating);
    if (LPDOCRECORD d = DocLock(f.doc)) {
      d->selChanged = 0;
      DocUnlock(f.doc);
    }
  }
  return 1;
}

// Whatever needs the view's record or document comes before ViewFreeRecordAndDoc: OnlyView and
// ViewUsesGrayDac both look them up. A pending transform of this document is committed while the
// document still exists.
void ViewOnDestroy(HWND view) {
  short doc = ViewGetDocId(view);
  if (view == ViewWnd.active && DocGetAttr(doc, 24) > 0)
    MarqueeMarkHidden((HWND)ViewGetInfo(view, 7), 0);
  if (OnlyView(view)) {
    if (XformPending() && XformPendingDoc() == doc)
      XformCommitPending(WM_COMMAND, 4208);
    SelCancelPendingMove();
    MarqueeFreeTables();
    OleRevokeDoc(view);
  }
  if (ViewUsesGrayDac(view) == 1)
    DispVgaDacLeave();
  ViewFreeRecordAndDoc(view);
  ViewWnd.lastDestroyed = view;
  if (ViewWnd.active == view)
    ViewWnd.active = 0;
}

void ViewOnLastClosed(void) {
  ViewWnd.active = 0;
  ViewWnd.count = 0;
  StatusSetResolution(0, 0);
  if (IsWindow(AppFrameWindow))
    MenuEnableByState(GetMenu(AppFrameWindow));
  // With no document left, the colour controls fall back to RGB without a palette.
  ColorSetImageType(DOC_RGB, 0);
  PalSetImageType(DOC_RGB, 0);
  if (ModelessWindows.ribbon)
    SendMessage(ModelessWindows.ribbon, kRibbonActivate, 0, 0);
}

// closingAll makes ViewQuerySave agree at once, so unsaved changes are dropped without a question.
// A caller that wants the questions runs ViewQueryCloseAll first.
void ViewCloseAll(void) {
  if (!IsWindow(AppMdiClient))
    return;
  ShowWindow(AppMdiClient, SW_HIDE);
  ViewRestoreMaximised();
  HWND views[256];
  // The handles are copied beforehand because closing a window changes the client's child list. At
  // most 256 views are taken.
  int n = ViewListChildren(AppMdiClient, views, 256);
  ViewWnd.closingAll = TRUE;
  for (int i = 0; i < n; i++)
    if (IsWindow(views[i])) {
      SendMessage(views[i], WM_CLOSE, 0, 0);
      // SendMessage returns after the close was handled, so a window that still exists has
      // refused, and the rest stay open.
      if (IsWindow(views[i]))
        break;
    }
  ViewWnd.closingAll = FALSE;
  ShowWindow(AppMdiClient, SW_SHOW);
}

BOOL ViewQueryCloseAll(void) {
  HWND views[256];
  int n = ViewListChildren(AppMdiClient, views, 256);
  HWND active = ViewWnd.active;
  BOOL agree = TRUE;
  gAskingAll = TRUE;
  for (int i = 0; i < n && agree; i++) {
    if (!IsWindow(views[i]))
      continue;
    // Each view is brought to the front so the user sees which image the question is about.
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)views[i], 0);
    // A reply of 0 counts as consent here; any other reply ends the loop, and the remaining views
    // are not asked.
    agree = SendMessage(views[i], WM_QUERYENDSESSION, 0, 0) == 0;
  }
  gAskingAll = FALSE;
  // Brings back the view that was active before the questions, whatever the answers were.
  if (active && IsWindow(active))
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)active, 0);
  return agree;
}
