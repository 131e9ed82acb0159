/* Start-up and shut-down of image memory, the DPMI memory report and the
 * debug traces. */
#include "bufint.h"
#include "slottable.h"
#include "standins.h"
#include "appinstance.h"

#include <dpmi.h>

#include <cstring>

BOOL VmReady;
WORD VmBandKb;

void BufTrace(short code) { DbgTrace(code); }

short VmInitTables(void) {
  static bool first = true;
  if (first) {
    VmLoadSettings();
    VmCleanLeftovers();
    first = false;
  }
  if (!SlotBufTable && !(SlotBufTable = SlotTableCreate(sizeof(BUFHEADER), 64)))
    return -1;
  VmOpenSharedSwap();
  if (VmInitEvictList() != 1)
    return -1;
  VmCreatePlaceholders();
  VmReady = TRUE;
  return 1;
}

short VmFreeTables(void) {
  if (!VmReady)
    return -50;
  if (SlotTableDestroy(SlotBufTable))
    SlotBufTable = 0;
  else
    BufTrace(1); /* buffers remain: their table stays */
  VmCloseSwapFiles();
  VmForgetPlaceholders();
  VmFreePool();
  VmFreeEvictList();
  VmCleanLeftovers();
  VmReady = SlotBufTable != 0;
  return 1;
}

short VmInit(void) {
  if (VmReady)
    return 1;
  VmBandKb = 32; /* the band of any processor after the 386 */
  short r = VmInitTables();
  if (r != 1)
    BufTrace(30);
  return r;
}

short VmShutdown(void) { return VmFreeTables(); }

DWORD VmGetDpmiMemory(void) {
  DWORD page = 0;
  DPMIFREEMEMINFO info;
  if (!DpmiGetPageSize(&page) || !DpmiGetFreeMemInfo(&info) || info.dwTotalPhysicalPages == 0xFFFFFFFF)
    return GetFreeSpace(0);
  unsigned long long bytes = (unsigned long long)info.dwTotalPhysicalPages * page;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFF : (DWORD)bytes;
}

namespace {

/* One line of the report: an item of the list box when there is one,
 * and appended to the text with a line end when there is a text. */
void Line(HWND list, LPSTR text, short size, LPCSTR line) {
  if (list)
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line);
  if (!text)
    return;
  int used = lstrlen(text), n = lstrlen(line);
  if (used + n + 2 < size) {
    lstrcat(text, line);
    lstrcat(text, "\r\n");
  }
}

void Say(HWND list, LPSTR text, short size, UINT id, unsigned long a, unsigned long b = 0) {
  char format[128], line[160];
  if (!LoadString(AppInstance, id, format, sizeof format))
    return;
  wsprintf(line, format, a, b);
  Line(list, text, size, line);
}

} // namespace

short VmListDpmiInfo(HWND list, LPSTR text, short size, DWORD FAR *physical) {
  DWORD page = 0;
  DPMIFREEMEMINFO info;
  if (text && size > 0)
    text[0] = '\0';
  if (!DpmiGetPageSize(&page) || !DpmiGetFreeMemInfo(&info))
    return 0;
  char path[260];
  auto kb = [page](DWORD pages) { return (unsigned long)((unsigned long long)pages * page / 1024); };
  Say(list, text, size, 6046, 0);
  Say(list, text, size, 6047, page);
  Say(list, text, size, 6048, info.dwLargestFreeBlock / 1024);
  const DWORD counts[8] = {info.dwMaxUnlockedPages,  info.dwMaxLockedPages,     info.dwLinearSpacePages,
                           info.dwTotalUnlockedPages, info.dwTotalFreePages,      info.dwTotalPhysicalPages,
                           info.dwFreeLinearSpacePages, info.dwPagingFilePages};
  for (int i = 0; i < 8; i++)
    Say(list, text, size, (UINT)(6049 + i), kb(counts[i]), counts[i]);
  Say(list, text, size, 6059, (unsigned long)((VmPool.ram ? VmPool.ram : VmEstimatePool()) / 1024));
  Say(list, text, size, 6060, (unsigned long)(VmPool.blocks * 64));
  if (!LoadString(AppInstance, 6003, path, sizeof path))
    lstrcpy(path, "       "); /* the separating line of seven blanks */
  Line(list, text, size, path);
  GetModuleFileName(AppInstance, path, sizeof path);
  char dir[260];
  lstrcpy(dir, path);
  char *cut = strrchr(dir, '\\');
  if (cut)
    *cut = '\0';
  Line(list, text, size, dir);
  Line(list, text, size, path);
  if (physical)
    *physical = (DWORD)((unsigned long long)info.dwTotalPhysicalPages * page > 0xFFFFFFFFull
                            ? 0xFFFFFFFF
                            : (unsigned long long)info.dwTotalPhysicalPages * page);
  return 1;
}
