/* The DPMI host's memory services, as the old programs reached them with
 * interrupt 31h: the page size (function 0604h) and the free-memory
 * information record (function 0500h). The figures come from the Linux
 * kernel's account of memory. So that a page count times the page size
 * fits a LONG, as programs of the time assumed, every count is held to
 * 0x7FFFFFFF bytes' worth of pages.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 48-byte record of function 0500h. Counts are in pages; the host
 * sets fields it cannot report to 0xFFFFFFFF. */
typedef struct tagDPMIFREEMEMINFO {
  DWORD dwLargestFreeBlock;      /* bytes */
  DWORD dwMaxUnlockedPages;      /* largest unlocked allocation */
  DWORD dwMaxLockedPages;        /* largest locked allocation */
  DWORD dwLinearSpacePages;      /* size of the linear address space */
  DWORD dwTotalUnlockedPages;
  DWORD dwTotalFreePages;
  DWORD dwTotalPhysicalPages;
  DWORD dwFreeLinearSpacePages;
  DWORD dwPagingFilePages;       /* size of the paging file or partition */
  DWORD dwReserved[3];           /* always 0xFFFFFFFF */
} DPMIFREEMEMINFO, *LPDPMIFREEMEMINFO;

/* Function 0604h: TRUE and the page size in bytes. */
BOOL DpmiGetPageSize(LPDWORD lpdwPageSize);
/* Function 0500h: TRUE and the record filled; FALSE (record untouched)
 * when the figures cannot be read. */
BOOL DpmiGetFreeMemInfo(LPDPMIFREEMEMINFO lpInfo);

#ifdef __cplusplus
}
#endif
