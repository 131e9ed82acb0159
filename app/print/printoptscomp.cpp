/* Compress Options (dialog 833): the type of compression of PostScript
 * image data and the JPEG level, a scroll bar and an edit that follow
 * each other. The caller keeps the values it started with for Cancel. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "units.h"

namespace {

// Keeps the pending choice in the controls until OK: the scroll bar and the edit mirror each other
// through ShowLevel and OnLevelTyped, and OnOk alone stores what the user picked. OnInit has
// already written a clamped level into PrintSettings, so the caller's own copy is what undoes that
// on Cancel. The dialog ends with 1 for OK and 0 for Cancel.
const short kLowest = 1, kHighest = 100;
/* Set while the dialog writes the edit itself. */
BOOL gWriting;

short Clamp(int level) { return (short)(level < kLowest ? kLowest : level > kHighest ? kHighest : level); }

void EnableLevel(HWND dialog, BOOL jpeg) {
  EnableWindow(GetDlgItem(dialog, CMP_SCROLL), jpeg);
  EnableWindow(GetDlgItem(dialog, CMP_LEVEL), jpeg);
}

void ShowLevel(HWND dialog, short level) {
  SetScrollPos(GetDlgItem(dialog, CMP_SCROLL), SB_CTL, level, TRUE);
  // SetDlgItemInt sends EN_CHANGE before it returns; the flag makes OnLevelTyped ignore it, so
  // only the user's typing moves the bar from there.
  gWriting = TRUE;
  SetDlgItemInt(dialog, CMP_LEVEL, level, FALSE);
  gWriting = FALSE;
}

void OnInit(HWND dialog) {
  PrintSettings.psCompressLevel = Clamp(PrintSettings.psCompressLevel);
  HWND bar = GetDlgItem(dialog, CMP_SCROLL);
  SetScrollRange(bar, SB_CTL, kLowest, kHighest, FALSE);
  ShowLevel(dialog, PrintSettings.psCompressLevel);
  char text[64];
  // The position in the list becomes the stored type, so the strings must go in by rising id and
  // the list must not be sorted.
  for (UINT id = IDS_PRINT_JPEG; id <= IDS_PRINT_LZW; id++) {
    LoadString(AppInstance, id, text, sizeof text);
    SendDlgItemMessage(dialog, CMP_TYPE, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  SendDlgItemMessage(dialog, CMP_TYPE, CB_SETCURSEL, PrintSettings.psCompressType == 1 ? 1 : 0, 0);
  EnableLevel(dialog, PrintSettings.psCompressType != 1);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* Line steps by one, page steps to the next multiple of ten. */
void OnScroll(HWND dialog, WPARAM code, int thumb) {
  short level = (short)GetScrollPos(GetDlgItem(dialog, CMP_SCROLL), SB_CTL);
  switch (code) {
  case SB_LINELEFT: level--; break;
  case SB_LINERIGHT: level++; break;
  // Taking one off first makes a level already on a ten move on: 37 goes to 30, 30 to 20. From 5
  // the result is 0, which Clamp raises to 1.
  case SB_PAGELEFT: level = (short)((level - 1) / 10 * 10); break;
  case SB_PAGERIGHT: level = (short)(level / 10 * 10 + 10); break;
  case SB_LEFT: level = kLowest; break;
  case SB_RIGHT: level = kHighest; break;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK: level = (short)thumb; break;
  // SB_ENDSCROLL also lands here, so letting go of the bar does not rewrite the edit.
  default: return;
  }
  ShowLevel(dialog, Clamp(level));
}

/* A typed level within range moves the bar. */
void OnLevelTyped(HWND dialog) {
  if (gWriting)
    return;
  BOOL ok = FALSE;
  UINT level = GetDlgItemInt(dialog, CMP_LEVEL, &ok, FALSE);
  if (ok && level >= (UINT)kLowest && level <= (UINT)kHighest)
    SetScrollPos(GetDlgItem(dialog, CMP_SCROLL), SB_CTL, (int)level, TRUE);
}

void OnOk(HWND dialog) {
  // With nothing selected CB_GETCURSEL gives -1, which is stored as type 0.
  short type = (short)SendDlgItemMessage(dialog, CMP_TYPE, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
  BOOL ok = FALSE;
  int level = (int)GetDlgItemInt(dialog, CMP_LEVEL, &ok, FALSE);
  // Empty or unreadable text becomes 0, which is below the range, so the check refuses it and the
  // dialog stays open.
  if (!ok)
    level = 0;
  if (!UnitsCheckRangeInt(level, kLowest, kHighest, dialog, CMP_LEVEL))
    return;
  PrintSettings.psCompressType = type;
  PrintSettings.psCompressLevel = (short)level;
  EndDialog(dialog, 1);
}

} // namespace

BOOL CALLBACK PrintCompressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: OnInit(dialog); return TRUE;
  case WM_HSCROLL: OnScroll(dialog, wParam, (short)LOWORD(lParam)); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case CMP_TYPE:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        EnableLevel(dialog, SendDlgItemMessage(dialog, CMP_TYPE, CB_GETCURSEL, 0, 0) != 1);
      return TRUE;
    case CMP_LEVEL:
      if (HIWORD(lParam) == EN_CHANGE)
        OnLevelTyped(dialog);
      return TRUE;
    }
    break;
  }
  return FALSE;
}
