/* Select Scanner (command 4166): the source list and dialog 510 "Scanner
 * Setup", which chooses the scanner and the five post-process commands on
 * a working copy that OK makes the settings. */
#include "scan.h"

#include "appinstance.h"
#include "cms.h"
#include "cmdtext.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"

namespace {

// Lets the user pick a scanner and post-process commands, and applies them only on OK.
// ScanSelectScannerDialog lists the TWAIN sources, fills gWork from ScanSettings and runs the
// dialog; the control handlers change gWork alone, and Commit copies it back when the dialog
// returns 1. A list index serves directly as an index into the entries and as the number given to
// TwainSelectSource, so the order of enumeration must be kept throughout. The entries must stay
// locked until Commit is done.
enum { kScanner = 81, kFirstPost = 82, kPostCheck = 52, kCms = 103, kInfo = 121 };
enum : UINT { IDS_NONE = 663, IDS_OWNDRIVER = 666, IDS_TWAINSOURCE = 667 };
enum : short { kErrNoMemory = -1, kErrNoScanner = -75 };

struct SetupWork {
  // Borrowed from the block that ScanSelectScannerDialog owns, and valid only while that function
  // runs.
  const ScanSourceEntry *entries;
  short count;
  // Index into entries, or -1 while nothing matches or is selected.
  short chosen;
  int clib;
  short post;
  // Positions as ScanPostCommand takes them, 1 to 9, with 0 for none; these are not command
  // numbers.
  short postCmd[SCAN_POST_COUNT];
};
SetupWork gWork;

void EnablePostCombos(HWND dialog) {
  for (int i = 0; i < SCAN_POST_COUNT; i++)
    EnableWindow(GetDlgItem(dialog, kFirstPost + i), gWork.post != 0);
}

/* The name an entry shows: a TWAIN product name, an own driver's Name. */
void EntryName(const ScanSourceEntry &e, LPSTR out, int size) {
  if (e.kind == SCAN_KIND_TWAIN)
    lstrcpyn(out, e.name, size);
  else
    ScanDriverInfoGet(e.name, 1, 0, out, size);
}

void Init(HWND dialog) {
  char none[32] = "None";
  LoadString(AppInstance, IDS_NONE, none, sizeof none);
  for (int i = 0; i < SCAN_POST_COUNT; i++) {
    HWND combo = GetDlgItem(dialog, kFirstPost + i);
    for (short p = 1; p <= SCAN_POST_COMMANDS; p++) {
      char name[64];
      CmdGetText(ScanPostCommand(p), name, sizeof name, FALSE);
      SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
    }
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)none);
    // The list shows positions 1 to 9 at indexes 0 to 8 and the none entry at index 9. A stored 3
    // selects index 2; a stored 0 or an unknown position selects 9. The strings must therefore
    // stay in the order they were added.
    const short at = ScanPostCommand(gWork.postCmd[i]) ? (short)(gWork.postCmd[i] - 1) : (short)SCAN_POST_COMMANDS;
    SendMessage(combo, CB_SETCURSEL, (WPARAM)at, 0);
  }
  CheckDlgButton(dialog, kPostCheck, gWork.post != 0);
  EnablePostCombos(dialog);
  HWND scanner = GetDlgItem(dialog, kScanner);
  for (short i = 0; i < gWork.count; i++) {
    char name[SCAN_NAME_MAX + 1];
    EntryName(gWork.entries[i], name, sizeof name);
    SendMessage(scanner, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
    if (lstrcmpi(name, ScanSettings.ctlFile) == 0)
      gWork.chosen = i;
  }
  SendMessage(scanner, CB_SETCURSEL, (WPARAM)gWork.chosen, 0);
  WndCenterPopup(dialog, 1);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so one is posted by hand to make OnScanner fill in the
  // information text. The notification code sits in the high word of lParam, as in 16-bit Windows,
  // where ScanSetupDlgProc reads it.
  PostMessage(dialog, WM_COMMAND, kScanner, MAKELPARAM(scanner, CBN_SELCHANGE));
}

void OnScanner(HWND dialog) {
  gWork.chosen = (short)SendDlgItemMessage(dialog, kScanner, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected; the old text then stays.
  if (gWork.chosen < 0 || gWork.chosen >= gWork.count)
    return;
  char text[64] = "";
  LoadString(AppInstance, gWork.entries[gWork.chosen].kind == SCAN_KIND_TWAIN ? IDS_TWAINSOURCE : IDS_OWNDRIVER, text,
             sizeof text);
  SetDlgItemText(dialog, kInfo, text);
}

void OnPostCombo(HWND dialog, int item) {
  const short at = (short)SendDlgItemMessage(dialog, item, CB_GETCURSEL, 0, 0);
  // The reverse of the mapping in Init: index 2 stores 3, while index 9 or no selection stores 0.
  gWork.postCmd[item - kFirstPost] = at >= 0 && at < SCAN_POST_COMMANDS ? (short)(at + 1) : (short)0;
}

/* The chosen entry becomes the scanner when it changed, or when CtlFile
 * names no existing file (a TWAIN product name never does). */
void Commit(short previous) {
  // These fields are set before ScanSaveSettings runs, because it writes them to the INI file from
  // ScanSettings and not from gWork.
  ScanSettings.clib = gWork.clib;
  ScanSettings.post = gWork.post;
  for (int i = 0; i < SCAN_POST_COUNT; i++)
    ScanSettings.postCmd[i] = gWork.postCmd[i];
  if (gWork.chosen < 0 || gWork.chosen >= gWork.count)
    return;
  // OF_EXIST only tests for the file and leaves no handle open to be closed.
  OFSTRUCT of{};
  const BOOL exists = ScanSettings.ctlFile[0] && OpenFile(ScanSettings.ctlFile, &of, OF_EXIST) != HFILE_ERROR;
  if (gWork.chosen != previous || !exists) {
    ScanSaveSettings(&gWork.entries[gWork.chosen]);
    TwainSelectSource(gWork.chosen);
  }
}

} // namespace

BOOL CALLBACK ScanSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    Init(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kScanner:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        OnScanner(dialog);
      return TRUE;
    case kFirstPost:
    case kFirstPost + 1:
    case kFirstPost + 2:
    case kFirstPost + 3:
    case kFirstPost + 4:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        OnPostCombo(dialog, LOWORD(wParam));
      return TRUE;
    case kPostCheck:
      // gWork.post is the state that counts, and the check mark and the five lists are redrawn
      // from it. Any nonzero value turns to 0, and 0 turns to 1.
      gWork.post = !gWork.post;
      CheckDlgButton(dialog, kPostCheck, gWork.post != 0);
      EnablePostCombos(dialog);
      return TRUE;
    case kCms:
      CmsRunSourceDialogForScan(dialog);
      return TRUE;
    case IDOK:
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

short ScanSelectScannerDialog(HWND owner) {
  // A first pass without a buffer only counts the sources, to size the block; the second pass
  // below fills it.
  const short count = TwainEnumSources(nullptr, 0);
  if (count <= 0)
    return ErrShowCode(owner, kErrNoScanner, 0, 0), (short)0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)count * SCAN_ENTRY_BYTES);
  ScanSourceEntry *entries = block ? (ScanSourceEntry *)GlobalLock(block) : nullptr;
  if (!entries) {
    if (block)
      GlobalFree(block);
    return ErrShowCode(owner, kErrNoMemory, 0, 0), (short)0;
  }
  const short filled = TwainEnumSources(entries, count);
  // TwainEnumSources may return more than it stored if the list has grown between the passes, so
  // the smaller number is used: 3 counted and 4 found gives 3.
  gWork = SetupWork{entries, filled < count ? filled : count, -1, ScanSettings.clib, ScanSettings.post, {}};
  for (int i = 0; i < SCAN_POST_COUNT; i++)
    gWork.postCmd[i] = ScanSettings.postCmd[i];
  // Remembers which entry matched the settings before the dialog ran, so Commit can tell whether
  // the choice changed; -1 means that none did.
  short previous = -1;
  for (short i = 0; i < gWork.count; i++) {
    char name[SCAN_NAME_MAX + 1];
    EntryName(entries[i], name, sizeof name);
    if (previous < 0 && lstrcmpi(name, ScanSettings.ctlFile) == 0)
      previous = i;
  }
  const int r = DlgRunModal(AppInstance, 510, owner, ScanSetupDlgProc);
  if (r == 1)
    Commit(previous);
  // The global pointer is dropped before its memory goes.
  gWork.entries = nullptr;
  GlobalUnlock(block);
  GlobalFree(block);
  return (short)r;
}

LRESULT ScanSelectScannerCommand(HWND owner) {
  ScanDirsRec dirs;
  // Saved before the first manager call and restored after the last, also when the dialog ends
  // early with an error.
  ScanSaveDirs(&dirs);
  ScanSelectScannerDialog(owner);
  ScanRestoreDirs(&dirs);
  return 0;
}
