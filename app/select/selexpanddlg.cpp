/* The Select Expand dialogs and command: 321 (RGB and indexed, with the
 * compared-by list) and 327 (gray, one channel, CMYK) take a similarity
 * and a soft edge, 322 (black and white) a colour; each may preview on the
 * document, recomputing only when a value changed since the last preview,
 * and Cancel puts the selection back as it was. */
#include "selexpand.h"

#include "select.h"

#include "edit.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "view.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "msgbox.h"
#include "zoomcmd.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Runs Select > Expand from the menu choice to the finished selection. ExpandCommand opens the
// undo step and a modal dialog, whose controls write into ExpandState.dialog while the saved
// selection waits in ExpandSavedSelection. A preview runs an engine on the document and remembers
// its values in Last, so that OK can tell whether the result on screen already matches the fields.
// The dialog's result then decides whether the command undoes, keeps the preview or makes the
// final run at level 0.
enum {
  ID_WHITE = 31, ID_BLACK = 32, ID_CONNECTED = 51, ID_SIMILARITY = 71, ID_SOFT = 73, ID_COMPARED = 81,
  ID_PREVIEW = 101, ID_RANGE = 121, ID_SIMSPIN = 161, ID_SOFTSPIN = 162
};
constexpr int IDD_EXPAND_COLOR = 321, IDD_EXPAND_BW = 322, IDD_EXPAND_GRAY = 327;
constexpr short kMaxSoft = 150;
const char *const kComparedBy[] = {"RGB", "HSB", "Hue Only", "Saturation Only", "Brightness Only"};

// Equal to the dialog's values as soon as a dialog opens, so it says something about a preview
// only once previewLevel is above 0.
EXPANDSETTINGS Last;                  /* the values of the last preview */
RECT PlacedGray, PlacedColor, PlacedBw; /* where each dialog was last */

BOOL Soft(void) {
  const short c = ExpandState.imageClass;
  return c == DOC_GRAY || c == DOC_RGB || c == DOC_CMYK;
}
BOOL Colour(void) { return ExpandState.imageClass == DOC_RGB || ExpandState.imageClass == DOC_INDEXED; }
// Returns a reference, so the same expression serves to read the position and to store it when a
// dialog closes.
RECT &Placed(void) {
  return ExpandState.imageClass == DOC_BW ? PlacedBw : Colour() ? PlacedColor : PlacedGray;
}

// An empty rectangle means this kind of dialog has not been closed yet, so it is centred. Later
// only the stored left and top are used, because SWP_NOSIZE ignores the size.
void Place(HWND dialog) {
  if (IsRectEmpty(&Placed()))
    WndCenterPopup(dialog, POPUP_SCREENBR);
  else
    SetWindowPos(dialog, 0, Placed().left, Placed().top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Follows a change of compared-by: the range text and the spin button take the new maximum. With
// 300 in the field, a switch from hue (0..358) to saturation (0..99) gives the spin button 99.
void ShowRange(HWND dialog) {
  EXPANDSTATE &e = ExpandState;
  const short maximum = ExpandMaxSimilarity(e.imageClass, e.dialog.comparedBy);
  char text[24];
  snprintf(text, sizeof text, "(%d..%d)", 0, maximum);
  SetDlgItemText(dialog, ID_RANGE, text);
  // Starts from the stored similarity, so there is a value to fall back on when the field holds no
  // usable number.
  short shown = e.dialog.similarity;
  ZoomReadIntField(dialog, ID_SIMILARITY, 0, 32767, &shown, FALSE);
  if (shown > maximum)
    shown = maximum;
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SIMSPIN), 0, maximum, MAKELONG(shown, ID_SIMILARITY));
}

void DlgInit(HWND dialog) {
  EXPANDSTATE &e = ExpandState;
  // Three digits are enough for the largest limit, 358 for hue.
  SendDlgItemMessage(dialog, ID_SIMILARITY, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessage(dialog, ID_SOFT, EM_LIMITTEXT, 3, 0);
  if (Soft()) {
    SetDlgItemInt(dialog, ID_SOFT, (UINT)e.dialog.soft, FALSE);
    SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SOFTSPIN), 0, kMaxSoft, MAKELONG(e.dialog.soft, ID_SOFT));
  } else {
    // Classes without a soft edge get 0 here, and Read also stores 0 for them, so a width kept
    // from another image never reaches the engines.
    e.dialog.soft = 0;
    SetDlgItemInt(dialog, ID_SOFT, 0, FALSE);
    for (int id : {ID_SOFT, ID_SOFTSPIN})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
  const short maximum = ExpandMaxSimilarity(e.imageClass, e.dialog.comparedBy);
  if (Colour()) {
    // The names are added in the order of the EXPAND_CMP values, because the list index is used
    // directly as comparedBy.
    for (const char *name : kComparedBy)
      SendDlgItemMessage(dialog, ID_COMPARED, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
    SendDlgItemMessage(dialog, ID_COMPARED, CB_SETCURSEL, (WPARAM)e.dialog.comparedBy, 0);
  }
  // The similarity is kept across image classes: 254 left by an RGB image must drop to 99 for CMYK
  // before it is shown.
  if (e.dialog.similarity > maximum)
    e.dialog.similarity = maximum;
  SetDlgItemInt(dialog, ID_SIMILARITY, (UINT)e.dialog.similarity, FALSE);
  ShowRange(dialog);
}

// ExpandCommand has already set similarity and soft; the other values come from the kept settings
// here. The selection is saved before a preview can change it, since both Cancel and a second
// preview restore from that copy.
void Init(HWND dialog) {
  EXPANDSTATE &e = ExpandState;
  e.dialog.connected = ExpandSettings.connected;
  e.dialog.comparedBy = ExpandSettings.comparedBy;
  e.dialog.color = ExpandSettings.color;
  Last = e.dialog;
  CheckDlgButton(dialog, ID_CONNECTED, e.dialog.connected ? 1 : 0);
  ExpandSaveSelection();
  DlgInit(dialog);
  Place(dialog);
}

/* The fields read into the dialog's values; FALSE when one is invalid
 * (shown, focused). */
BOOL Read(HWND dialog) {
  EXPANDSTATE &e = ExpandState;
  short similarity, soft = 0;
  // The limit depends on the compared-by value chosen now. Nothing is stored until both fields
  // have passed, so a refused field leaves the dialog's values as they were.
  if (!ZoomReadIntField(dialog, ID_SIMILARITY, 0, ExpandMaxSimilarity(e.imageClass, e.dialog.comparedBy),
                        &similarity, TRUE))
    return FALSE;
  if (Soft() && !ZoomReadIntField(dialog, ID_SOFT, 0, kMaxSoft, &soft, TRUE))
    return FALSE;
  e.dialog.similarity = similarity;
  e.dialog.soft = soft;
  return TRUE;
}

// The previewLevel test is essential: Last equals the dialog's values right after opening, so
// without it a plain OK would count as already previewed and nothing would run.
BOOL SameAsPreview(void) {
  const EXPANDSETTINGS &v = ExpandState.dialog;
  return ExpandSavedSelection.previewLevel > 0 && v.similarity == Last.similarity && v.soft == Last.soft &&
         v.connected == Last.connected && v.comparedBy == Last.comparedBy && v.color == Last.color;
}

void Run(short level) {
  HWND view = ExpandSavedSelection.view;
  if (ExpandState.dialog.connected)
    ExpandConnected(level, view);
  else
    ExpandSimilar(level, view);
}

/* The fields read and the selected colours counted (black and white
 * has neither); FALSE when a field is invalid or the count failed (shown). */
BOOL ReadAndCount(HWND dialog, BOOL bw) {
  if (bw)
    return TRUE;
  if (!Read(dialog))
    return FALSE;
  // Only a negative count result is an error code; 0 and above let the caller go on.
  const short r = ExpandBuildHistogram();
  if (r < 0)
    ErrShowCode(dialog, r, 0, 0);
  return r >= 0;
}

// The button is disabled and the focus moved to OK, because a disabled control should not hold the
// keyboard focus. EnablePreview turns it on again when a value changes. The black-and-white dialog
// leaves its button enabled and relies on SameAsPreview alone.
void Preview(HWND dialog, BOOL bw) {
  if (!bw) {
    EnableWindow(GetDlgItem(dialog, ID_PREVIEW), FALSE);
    SetFocus(GetDlgItem(dialog, IDOK));
  }
  if (!ReadAndCount(dialog, bw))
    return;
  EXPANDSAVED &s = ExpandSavedSelection;
  // A later preview must start from the original selection, not from the previous result, so the
  // old preview is taken back first. When no value changed, the result on screen stays.
  if (s.previewLevel > 0) {
    s.previewLevel = 2;
    if (SameAsPreview())
      return;
    // Invalidated before the restore, while the current rectangles still describe the preview that
    // is about to disappear.
    SelInvalidateRect(s.view, (HWND)ViewGetInfo(s.view, 7));
    ExpandRestoreSelection(EXPAND_RESTORE_PREVIEW);
  } else
    s.previewLevel = 1;
  Last = ExpandState.dialog;
  Run(s.previewLevel);
}

// Stores connected, comparedBy and color; ExpandCommand stores similarity and soft after the
// dialog has closed. An invalid field or a failed count leaves the dialog open.
void Ok(HWND dialog, BOOL bw) {
  EXPANDSTATE &e = ExpandState;
  if (!ReadAndCount(dialog, bw))
    return;
  ExpandSettings.connected = e.dialog.connected;
  ExpandSettings.comparedBy = e.dialog.comparedBy;
  ExpandSettings.color = e.dialog.color;
  GetWindowRect(dialog, &Placed());
  EXPANDSAVED &s = ExpandSavedSelection;
  // The preview already shows what OK would compute, so it becomes the result and -1 tells
  // ExpandCommand not to run the engine again.
  if (SameAsPreview()) {
    if (UndoRec.state == UNDO_DISABLED && s.mask > 0)
      BufFree(s.mask);
    MarqueeBuild(s.view, TRUE);
    // ExpandCommand frees the histogram once more after the dialog, so the function must accept a
    // repeated call.
    ExpandFreeHistogram();
    EndDialog(dialog, -1);
    return;
  }
  // Puts the selection back so that the final run does not expand an already expanded preview. The
  // histogram is kept, because that run still needs the counts made above.
  ExpandRestoreSelection(EXPAND_RESTORE_OK);
  EndDialog(dialog, 1);
}

void Cancel(HWND dialog) {
  ExpandRestoreSelection(EXPAND_RESTORE_CANCEL);
  GetWindowRect(dialog, &Placed());
  ExpandFreeHistogram();
  EndDialog(dialog, 0);
}

void EnablePreview(HWND dialog) { EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE); }

void ComparedByChanged(HWND dialog) {
  const LRESULT choice = SendDlgItemMessage(dialog, ID_COMPARED, CB_GETCURSEL, 0, 0);
  // A negative answer means no entry is selected. Choosing the same entry again changes nothing,
  // so Preview stays as it is.
  if (choice < 0 || choice == ExpandState.dialog.comparedBy)
    return;
  EnablePreview(dialog);
  // Stored before ShowRange, which takes the maximum from it.
  ExpandState.dialog.comparedBy = (short)choice;
  ShowRange(dialog);
}

} // namespace

// The class decides first; comparedBy matters only outside gray and CMYK. HSB, saturation and
// brightness all share 99.
short ExpandMaxSimilarity(short imageClass, short comparedBy) {
  if (imageClass == DOC_GRAY)
    return 254;
  if (imageClass == DOC_CMYK)
    return 99;
  return comparedBy == EXPAND_CMP_RGB ? 254 : comparedBy == EXPAND_CMP_HUE ? 358 : 99;
}

// Uses the 16-bit message layout: wParam is the bare control id and the notification code is in
// the high word of lParam.
BOOL CALLBACK ExpandDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: Ok(dialog, FALSE); return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    case ID_PREVIEW: Preview(dialog, FALSE); return TRUE;
    case ID_CONNECTED:
      ExpandState.dialog.connected = !ExpandState.dialog.connected;
      EnablePreview(dialog);
      return TRUE;
    case ID_SIMILARITY:
    case ID_SOFT:
      if (HIWORD(lParam) == EN_CHANGE)
        EnablePreview(dialog);
      return TRUE;
    case ID_COMPARED:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        ComparedByChanged(dialog);
      return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

BOOL CALLBACK ExpandBwDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  EXPANDSTATE &e = ExpandState;
  switch (message) {
  case WM_INITDIALOG: {
    e.dialog.connected = ExpandSettings.connected;
    e.dialog.comparedBy = ExpandSettings.comparedBy;
    e.dialog.similarity = e.dialog.soft = 0;
    CheckDlgButton(dialog, ID_CONNECTED, e.dialog.connected ? 1 : 0);
    ExpandSaveSelection();
    const short sample = ExpandBwSampleValue();
    // The colour starts as that of the selected pixels. With no selected pixel (-1) it falls back
    // to black.
    e.dialog.color = sample != 0 && sample != -1 ? 1 : 0;
    Last = e.dialog;
    CheckRadioButton(dialog, ID_WHITE, ID_BLACK, e.dialog.color ? ID_WHITE : ID_BLACK);
    Place(dialog);
    SetFocus(GetDlgItem(dialog, IDOK));
    // FALSE keeps the focus just set on OK; TRUE would let Windows move it to the default control.
    return FALSE;
  }
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: Ok(dialog, TRUE); return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    case ID_PREVIEW: Preview(dialog, TRUE); return TRUE;
    case ID_WHITE:
    case ID_BLACK: e.dialog.color = wParam == ID_WHITE; return TRUE;
    case ID_CONNECTED: e.dialog.connected = !e.dialog.connected; return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

void ExpandCommand(HWND frame, HWND view) {
  // With undo disabled no step is opened and the command goes on. Otherwise a result of 0 or less
  // ends it before anything has changed.
  if (UndoRec.state != UNDO_DISABLED && UndoBeginSelectionEdit(view, SEL_EDIT_EXPAND) <= 0)
    return;
  // Done before the pixel layout is read and before the dialog saves the selection, so both see
  // the state after the commit.
  FloatCommitAndRepaint(view, 0x8000 | 1);
  EXPANDSTATE &e = ExpandState;
  e.dialog.similarity = ExpandSettings.similarity;
  e.dialog.soft = ExpandSettings.soft;
  ViewGetPixelLayout(view, nullptr, &e.imageClass, &e.channel, &e.bytesPerPixel);
  const BOOL bw = e.imageClass == DOC_BW;
  const int id = bw ? IDD_EXPAND_BW : e.imageClass == DOC_GRAY || e.imageClass == DOC_CMYK ? IDD_EXPAND_GRAY
                                                                                            : IDD_EXPAND_COLOR;
  const int r = DlgRunModal(AppInstance, id, frame, bw ? (DLGPROC)ExpandBwDlgProc : (DLGPROC)ExpandDlgProc);
  // The dialog has already restored the selection; what remains is to close the undo step as
  // cancelled. The kept similarity and soft edge stay unchanged.
  if (r == 0) {
    UndoSelectionEditProc(SEL_UNDO_CANCELLED, &UndoRec, 0, 0);
    ExpandFreeHistogram();
    return;
  }
  ExpandSettings.similarity = e.dialog.similarity;
  ExpandSettings.soft = e.dialog.soft;
  if (r < 0)
    UndoSelectionEditProc(SEL_UNDO_DONE, &UndoRec, 0, 0);
  else if (e.dialog.connected ? ExpandConnected(0, view) : ExpandSimilar(0, view))
    UndoSelectionEditProc(SEL_UNDO_DONE, &UndoRec, 0, 0);
  ExpandFreeHistogram();
}
