/* The adjustment dialog framework: TuneDlgProc answers the messages every
 * adjustment dialog shares and asks the dialog for work by WM_COMMAND
 * requests: 1 with TuneValidating 1 (check the fields), 101 and 102 with
 * a TestRecord (compute into its document), 111 and 112 (show a Test
 * view's settings), 959 (the Sample area folded by lParam pixels) and 404
 * (the Tune Preview). The Test buttons compute the current settings into
 * Test 1 or Test 2, timer 1012 refreshes the current Test view while
 * real-time refresh is on, and the Effects Preview (175) computes into
 * the image itself until OK keeps it or Cancel puts the image back. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "dlgutil.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "fopendlg.h"
#include "kvui.h"
#include "memguard.h"
#include "msgbox.h"
#include "progress.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include <cstring>
#include <initializer_list>

TUNEDLGSTATE TuneDlg;
// Holds 1 while TuneDlgValidate asks the dialog to check its fields, and -1 after a field was
// refused; TuneDlgValidate puts it back to 0.
short TuneValidating;
short TuneDialogOpen;

namespace {

// An id that is neither the button nor the view of Test 2 counts as Test 1, so the result can
// index the two-entry arrays directly.
short TestIndex(WORD id) { return id == TUNE_ID_BUTTON2 || id == TUNE_ID_TEST2 ? 1 : 0; }
WORD ButtonOf(short index) { return (WORD)(TUNE_ID_BUTTON1 + index); }
WORD ViewOf(short index) { return (WORD)(TUNE_ID_TEST1 + index); }

void FreeRecord(HGLOBAL *record) {
  if (*record)
    GlobalFree(*record);
  *record = 0;
}

/* The record made when missing: result 0, mode 1, the document given. */
HGLOBAL MakeRecord(HGLOBAL *record, short doc) {
  // An existing record is reused with the settings it already holds; only the three fields below
  // are written anew.
  if (!*record)
    *record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)TuneDlg.snapshotSize + 10);
  if (*record) {
    LPTESTRECORD r = (LPTESTRECORD)GlobalLock(*record);
    r->result = 0;
    r->mode = 1;
    r->doc = doc;
    GlobalUnlock(*record);
  }
  return *record;
}

/* True when the snapshot differs from the one the record holds. */
bool Differs(HGLOBAL record, const void FAR *settings) {
  const TESTRECORD *r = (const TESTRECORD *)GlobalLock(record);
  bool differ = memcmp(r->settings, settings, (size_t)TuneDlg.snapshotSize) != 0;
  GlobalUnlock(record);
  return differ;
}

/* Sends a request with a record locked; its result, reset to 0 after
 * showing a negative one. */
short SendRecord(HWND dialog, WORD request, HGLOBAL record) {
  // The record stays locked across the send because its address travels in lParam; SendMessage
  // returns only after the dialog has finished with it.
  LPTESTRECORD r = (LPTESTRECORD)GlobalLock(record);
  // The old value is put back rather than FALSE, so a send nested in another one does not end the
  // outer one's state.
  BOOL was = TuneDlg.sending;
  TuneDlg.sending = TRUE;
  SendMessage(dialog, WM_COMMAND, request, (LPARAM)r);
  TuneDlg.sending = was;
  short result = r->result;
  // The caller still gets the negative code; only the stored copy is cleared.
  if (result < 0) {
    ErrShowCode(dialog, result, 0, 0);
    r->result = 0;
  }
  GlobalUnlock(record);
  return result;
}

void DisableToOk(HWND dialog, int item) {
  // The focus has to move first: a control disabled while it holds the focus would leave the
  // keyboard without a target.
  HWND control = GetDlgItem(dialog, item);
  if (control && GetFocus() == control)
    SetFocus(GetDlgItem(dialog, IDOK));
  EnableWindow(control, FALSE);
}

void StartTimer(HWND dialog) {
  if (!TuneDlg.timerOn)
    SetTimer(dialog, TUNE_TIMER, TUNE_TIMER_MS, nullptr);
  TuneDlg.timerOn = TRUE;
}

void StopTimer(HWND dialog) {
  KillTimer(dialog, TUNE_TIMER);
  TuneDlg.timerOn = FALSE;
}

void SetRealTime(BOOL on) {
  // The two change together: while real-time refresh runs, a meter would otherwise show at each
  // refresh.
  BaRTP = on;
  ProgressSuppressed = on ? 1 : 0;
}

void InvalidateMarks(HWND dialog) { InvalidateRect(dialog, nullptr, FALSE); }

/* Test 1 or Test 2 (a button, the timer or a Test view's click). */
BOOL OnTest(HWND dialog, WORD id, LPARAM lParam) {
  if (!BAWindow)
    return TRUE;
  short index = TestIndex(id);
  // lParam tells the sources apart: a control's window for a click, 0 from OnTimer, a record's
  // address from SendRecord.
  BOOL fromView = lParam && (HWND)lParam == GetDlgItem(dialog, ViewOf(index));
  if (!fromView && TuneDlgValidate(dialog))
    return TRUE;
  // SendRecord sends the same id again and so comes back here with sending set; FALSE leaves that
  // nested request to the dialog, which computes it. Without this test the request would start
  // another run inside itself.
  if (TuneDlg.sending)
    return FALSE;
  TuneDlg.current = (short)ViewOf(index);
  InvalidateMarks(dialog);
  // A click in a Test view only makes it the current one; nothing is computed.
  if (fromView)
    return TRUE;
  // The button stays disabled until TuneDlgSettingsChanged finds settings that differ from those
  // in this record.
  DisableToOk(dialog, ButtonOf(index));
  // Entry 0 is passed over: Test 1 uses docs[1] and Test 2 docs[2].
  short doc = TuneSample.docs[1 + index];
  if (!MakeRecord(&TuneDlg.test[index], doc))
    return TRUE;
  TuneSampleFreshCopy(doc);
  /* A click on the button is a full run: the meter shows even with the
   * real-time refresh on. */
  short suppressed = ProgressSuppressed;
  if (lParam && (HWND)lParam == GetDlgItem(dialog, ButtonOf(index)))
    ProgressSuppressed = 0;
  SendRecord(dialog, ButtonOf(index), TuneDlg.test[index]);
  ProgressSuppressed = suppressed;
  InvalidateRect(GetDlgItem(dialog, ViewOf(index)), nullptr, FALSE);
  TuneSampleRepaint(ViewOf(index));
  return TRUE;
}

BOOL OnRealTime(HWND dialog) {
  BOOL invalid = TuneDlgValidate(dialog);
  if (BaRTP) {
    SetRealTime(FALSE);
    StopTimer(dialog);
  } else {
    StartTimer(dialog);
    SetRealTime(TRUE);
    short index = TestIndex((WORD)TuneDlg.current);
    // An enabled button means that the current Test view does not show the live settings yet, so
    // the first tick computes it, unless a field is invalid.
    TuneDlg.pending[index] = IsWindowEnabled(GetDlgItem(dialog, ButtonOf(index))) && !invalid;
  }
  return TRUE;
}

BOOL OnTimer(void) {
  // With mousePause set, a held left button delays the refresh; the pending flags survive, so the
  // first tick after the release serves them.
  if (!BAWindow || (TuneDlg.mousePause && (GetKeyState(VK_LBUTTON) & 0x8000)))
    return TRUE;
  short index = TestIndex((WORD)TuneDlg.current);
  // The refresh is posted as a press of the Test button with lParam 0, which OnTest takes for
  // neither a click on the button nor one on the view, so the progress meter stays suppressed.
  if (TuneDlg.pending[index])
    PostMessage(TuneDlg.dialog, WM_COMMAND, ButtonOf(index), 0);
  TuneDlg.pending[0] = TuneDlg.pending[1] = FALSE;
  return TRUE;
}

BOOL OnOk(HWND dialog) {
  if (TuneDlgValidate(dialog))
    return TRUE;
  // Detaching comes before the test below because it marks the preview stale: a preview of the
  // visible part alone must not be accepted as the result.
  TuneDetachTempDoc();
  // FALSE hands OK to the dialog, which then computes the effect itself. Only a preview matching
  // the settings takes the other way.
  if (TuneDlg.previewStale || !TuneDlg.preview)
    return FALSE;
  // The image already shows the result, so the dialog is closed through IDCANCEL; acceptPreview
  // keeps OnCancel from marking the preview stale, and TuneEndEffectsPreview then keeps it.
  TuneDlg.acceptPreview = TRUE;
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

BOOL OnCancel(HWND dialog) {
  TuneDetachTempDoc();
  StopTimer(dialog);
  // A real Cancel marks the preview stale, which makes TuneEndEffectsPreview put the unfiltered
  // image back.
  if (!TuneDlg.acceptPreview)
    TuneDlg.previewStale = TRUE;
  return FALSE;
}

void OnInit(HWND dialog) {
  TuneDlg.dialog = dialog;
  TuneModelButtonInit(dialog);
  TuneDlg.acceptPreview = FALSE;
  TuneDlg.timerOn = FALSE;
  TuneDlgLoadSettings();
  TuneDlg.current = TUNE_ID_TEST1;
  TuneSample.whole = FALSE;
  TuneSample.picked = FALSE;
  SendDlgItemMessage(dialog, TUNE_ID_REALTIME, WM_USER + 3, BaRTP ? 1 : 0, 0);
  ProgressSuppressed = BaRTP ? 1 : 0;
  if (BAWindow)
    WndCenterPopup(dialog, POPUP_CENTRE);
  else
    TuneSetSampleAreaShown(FALSE, dialog, TRUE);
  if (TuneSample.smallImage) {
    EnableWindow(GetDlgItem(dialog, TUNE_ID_PICK), FALSE);
    EnableWindow(GetDlgItem(dialog, TUNE_ID_WHOLE), FALSE);
  }
  SetFocus(GetDlgItem(dialog, IDOK));
  if (BaRTP)
    StartTimer(dialog);
  // With the timer running, the first tick computes Test 1, the current view, and clears both
  // flags.
  if (BAWindow)
    TuneDlg.pending[0] = TuneDlg.pending[1] = TRUE;
  TuneShowReadout((short)TuneSample.cross.x, (short)TuneSample.cross.y);
}

void OnDestroy(HWND dialog) {
  TuneModelButtonFree();
  KillTimer(dialog, TUNE_TIMER);
  TuneDlg.timerOn = FALSE;
  TuneDetachTestDocs();
}

/* A sunken frame round each view; the current Test view raised, a black
 * band 6 pixels out and a white band 5 pixels out. */
void OnPaint(HWND dialog) {
  // Returning before BeginPaint leaves the update region in place for the default painting.
  if (TuneSample.folding || !BAWindow)
    return;
  PAINTSTRUCT ps;
  // The empty pair only validates the update region; the drawing below uses GetDC, so it is not
  // clipped to the part that was invalid.
  BeginPaint(dialog, &ps);
  EndPaint(dialog, &ps);
  for (int item : {TUNE_ID_SOURCE, TUNE_ID_TEST1, TUNE_ID_TEST2})
    if (item != TuneDlg.current)
      FileDrawItemFrame(dialog, item, FRAME_SUNKEN, 1, 0, FALSE);
  FileDrawItemFrame(dialog, TuneDlg.current, 1, 0, 1, 0, FALSE);
  FileDrawItemFrame(dialog, TuneDlg.current, BLACK_BRUSH, BLACK_BRUSH, 6, 1, FALSE);
  FileDrawItemFrame(dialog, TuneDlg.current, WHITE_BRUSH, WHITE_BRUSH, 5, 1, FALSE);
  HDC dc = GetDC(dialog);
  TuneModelButtonPaint(dialog, dc);
  ReleaseDC(dialog, dc);
}

BOOL OnCommand(HWND dialog, WORD id, LPARAM lParam) {
  // The IDOK sent by TuneDlgValidate must pass through untouched: OnOk would validate again and
  // recurse without end.
  if (TuneValidating == 1)
    return FALSE;
  switch (id) {
  case IDOK: return OnOk(dialog);
  case IDCANCEL: return OnCancel(dialog);
  case TUNE_ID_BUTTON1:
  case TUNE_ID_BUTTON2: return OnTest(dialog, id, lParam);
  case TUNE_ID_PICK: TunePickRegion(dialog); return TRUE;
  case TUNE_ID_WHOLE: TuneUseWholeImage(dialog); return TRUE;
  case TUNE_ID_REALTIME: return OnRealTime(dialog);
  case TUNE_ID_FXPREVIEW: TuneEffectsPreview(dialog); return TRUE;
  case TUNE_ID_PREVIEW: DisableToOk(dialog, TUNE_ID_PREVIEW); return FALSE;
  case TUNE_MODEL_RGB:
  case TUNE_MODEL_HSB:
  case TUNE_MODEL_HLS:
  case TUNE_MODEL_CMYK:
  case TUNE_LAYOUT_NATIVE: TuneReadoutCommand(id); return TRUE;
  case TUNE_ID_FOLD: TuneToggleSampleArea(dialog); return TRUE;
  default: return FALSE;
  }
}

} // namespace

short TuneDlgBegin(short snapshotSize) {
  if (AppCheckResources(TRUE) < 0)
    return 0;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  // GetTuneContext is called for its side effect: it makes the floating copy of the selection and
  // stores it in the document. The context itself is dropped, and a failure, already shown there,
  // stops the dialog.
  if (DocCopyRecord(ViewGetDocId(view), &d) && d.mask > 0 && d.floating <= 0) {
    TUNECONTEXT c;
    if (GetTuneContext(view, &c) < 0)
      return 0;
  }
  ViewImageSupply = TuneSampleDocCallback;
  // Handles left from an earlier run would be lost here, so TuneDlgEnd must have run before the
  // next TuneDlgBegin.
  TuneDlg = TUNEDLGSTATE{};
  TuneDlg.snapshotSize = snapshotSize;
  // No preview exists yet; the flag turns FALSE only after a successful one.
  TuneDlg.previewStale = TRUE;
  TuneDlg.active = TRUE;
  TuneTestActive = 0;
  TuneDialogOpen = 1;
  TuneSample.docs[0] = TuneSample.docs[1] = TuneSample.docs[2] = 0;
  TuneSample.source = 0;
  return 1;
}

void TuneDlgEnd(void) {
  TuneDlg.active = FALSE;
  TuneDlg.timerOn = FALSE;
  TuneDlg.mousePause = FALSE;
  TuneDlg.filterNoTemp = FALSE;
  TuneTestActive = 0;
  FreeRecord(&TuneDlg.test[0]);
  FreeRecord(&TuneDlg.test[1]);
  FreeRecord(&TuneDlg.preview);
  // Goes before TuneEndEffectsPreview: it frees a set-aside buffer that belongs to the temporary
  // document and clears its id, so the next call does not look for a closed document. The next
  // call reads previewStale, not the record freed above.
  TuneDetachTempDoc();
  TuneEndEffectsPreview();
  TuneDlg.acceptPreview = FALSE;
  TuneDlg.dialog = 0;
  ViewImageSupply = nullptr;
  TuneDialogOpen = 0;
  ProgressSuppressed = 0;
}

BOOL TuneDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  // FALSE tells the dialog manager to leave the focus where OnInit put it, on OK.
  case WM_INITDIALOG: OnInit(dialog); return FALSE;
  case WM_DESTROY: OnDestroy(dialog); return FALSE;
  case WM_PAINT: OnPaint(dialog); return FALSE;
  case WM_TIMER: return wParam == TUNE_TIMER ? OnTimer() : FALSE;
  case WM_DRAWITEM: return TuneDrawFoldButton(dialog, wParam, lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP: return TuneModelButtonMouse(dialog, message, lParam);
  case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), lParam);
  default: return FALSE;
  }
}

// Nonzero when a field is invalid. The check is an ordinary IDOK sent with TuneValidating at 1;
// the dialog refuses by setting it to -1.
short TuneDlgValidate(HWND dialog) {
  TuneValidating = 1;
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  short invalid = TuneValidating == -1;
  TuneValidating = 0;
  return invalid;
}

// settings must hold snapshotSize bytes, since Differs compares that many; null just enables the
// buttons without comparing.
void TuneDlgSettingsChanged(const void FAR *settings) {
  HWND dialog = TuneDlg.dialog;
  if (!dialog)
    return;
  HWND fx = GetDlgItem(dialog, TUNE_ID_FXPREVIEW);
  EnableWindow(GetDlgItem(dialog, TUNE_ID_BUTTON1), TRUE);
  EnableWindow(GetDlgItem(dialog, TUNE_ID_BUTTON2), TRUE);
  EnableWindow(fx ? fx : GetDlgItem(dialog, TUNE_ID_PREVIEW), TRUE);
  if (!settings)
    return;
  if (TuneDlg.preview) {
    // Returning to the previewed settings makes the preview valid again: previewed at A, changed
    // to B it is stale, back at A it is not, and OK can accept it.
    TuneDlg.previewStale = Differs(TuneDlg.preview, settings);
    EnableWindow(fx, TuneDlg.previewStale);
  }
  for (short i = 0; i < 2; i++)
    if (TuneDlg.test[i]) {
      // A Test view that already shows these settings gets its button disabled and no refresh.
      bool differ = Differs(TuneDlg.test[i], settings);
      EnableWindow(GetDlgItem(dialog, ButtonOf(i)), differ);
      TuneDlg.pending[i] = differ;
    }
}
