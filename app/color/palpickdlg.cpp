/* Pick Palette from Selection: dialog 519 asks for the number of colours,
 * the grid lines, the method and its similarity; the colours picked from
 * the selected pixels are drawn as a swatch grid into the Color Palette's
 * image and, when asked, written as a text palette file. */
#include "pal.h"

#include "appinstance.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "docrows.h"
#include "filecommon.h"
#include "files.h"
#include "kvui.h"
#include "msgbox.h"
#include "palwin.h"
#include "units.h"
#include "view.h"

namespace {

// Runs the pick dialog and draws the colours found into a palette image. PalPickFromSelection
// finds the palette image and calls PalPickToImage, which gets the selected pixels, shows the
// dialog, picks, and may show the dialog again when too few colours turn up. The dialog's answers
// travel through the global PalPick: Ok stores them, the pick and the drawing read them, and Init
// shows them the next time.
const int kDialog = 519;
const WORD kHelp = 45089;
// The radio groups use consecutive ids, so PalPick holds an offset from the first id: method 1 is
// item 36.
enum { kCount = 71, kSimilarity = 72, kGridFirst = 31, kMethodFirst = 35, kContinuous = 36, kSaveText = 51 };
const WORD kMsgNotNumber = 2003, kMsgFewer = 5955;
const WORD kTitleSave = 677, kFilter = 126, kLoadSaveTemplate = 5885;
const short kUndoLabel = 456;

// TRUE while Init writes the edits. Setting their text sends EN_CHANGE, which must not count as
// the user typing a similarity.
BOOL gFilling;

// Returns the offset within the group, not the item id, and 0 when no button is checked.
short CheckedOf(HWND dialog, int first, int n) {
  for (int i = 0; i < n; i++)
    if (SendDlgItemMessage(dialog, first + i, KVBM_GETCHECK, 0, 0))
      return (short)i;
  return 0;
}

void Check(HWND dialog, int first, int n, int on) {
  for (int i = 0; i < n; i++)
    SendDlgItemMessage(dialog, first + i, KVBM_SETCHECK, i == on, 0);
}

void Init(HWND dialog) {
  gFilling = TRUE;
  SetDlgItemInt(dialog, kCount, (UINT)PalPick.count, FALSE);
  SetDlgItemInt(dialog, kSimilarity, (UINT)PalPick.similarity, FALSE);
  gFilling = FALSE;
  Check(dialog, kGridFirst, 3, PalPick.grid);
  Check(dialog, kMethodFirst, 3, PalPick.method);
  SendDlgItemMessage(dialog, kSaveText, KVBM_SETCHECK, PalPick.saveText != 0, 0);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* The field as a number within min..max, else its message and FALSE. */
BOOL ReadField(HWND dialog, int item, int min, int max, int *value) {
  BOOL ok = FALSE;
  *value = (int)(short)GetDlgItemInt(dialog, item, &ok, TRUE);
  // An empty or non-numeric field fails here; the focus goes back to it so the user can correct
  // it.
  if (!ok) {
    MsgBoxById(dialog, kMsgNotNumber, 0, 0);
    SetFocus(GetDlgItem(dialog, item));
    return FALSE;
  }
  return UnitsCheckRangeInt(*value, min, max, dialog, item) == 1;
}

// Stores nothing until the needed fields have passed, so a rejected entry leaves PalPick as it was
// and the dialog open. The similarity is read only for the continuous method; otherwise its old
// value stays.
void Ok(HWND dialog) {
  int count, similarity = PalPick.similarity;
  short method = CheckedOf(dialog, kMethodFirst, 3);
  // The upper limit of 256 matches the colour buffer in PalPickToImage.
  if (!ReadField(dialog, kCount, 8, 256, &count))
    return;
  if (method == PAL_PICK_CONTINUOUS && !ReadField(dialog, kSimilarity, 0, 127, &similarity))
    return;
  PalPick.count = (short)count;
  PalPick.similarity = (short)similarity;
  PalPick.method = method;
  PalPick.grid = CheckedOf(dialog, kGridFirst, 3);
  PalPick.saveText = SendDlgItemMessage(dialog, kSaveText, KVBM_GETCHECK, 0, 0) ? 1 : 0;
  EndDialog(dialog, 1);
}

BOOL CALLBACK DLGPROCPICKPALETTE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kSimilarity:
      // The notification code is in the high word of lParam, as in 16-bit Windows. Typing a
      // similarity selects the method that uses it.
      if (HIWORD(lParam) == EN_CHANGE && !gFilling)
        Check(dialog, kMethodFirst, 3, PAL_PICK_CONTINUOUS);
      return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

short RunDialog(HWND owner) {
  // The help context is swapped only while the modal dialog runs, then the caller's is put back.
  WORD saved = HelpContext;
  HelpContext = kHelp;
  short r = (short)DlgRunModal(AppInstance, kDialog, owner, (DLGPROC)DLGPROCPICKPALETTE);
  HelpContext = saved;
  return r;
}

void SaveText(HWND owner, short count, const BYTE *colours) {
  FileDialogDesc desc{kTitleSave, kFilter, kLoadSaveTemplate, 1, 0};
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, owner, nullptr, (LPARAM)&desc) == 1)
    PalSaveFile(count, 0, colours, FileDialogName, owner);
}

/* The selected pixels: the floating image, or a share of the selection
 * rectangle (made says it is freed afterwards). 0 when there is none. */
short SelectionSource(short doc, BOOL *made) {
  *made = FALSE;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  // Works on a copy so that the document is unlocked before any of the returns below.
  DOCRECORD r = *d;
  DocUnlock(doc);
  if (r.image <= 0 || r.mask <= 0 || (r.type != DOC_RGB && r.type != DOC_GRAY))
    return 0;
  // The floating image belongs to the document; made stays FALSE so the caller does not free it.
  if (r.floating > 0)
    return r.floating;
  short source = BufShareRect(r.image, 0, r.selX, r.selY, r.selWidth, r.selHeight);
  *made = source > 0;
  return source;
}

/* The Color Palette's undo, before the palette image is first drawn. */
void PrepareUndo(void) { PalUndoBegin(kUndoLabel); }

} // namespace

// Returns 1 when the colours were drawn, 0 when there is no usable selection, else the code of the
// cancel or error. Once there is a source, every way out of the loop is a break, so the shared
// rectangle is freed at the end.
short PalPickToImage(short doc, short paletteImage, HWND owner, void (*prepare)(void)) {
  BOOL made;
  short source = SelectionSource(doc, &made);
  if (source <= 0)
    return 0;
  BYTE colours[256 * 3];
  short found = 0, r;
  for (;;) {
    if (RunDialog(owner) != 1) {
      r = PAL_ERR_CANCEL;
      break;
    }
    // Runs once, after the first OK and before any drawing. Clearing the pointer keeps a second
    // round of the dialog from starting another undo step.
    if (prepare) {
      prepare();
      prepare = nullptr;
    }
    HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
    r = PalPickColours(source, PalPick.count, PalPick.method, PalPick.similarity, colours, &found);
    SetCursor(cursor);
    if (r != 1)
      break;
    // No returns to the dialog with the settings just entered, Yes goes on with the colours found,
    // and any other answer cancels.
    if (found < PalPick.count) {
      short answer = MsgBoxById(owner, kMsgFewer, 0, 0);
      if (answer == IDNO)
        continue;
      if (answer != IDYES) {
        r = PAL_ERR_CANCEL;
        break;
      }
    }
    r = PalFillFromColours(paletteImage, 0, 0, found, colours, PalPick.grid, PalPick.grid == 1 ? 0 : 255);
    if (r == 1) {
      WORD modified = 1;
      BufTag(paletteImage, 1, &modified);
      // The text file is offered only after the drawing succeeded, and its outcome does not change
      // the result.
      if (PalPick.saveText)
        SaveText(owner, found, colours);
    }
    break;
  }
  if (made)
    BufFree(source);
  if (r < 0)
    ErrShowCode(owner, r, 0, 0);
  return r;
}

// Needs an open Color Palette whose document has an image; otherwise returns 0 without showing the
// dialog.
short PalPickFromSelection(WORD, short doc) {
  DOCRECORD palette;
  short paletteDoc = ColorPaletteView ? ViewGetDocId(ColorPaletteView) : (short)0;
  if (paletteDoc <= 0 || !DocCopyRecord(paletteDoc, &palette) || palette.image <= 0)
    return 0;
  short r = PalPickToImage(doc, palette.image, AppFrameWindow, PrepareUndo);
  if (r == 1)
    PalRefreshWindow();
  return r;
}
