/* The system panels of the information popup: the system and memory
 * facts (template 757) with one row per swap directory, shortened below
 * the last row used; and, with the expert switch, the buffer list (9999,
 * one line a buffer, nineteen at most) and the empty panel (9998). */
#include "statpopup.h"

#include "appinstance.h"
#include "scan.h"
#include "standins.h"
#include "units.h"

#include "bufint.h"
#include "bufstore.h"
#include "slottable.h"

#include <dos.h>

#include <cctype>
#include <cstdio>

namespace {

enum : int {
  F_WINDOWS = 121, F_RESOURCES = 122, F_WINFREE = 123, F_PRINTER = 125, F_SCANNER = 126,
  F_SWAPDIR = 127, F_SWAPFREE = 131, F_VM = 135, F_POOLFREE = 136,
};
enum : UINT {
  IDS_ENHANCED = 5889, IDS_STANDARD = 5890, IDS_NONE = 5561, IDS_ENABLED = 5962, IDS_DISABLED = 5963,
  IDS_LIMITED = 5969, IDS_COMPRESSED = 778,
};
constexpr int kSwapRows = 4, kBufferLines = 19;
constexpr DWORD kPoolBlockBytes = 65536;
constexpr char kNoBuffers[] = "No Buffers";

// A missing string leaves the buffer empty, so callers can put it in a field or test its first
// character without checking for failure.
void Load(UINT id, LPSTR out, int size) {
  if (LoadString(AppInstance, id, out, size) <= 0)
    out[0] = 0;
}

/* The template's own text as the format. */
void Format(HWND dlg, int item, int a, int b, LPCSTR s) {
  char fmt[40], text[80];
  GetDlgItemText(dlg, item, fmt, sizeof fmt);
  // All three values are passed whatever the template's text uses; a format with fewer specifiers
  // ignores the rest. Those it has must come in the order int, int, string. Since the result
  // replaces the format in the control, each field can be formatted once per dialog.
  std::snprintf(text, sizeof text, fmt, a, b, s);
  SetDlgItemText(dlg, item, text);
}

void Bytes(HWND dlg, int item, DWORD bytes) {
  char text[40];
  UnitsFormatBytes(bytes, text, sizeof text);
  SetDlgItemText(dlg, item, text);
}

// The pool is created first if it has no table yet. A use count above the block count gives 0
// rather than a negative number, which the caller's cast to DWORD would turn into a huge size.
long PoolFreeBlocks(void) {
  if (!VmPool.table)
    VmPoolCreate();
  long n = VmPool.blocks - VmPool.inUse;
  return n > 0 ? n : 0;
}

void VirtualMemory(HWND dlg) {
  BOOL enable = FALSE, limit = FALSE;
  DWORD maxK = 0;
  VmGetSettings(&enable, &limit, &maxK);
  char text[80], on[24];
  if (!enable) {
    Load(IDS_DISABLED, text, sizeof text);
  } else if (!limit) {
    Load(IDS_ENABLED, text, sizeof text);
  } else {
    // The limited text is itself a format: it takes the "enabled" string, then the limit, with
    // kilobytes divided down to megabytes, so 8192 shows as 8.
    char fmt[40];
    Load(IDS_LIMITED, fmt, sizeof fmt);
    Load(IDS_ENABLED, on, sizeof on);
    std::snprintf(text, sizeof text, fmt, on, (unsigned long)(maxK / 1024));
  }
  SetDlgItemText(dlg, F_VM, text);
}

/* One row per swap directory of more than one character; the rows used. */
int SwapRows(HWND dlg) {
  char dirs[kSwapRows][128];
  VmSwapDirs(2, dirs[0]);
  int row = 0;
  for (int i = 0; i < kSwapRows; i++) {
    // A skipped entry does not advance row, so the rows stay packed: directories in entries 0 and
    // 2 go to fields 127 and 128, with their free space in 131 and 132.
    if (lstrlen(dirs[i]) <= 1)
      continue;
    SetDlgItemText(dlg, F_SWAPDIR + row, dirs[i]);
    // DOS counts drives from 1, so "c:\swap" gives 3; a path without a drive letter gives 0, the
    // default drive.
    BYTE drive = dirs[i][1] == ':' ? (BYTE)(std::toupper((unsigned char)dirs[i][0]) - 'A' + 1) : 0;
    DOSDISKFREE f;
    if (DosGetDiskFree(drive, &f) == 0)
      Bytes(dlg, F_SWAPFREE + row, (DWORD)f.sectorsPerCluster * f.bytesPerSector * f.availClusters);
    row++;
  }
  return row;
}

void FillSystem(HWND dlg) {
  DWORD version = GetVersion(), flags = GetWinFlags();
  char mode[40] = "";
  // Enhanced mode is tested first; with neither flag set the mode stays an empty string.
  if (flags & WF_ENHANCED)
    Load(IDS_ENHANCED, mode, sizeof mode);
  else if (flags & WF_STANDARD)
    Load(IDS_STANDARD, mode, sizeof mode);
  // The low word holds the major version in its low byte and the minor in its high byte: 0x0A03 is
  // passed as 3 and 10.
  Format(dlg, F_WINDOWS, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)), mode);
  Format(dlg, F_RESOURCES, (int)GetFreeSystemResources(0), 0, nullptr);
  Bytes(dlg, F_POOLFREE, (DWORD)PoolFreeBlocks() * kPoolBlockBytes);
  Bytes(dlg, F_WINFREE, GetFreeSpace(0));
  char text[100];
  Load(IDS_NONE, text, sizeof text);
  SetDlgItemText(dlg, F_PRINTER, text);
  // The negative start value makes a call that sets no kind count as no scanner.
  short kind = -1;
  ScanGetSourceInfo(&kind, text, sizeof text);
  if (kind < 0 || !text[0])
    Load(IDS_NONE, text, sizeof text);
  SetDlgItemText(dlg, F_SCANNER, text);
  VirtualMemory(dlg);
  int rows = SwapRows(dlg);
  // With two rows the panel ends below field 128, with none just above field 127; four rows need
  // the full height.
  if (rows > 0 && rows < kSwapRows)
    StatusPopupCutAt(dlg, F_SWAPDIR + rows - 1, TRUE);
  else if (rows == 0)
    StatusPopupCutAt(dlg, F_SWAPDIR, FALSE);
}

void FillBuffers(HWND dlg) {
  int line = 0;
  HGLOBAL record;
  // Each call continues from the id before. A buffer whose header cannot be locked takes no line,
  // so the numbering has no gaps.
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &record); id > 0 && line < kBufferLines;
       id = SlotNext(SLOT_KIND_BUFFERS, id, &record)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    // One bit stays 1; other depths round up to whole bytes, so 4 becomes 8 and 15 becomes 16.
    short bits = h->bits == 1 ? 1 : (short)((h->bits + 7) / 8 * 8);
    // Copied while the header is locked; h must not be used after the unlock.
    short opens = h->opens;
    BufUnlockHdr(id);
    LONG size = 0;
    short pct = BufGetResidentPercent(id, &size, nullptr);
    char text[160];
    std::snprintf(text, sizeof text, "[%d] hBuf=%d, w=%d, h=%d, BitsPerPixel=%d, lSize %ld (%d%% in RAM), RefCount %u",
                  line + 1, id, BufGetInfo(id, 1), BufGetInfo(id, 2), bits, (long)size, pct, (unsigned)opens);
    SetDlgItemText(dlg, STATPOP_FIRST_FIELD + line, text);
    line++;
  }
  if (line == 0) {
    SetDlgItemText(dlg, STATPOP_FIRST_FIELD, kNoBuffers);
    line = 1;
  }
  StatusPopupCutAt(dlg, STATPOP_FIRST_FIELD + line - 1, TRUE);
}

} // namespace

BOOL CALLBACK DLGPROCSTATUSSYSTEMINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    StatusPopupSetFont(dlg);
    // WM_INITDIALOG arrives inside CreateDialog, so StatusPopupShow must have set the mode by
    // then. The empty mode fills nothing.
    if (StatusPopup.mode == STATPOP_MODE_SYSTEM)
      FillSystem(dlg);
    else if (StatusPopup.mode == STATPOP_MODE_BUFFERS)
      FillBuffers(dlg);
    return TRUE;
  case WM_CTLCOLOR:
    // Here the low word of lParam is the control's window. The brush returned still belongs to the
    // popup record and is deleted there.
    return (BOOL)(UINT)StatusPopupColors((HDC)wParam, (HWND)LOWORD(lParam));
  default:
    return FALSE;
  }
}
