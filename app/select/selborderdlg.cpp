/* Dialog 320, Select Border: the band's width, direction and soft edge,
 * with a preview on the document that is recomputed only when a value
 * changed; Cancel puts the selection back as it was. */
#include "select.h"
#include "selmask.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "view.h"

#include "dlgutil.h"
#include "kvui.h"
#include "zoomcmd.h"

#include <initializer_list>

// Runs the dialog around a saved copy of the selection. Init saves it, Preview computes a band
// straight into the document, and each further preview first puts the saved selection back. Ok
// either keeps a matching preview or restores and leaves the computing to the caller, which it
// tells apart by the dialog's result: -1 for kept, 1 for still to do, 0 for cancelled.
// BorderSettings changes only on Ok and is what the caller then reads.
BORDERSETTINGS BorderSettings = {1, 2, 0};

namespace {

enum {
  ID_WIDTH = 71, ID_SOFT = 72, ID_SOFTLABEL = 121, ID_SOFTRANGE = 122, ID_WIDTHSPIN = 161, ID_SOFTSPIN = 162,
  ID_INSIDE = 31, ID_BOTH = 33, ID_PREVIEW = 101
};
constexpr short kMaxWidth = 256, kMaxSoft = 150;

BORDERSETTINGS Last;   /* the values of the last preview */
RECT Placed;           /* where the dialog was last */

BOOL SoftAllowed(void) {
  const short type = ViewGetInfo(ExpandSavedSelection.view, 11);
  return type == DOC_GRAY || type == DOC_RGB || type == DOC_CMYK;
}

short Direction(HWND dialog) {
  // The buttons are numbered in the order of the direction values: 31 gives 0, 33 gives 2.
  for (short id = ID_INSIDE; id <= ID_BOTH; id++)
    if (IsDlgButtonChecked(dialog, id))
      return (short)(id - ID_INSIDE);
  return BorderSettings.direction;
}

void Init(HWND dialog) {
  // Comes first because SoftAllowed takes its view from ExpandSavedSelection.
  ExpandSaveSelection();
  CheckRadioButton(dialog, ID_INSIDE, ID_BOTH, ID_INSIDE + BorderSettings.direction);
  // Three digits are enough for both limits, 256 and 150.
  SendDlgItemMessage(dialog, ID_WIDTH, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessage(dialog, ID_SOFT, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(dialog, ID_WIDTH, (UINT)BorderSettings.width, FALSE);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_WIDTHSPIN), 1, kMaxWidth, MAKELONG(BorderSettings.width, ID_WIDTH));
  if (SoftAllowed()) {
    SetDlgItemInt(dialog, ID_SOFT, (UINT)BorderSettings.soft, FALSE);
    SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SOFTSPIN), 0, kMaxSoft, MAKELONG(BorderSettings.soft, ID_SOFT));
  } else {
    SetDlgItemInt(dialog, ID_SOFT, 0, FALSE);
    for (int id : {ID_SOFTLABEL, ID_SOFTRANGE, ID_SOFT, ID_SOFTSPIN})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
  if (IsRectEmpty(&Placed))
    WndCenterPopup(dialog, POPUP_SCREENBR);
  else
    SetWindowPos(dialog, 0, Placed.left, Placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

/* The fields read into values; FALSE when one is invalid (shown). */
BOOL Read(HWND dialog, BORDERSETTINGS &v) {
  if (!ZoomReadIntField(dialog, ID_WIDTH, 1, kMaxWidth, &v.width, TRUE))
    return FALSE;
  // Stays 0 where the document type allows no soft edge, whatever BorderSettings holds.
  v.soft = 0;
  if (SoftAllowed() && !ZoomReadIntField(dialog, ID_SOFT, 0, kMaxSoft, &v.soft, TRUE))
    return FALSE;
  v.direction = Direction(dialog);
  return TRUE;
}

BOOL SameAsPreview(const BORDERSETTINGS &v) {
  // Last means something only while previewLevel is above 0; after a failed preview nothing
  // matches.
  return ExpandSavedSelection.previewLevel > 0 && v.width == Last.width && v.soft == Last.soft &&
         v.direction == Last.direction;
}

void Preview(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, ID_PREVIEW), FALSE);
  // The Preview button has just been disabled, so the focus must move off it.
  SetFocus(GetDlgItem(dialog, IDOK));
  BORDERSETTINGS v;
  if (!Read(dialog, v))
    return;
  EXPANDSAVED &s = ExpandSavedSelection;
  if (s.previewLevel > 0) {
    if (SameAsPreview(v))
      return;
    s.previewLevel = 2;
    // The former band is invalidated while it is still in the document. Restoring then makes the
    // next band start from the original selection and not from a band.
    SelInvalidateRect(s.view, (HWND)ViewGetInfo(s.view, 7));
    ExpandRestoreSelection(EXPAND_RESTORE_PREVIEW);
  } else
    s.previewLevel = 1;
  Last = v;
  if (!BorderSelection(s.view, s.previewLevel, v.width, v.soft, v.direction))
    s.previewLevel = 0;
}

void Ok(HWND dialog) {
  BORDERSETTINGS v;
  if (!Read(dialog, v))
    return;
  BorderSettings = v;
  GetWindowRect(dialog, &Placed);
  EXPANDSAVED &s = ExpandSavedSelection;
  if (SameAsPreview(v)) {
    // A preview is neither clipped nor does it release the old mask, so both are made up for here;
    // the mask is freed only with undo off.
    SelClipToImage(s.view);
    MarqueeBuild(s.view, TRUE);
    if (UndoRec.state == UNDO_DISABLED && s.mask > 0)
      BufFree(s.mask);
    EndDialog(dialog, -1);
    return;
  }
  ExpandRestoreSelection(EXPAND_RESTORE_OK);
  EndDialog(dialog, 1);
}

void Cancel(HWND dialog) {
  ExpandRestoreSelection(EXPAND_RESTORE_CANCEL);
  GetWindowRect(dialog, &Placed);
  EndDialog(dialog, 0);
}

} // namespace

BOOL CALLBACK BorderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    case ID_PREVIEW: Preview(dialog); return TRUE;
    case ID_INSIDE: case ID_INSIDE + 1: case ID_BOTH:
      EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
      return TRUE;
    case ID_WIDTH: case ID_SOFT:
      // The notification code is taken from the high word of lParam, as 16-bit Windows packs
      // WM_COMMAND.
      if (HIWORD(lParam) == EN_CHANGE)
        EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
      return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
