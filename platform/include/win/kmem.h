/* Global and local memory.
 *
 * Every block is named by a 16-bit handle, fixed blocks included. Memory is
 * flat: GlobalLock gives the block's address, which stays valid while the
 * block is locked and is not moved. A moveable block that is not locked may
 * move when it is reallocated, so the address GlobalLock gives afterwards
 * may differ; a fixed or locked block is resized only in place unless the
 * reallocation passes GMEM_MOVEABLE. The old 64 KB and 16 MB limits do not
 * apply; a block may be as large as memory allows.
 *
 * Bad handles get the documented failure results (NULL or 0) and never
 * touch memory.
 */
#pragma once

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* GlobalFlags results: the lock count in the low byte, then these. */
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

/* A block of dwBytes; 0 bytes with GMEM_MOVEABLE gives a block that is
 * already discarded (GlobalReAlloc brings it back). NULL on failure. */
HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD dwBytes);
/* Resizes a block and keeps its handle, or with GMEM_MODIFY changes only
 * its flags (GMEM_DISCARDABLE; GMEM_MOVEABLE makes a fixed block
 * moveable). Size 0 with GMEM_MOVEABLE discards an unlocked discardable
 * block. GMEM_ZEROINIT clears what a block grows by. A discarded block is
 * brought back by any size above 0. NULL on failure; the block is then
 * unchanged. */
HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD dwBytes, UINT fuAlloc);
/* The block's address; counts one more lock on a moveable block. NULL for a
 * bad handle or a discarded block. */
void *GlobalLock(HGLOBAL hglb);
/* FALSE when the lock count reached 0 (or the handle is bad), TRUE while
 * the block stays locked and for fixed blocks. */
BOOL GlobalUnlock(HGLOBAL hglb);
/* NULL on success; the handle itself when it is bad or the block locked. */
HGLOBAL GlobalFree(HGLOBAL hglb);
/* The block's size in bytes; 0 for a bad handle or a discarded block. */
DWORD GlobalSize(HGLOBAL hglb);
/* Lock count in the low byte with GMEM_DISCARDABLE, GMEM_DISCARDED and
 * GMEM_DDESHARE; 0 for a bad handle. */
UINT GlobalFlags(HGLOBAL hglb);
/* The handle of the block that starts at lpMem, in the low word, and its
 * selector (here the same value) in the high word; 0 when no block we
 * issued starts there. Flat memory: the address stands for the selector. */
DWORD GlobalHandle(LPCVOID lpMem);
/* The largest block that could be allocated now, in bytes. */
DWORD GlobalCompact(DWORD dwMinFree);
#define GlobalDiscard(h) GlobalReAlloc((h), 0L, GMEM_MOVEABLE)

/* Free global memory in bytes, from the machine's available memory, at most
 * 0x7FFFFFFF so that LONG arithmetic on it stays positive. */
DWORD GetFreeSpace(UINT fuFlags);

/* Copies cbCopy bytes; overlapping ranges are copied as if through a
 * buffer. Nothing happens for a null pointer or a count below 1. */
void hmemcpy(void *lpvDest, const void *lpvSource, LONG cbCopy);

/* A fixed block in the DOS memory below 1 MB, as the real-mode transfer
 * buffers of the old platform: the selector in the low word, the
 * real-mode paragraph in the high word; 0 when cbAlloc is 0 or the 576 KB
 * of DOS memory do not have room. The selector is a global handle of the
 * block: GlobalLock(LOWORD(result)) gives its address. */
DWORD GlobalDosAlloc(DWORD cbAlloc);
/* 0 on success, the selector when it names no DOS block. */
UINT GlobalDosFree(UINT uSelector);

/* The local heap: the same blocks under their own handle kind. */
HLOCAL LocalAlloc(UINT fuAlloc, UINT fuBytes);
HLOCAL LocalReAlloc(HLOCAL hloc, UINT fuNewSize, UINT fuFlags);
void *LocalLock(HLOCAL hloc);
BOOL LocalUnlock(HLOCAL hloc);
HLOCAL LocalFree(HLOCAL hloc);
UINT LocalSize(HLOCAL hloc);

/* The data segment never moves here; kept for code that locks it. */
#define LockData(dummy) ((void)(dummy))
#define UnlockData(dummy) ((void)(dummy))
