/* The Virtual Memory Management dialog: swap files on or off, their size
 * limit, the four swap directories and the size of the strip pool. OK
 * checks every field before anything is written, so that a refused field
 * leaves KORVA.INI and the pool as they were and the dialog open. */
#include "bufint.h"
#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "standins.h"
#include "../res/resource.h"

namespace {

constexpr WORD kHelpContext = 45077;
constexpr LONG kMinPoolK = 512;
constexpr LONG kMaxLimitMb = 999999;
constexpr LONG kDefaultLimitMb = 100; /* used when the limit is off and its field unreadable */
constexpr int kSwapDirChars = 59;     /* the longest VM0..VM3 entry */

/* The pool size's range, fixed when the dialog opens. */
LONG gMaxPoolK;

LONG Round64(LONG k) { return (k + 32) / 64 * 64; }

/* The largest pool the machine can give now: what the pool holds plus the
 * free memory, less a margin for the system, and never more than twice
 * the estimate. */
LONG MaxPoolK(void) {
  long long k = (long long)VmPool.blocks * 64 + GetFreeSpace(0) / 1024 - 1800;
  LONG max = Round64(k > 0x7FFFFFC0LL ? 0x7FFFFFC0 : (LONG)(k < 0 ? 0 : k));
  if (max < kMinPoolK)
    max = kMinPoolK;
  LONG twice = Round64(2 * (VmEstimatePool() / 1024));
  return max < twice ? max : twice;
}

LONG ClampPoolK(LONG k) { return k < kMinPoolK ? kMinPoolK : k > gMaxPoolK ? gMaxPoolK : k; }

void SetNumber(HWND dialog, int item, LONG value) {
  char text[16];
  wsprintf(text, "%ld", value);
  SetDlgItemText(dialog, item, text);
}

/* Greys what virtual memory switched off makes meaningless. */
void ShowEnabled(HWND dialog) {
  BOOL on = !IsDlgButtonChecked(dialog, IDC_VMDISABLE);
  for (int i = 0; i < 4; i++)
    EnableWindow(GetDlgItem(dialog, IDC_VMSWAPDIR0 + i), on);
  EnableWindow(GetDlgItem(dialog, IDC_VMSWAPGROUP), on);
  EnableWindow(GetDlgItem(dialog, IDC_VMLIMIT), on);
  EnableWindow(GetDlgItem(dialog, IDC_VMLIMITMB), on && IsDlgButtonChecked(dialog, IDC_VMLIMIT));
}

void InitDialog(HWND dialog) {
  VmPoolCreate();
  char dirs[4][128];
  VmSwapDirs(2, dirs[0]);
  for (int i = 0; i < 4; i++) {
    SendDlgItemMessage(dialog, IDC_VMSWAPDIR0 + i, EM_LIMITTEXT, kSwapDirChars, 0);
    SetDlgItemText(dialog, IDC_VMSWAPDIR0 + i, dirs[i]);
  }
  BOOL enable, limit;
  DWORD maxK;
  VmGetSettings(&enable, &limit, &maxK);
  CheckDlgButton(dialog, IDC_VMDISABLE, !enable);
  CheckDlgButton(dialog, IDC_VMLIMIT, limit);
  char text[32];
  wsprintf(text, "%lu", (unsigned long)(maxK / 1024));
  SetDlgItemText(dialog, IDC_VMLIMITMB, text);
  gMaxPoolK = MaxPoolK();
  wsprintf(text, "K (%ld..%ld)", kMinPoolK, gMaxPoolK);
  SetDlgItemText(dialog, IDC_VMPOOLRANGE, text);
  LONG poolK = VmPool.blocks * 64;
  SetNumber(dialog, IDC_VMPOOLKB, poolK < gMaxPoolK ? poolK : gMaxPoolK);
  ShowEnabled(dialog);
}

/* The swap directory of edit i without its surrounding blanks. */
void ReadSwapDir(HWND dialog, int i, LPSTR out) {
  char text[128];
  GetDlgItemText(dialog, IDC_VMSWAPDIR0 + i, text, sizeof text);
  LPSTR p = text;
  while (*p == ' ')
    p++;
  int n = lstrlen(p);
  while (n > 0 && p[n - 1] == ' ')
    p[--n] = '\0';
  lstrcpy(out, p);
}

/* The drive letter a directory starts with, upper-cased. */
char DriveOf(LPCSTR dir) {
  char c[2] = {dir[0], '\0'};
  AnsiUpper(c);
  return c[0];
}

/* Each directory must take a file, and each must be on a drive of its
 * own: two swap files on one drive only compete for its room. */
BOOL CheckSwapDirs(HWND dialog, char dirs[4][128]) {
  for (int i = 0; i < 4; i++) {
    ReadSwapDir(dialog, i, dirs[i]);
    char probe[160];
    lstrcpy(probe, dirs[i]);
    if (dirs[i][0] && VmTestDirectory(probe) != 1) {
      MsgBoxById(dialog, 406, (LPARAM)dirs[i], 0);
      DlgFocusItem(dialog, IDC_VMSWAPDIR0 + i);
      return FALSE;
    }
  }
  for (int i = 0; i < 4; i++)
    for (int j = i + 1; j < 4; j++)
      if (dirs[i][0] && dirs[j][0] && DriveOf(dirs[i]) == DriveOf(dirs[j])) {
        MsgBoxById(dialog, 5844, 0, 0);
        DlgFocusItem(dialog, IDC_VMSWAPDIR0 + j);
        return FALSE;
      }
  return TRUE;
}

/* OK: every field checked first, then written; FALSE keeps the dialog. */
BOOL Commit(HWND dialog) {
  BOOL enable = !IsDlgButtonChecked(dialog, IDC_VMDISABLE);
  BOOL limit = IsDlgButtonChecked(dialog, IDC_VMLIMIT);
  char dirs[4][128];
  if (enable && !CheckSwapDirs(dialog, dirs))
    return FALSE;
  LONG mb = VmReadULongField(dialog, IDC_VMLIMITMB, 1, kMaxLimitMb, limit);
  if (mb < 0) {
    if (limit) {
      DlgFocusItem(dialog, IDC_VMLIMITMB);
      return FALSE;
    }
    mb = kDefaultLimitMb;
  }
  LONG poolK = VmReadULongField(dialog, IDC_VMPOOLKB, kMinPoolK, gMaxPoolK, TRUE);
  if (poolK < 0) {
    DlgFocusItem(dialog, IDC_VMPOOLKB);
    return FALSE;
  }
  if (enable)
    VmSwapDirs(1, dirs[0]);
  VmSaveSettings(enable, limit, (DWORD)mb * 1024);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  VmResizePoolKb(poolK, TRUE);
  SetCursor(old);
  return TRUE;
}

} // namespace

BOOL CALLBACK VmDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    InitDialog(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDC_VMDISABLE:
    case IDC_VMLIMIT:
      ShowEnabled(dialog);
      return TRUE;
    case IDC_VMDEFAULT:
      SetNumber(dialog, IDC_VMPOOLKB, ClampPoolK(VmEstimatePool() / 1024));
      return TRUE;
    case IDOK:
      if (Commit(dialog))
        EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 2);
      return TRUE;
    }
    break;
  }
  return FALSE;
}

short VmRunDialog(HWND owner) {
  WORD oldHelp = HelpContext;
  HelpContext = kHelpContext;
  int r = DlgRunModal(AppInstance, IDD_VIRTUALMEMORY, owner, VmDialogProc);
  HelpContext = oldHelp;
  if (r != 1)
    return 2;
  char ini[260];
  VmGetIniPath(ini);
  VmCheckFileWritable(ini);
  return 1;
}
