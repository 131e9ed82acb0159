/* The DPMI host's page size and free-memory record, from the kernel's
 * account of memory. Physical memory is the machine's RAM, the paging file
 * its swap space; unlocked pages are those not pinned by mlock. */
#include <dpmi.h>

#include "internal/meminfo.h"

#include <unistd.h>

#include <algorithm>

namespace {

DWORD PageSize() {
  long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? DWORD(size) : 4096;
}

DWORD Pages(uint64_t bytes, DWORD page) {
  return DWORD(std::min<uint64_t>(bytes, lv::kMaxReportedBytes) / page);
}

} // namespace

extern "C" {

BOOL DpmiGetPageSize(LPDWORD lpdwPageSize) {
  if (!lpdwPageSize)
    return FALSE;
  *lpdwPageSize = PageSize();
  return TRUE;
}

BOOL DpmiGetFreeMemInfo(LPDPMIFREEMEMINFO lpInfo) {
  lv::MemInfo mi;
  if (!lpInfo || !lv::ReadMemInfo(&mi))
    return FALSE;
  DWORD page = PageSize();
  uint64_t virtFree = mi.available + mi.swapFree;
  DPMIFREEMEMINFO r;
  r.dwLargestFreeBlock = DWORD(std::min<uint64_t>(virtFree, lv::kMaxReportedBytes));
  r.dwMaxUnlockedPages = Pages(virtFree, page);
  r.dwMaxLockedPages = Pages(mi.available, page);
  r.dwLinearSpacePages = Pages(mi.total + mi.swapTotal, page);
  r.dwTotalUnlockedPages = Pages(mi.total - std::min(mi.locked, mi.total), page);
  r.dwTotalFreePages = Pages(mi.available, page);
  r.dwTotalPhysicalPages = Pages(mi.total, page);
  r.dwFreeLinearSpacePages = Pages(virtFree, page);
  r.dwPagingFilePages = Pages(mi.swapTotal, page);
  r.dwReserved[0] = r.dwReserved[1] = r.dwReserved[2] = 0xFFFFFFFF;
  *lpInfo = r;
  return TRUE;
}

} // extern "C"
