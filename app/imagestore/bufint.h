/* The records and internal operations shared by the files of the paged
 * image store. Nothing outside app/imagestore includes this. */
#pragma once

#include "bufstore.h"

/* Swap states (strip table A). */
#define SWAP_NONE 0   /* no copy in swap storage */
#define SWAP_DIRTY 1  /* the resident data is newer */
#define SWAP_CLEAN 2  /* swap storage holds the same data */
#define SWAP_SHARED 4 /* the data is still the copy-on-write source's */

/* A write lock whose caller rewrites every byte of the strip at once:
 * as BUF_WRITEONLY, and a copy-on-write strip is not copied first. */
#define BUF_REPLACE 3

/* Content flags (strip table B). */
#define STRIP_FILL 0     /* still equals the fill value */
#define STRIP_DATA 2     /* holds data of its own */
#define STRIP_PLANAR 1   /* holds three planes still to be interleaved */

typedef struct tagSTRIPA {
  WORD swapState;   /* SWAP_... */
  HGLOBAL block;    /* pool block, 0 when not resident */
  LPBYTE addr;      /* its address, null when not resident */
} STRIPA;

typedef struct tagSTRIPB {
  WORD content;     /* STRIP_... */
  WORD locks;       /* lock count */
  LONG offset;      /* place in swap storage, -1 none */
} STRIPB;

typedef struct tagBUFHEADER BUFHEADER;
struct tagBUFHEADER {
  /* public part, the 14 words of BufGetInfo */
  short bits;
  short width;
  short height;
  short planes;
  short align;
  WORD stripBytes;
  WORD stripBytes2;
  short strips;
  short rowsPerStrip;
  short rowsLast;
  WORD stride;
  WORD tag;
  short kind;
  short reserved;
  /* private part */
  char swapPath[120];   /* private swap file, "" none */
  HFILE swapFile;       /* above 0 with swap storage */
  short id;
  WORD changes;         /* +1 per open or lock for writing; wraps */
  DWORD accesses;       /* strip locks that reached the tables */
  short opens;          /* open accessors */
  short resident;       /* strips holding a pool block */
  short locked;         /* strips with a lock count, plus window reserves */
  HGLOBAL valueRow;     /* uniform: one row of the value */
  LPBYTE valueAddr;
  HGLOBAL tempStrip;    /* uniform: a strip repeating the value row */
  LPBYTE tempAddr;
  HGLOBAL tableA;
  STRIPA *a;
  HGLOBAL tableB;
  STRIPB *b;
  short materialised;   /* strips with data of their own since the last fill */
  HGLOBAL fillStrip;    /* one strip of fill rows */
  LPBYTE fillAddr;
  BOOL keep;            /* keep resident */
  BOOL evictFirst;
  BOOL recycle;         /* eviction took blocks from this buffer */
  BOOL noRecycle;
  short lastLocked;     /* last strip locked */
  /* copy-on-write: as a target, the source and the shared rectangle */
  short srcId;
  short shareLeft;
  short shareTop;
  short shareWidth;
  short shareHeight;
  BOOL shareWhole;      /* the rectangle is the whole source: strip i = strip i */
  /* as a source: up to two targets */
  short tgtId[2];
  DWORD created;        /* seconds of the run-time clock */
  short origin;
  BOOL fillPending;     /* the fill strip could not be had */
  BYTE fillValue[6];
  BOOL openedForWrite;
  /* pinned bands */
  short pinFirst;       /* first pinned row, -1 none */
  short pinEnd;         /* end of the pinned rows (exclusive) */
  HGLOBAL pinTable;     /* row addresses, then one flag per strip */
  LPBYTE *pinAddr;      /* one address per row, null outside the band */
  BYTE *pinFlags;       /* 1 for a strip the pin holds locked */
  short pinBudget;      /* strips that may be locked for a band */
  /* swap storage kinds besides a private file */
  BOOL sharedSlots;     /* every strip has a slot of the shared swap file */
  BOOL lazySlots;       /* shared-file slots taken only when a strip leaves */
  BOOL prefersShared;   /* a small temporary buffer: shared slots first */
  BOOL onOverflow;      /* strips live in slots of the overflow file */
  /* whole-buffer row table: every row's address while all strips stay */
  BOOL rowTableInUse;
  HGLOBAL rowTable;
  LPBYTE *rowAddr;
  BOOL rowWritten;      /* handed out for writing: strips count as dirty */
  /* planar strips: one strip-sized block for the interleaving */
  HGLOBAL planarBlock;
  LPBYTE planarAddr;
  /* a strip read for painting without taking a pool block */
  HGLOBAL paintBlock;
  LPBYTE paintAddr;
  /* the row range kept locked by BufLockRowRange, -1 none */
  short rangeFirst;
  short rangeLast;
};

/* The strip pool. */
typedef struct tagSTRIPPOOL {
  LONG ram;             /* bytes of memory the report shows for the pool */
  HGLOBAL table;        /* block handles; 0 = handed out */
  HGLOBAL *entries;     /* the table, locked */
  long capacity;        /* entries */
  long blocks;          /* N */
  long inUse;
  long hint;            /* no free entry lies below */
  BOOL changed;
} STRIPPOOL;
extern STRIPPOOL VmPool;

/* The [VirMem] settings. */
typedef struct tagVMCONFIG {
  DWORD minDisk;        /* bytes to leave free on a swap drive */
  BOOL enable;          /* swap files allowed */
  BOOL limit;           /* enforce maxK */
  DWORD maxK;           /* largest total of swap files, kilobytes */
  long poolBlocks;      /* from ImgMemSize, 0 when absent */
  char dirs[4][128];    /* VM0..VM3 as read ("*..." switched off) */
  DWORD usedK;          /* kilobytes in swap files now */
} VMCONFIG;
extern VMCONFIG VmConfig;

/* The shared swap file, open from start to exit: 64 K slots handed to
 * small temporary buffers at once, or to lazily swapped buffers one
 * evicted strip at a time out of a reserve. */
#define VM_SLOT_BYTES 65536L
typedef struct tagSWAPFILE {
  char path[100];
  HFILE file;           /* above 0 while open */
  short slots;          /* S */
  LONG map[64];         /* offset while free, -1 taken */
  short freeSlots;
  short reserveTarget;  /* R */
  short reserve;        /* slots still promised to lazy buffers */
} SWAPFILE;
extern SWAPFILE VmSharedSwap;

/* The overflow file: 64 K slots shared by buffers of fewer than 5 strips,
 * grown slot by slot, deleted with its last slot. */
#define VM_OVERFLOW_SLOTS 256
typedef struct tagOVERFLOWSWAPFILE {
  char path[100];
  HFILE file;           /* 0 when none */
  LONG map[VM_OVERFLOW_SLOTS];
  short freeSlots;
  short usedSlots;
} OVERFLOWSWAPFILE;
extern OVERFLOWSWAPFILE VmOverflow;

/* One entry of the eviction candidate list. */
typedef struct tagEVICTCANDIDATE {
  short id;             /* buffer, 0 for an empty entry */
  short priority;       /* lower is evicted first */
} EVICTCANDIDATE;

/* Program-wide switches. */
extern BOOL VmReady;          /* the buffer table is made */
extern short VmCreating;      /* buffer being created or made resident */
extern BOOL VmPinning;        /* a band is being locked */
extern short VmBufCount;
extern short VmPaintMode;     /* 0 normal, 1 painting the active view, 2 another view */

/* Pool (vmpool.cpp). */
short VmPoolCreate(void);
HGLOBAL VmTakeBlock(LPBYTE *addr);
short VmReturnBlock(HGLOBAL block, BOOL unlock);
long VmFreeBlocks(void);
void VmFreePool(void);

/* Settings (vmsettings.cpp). */
void VmLoadSettings(void);
short VmReadSwapDir(LPSTR out, short n);
void VmWritePoolSize(void);
/* "KORVA.INI" in the Windows directory. */
void VmGetIniPath(LPSTR out);
short VmTestDirectory(LPSTR dir);
/* The Virtual Memory dialog (vmdialog.cpp): 1 after OK, 2 cancelled. */
short VmRunDialog(HWND owner);
BOOL CALLBACK VmDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Buffers (buffer.cpp, bufstrip.cpp). */
BUFHEADER *BufLockHdr(short id);
void BufUnlockHdr(short id);
LPBYTE BufLockStripAt(BUFHEADER *h, short strip, short mode, short *err);
short BufUnlockStripAt(BUFHEADER *h, short strip);
/* Bytes of a strip: the last one is shorter. */
DWORD BufStripSize(const BUFHEADER *h, short strip);
short BufRowsIn(const BUFHEADER *h, short strip);
short BufSettlePending(BUFHEADER *h, short mode);
short BufMakePaged(BUFHEADER *h);
/* Frees the block of painting's temporary reads. */
void BufFreePaintBlock(BUFHEADER *h);
void BufGiveBlock(BUFHEADER *h, short strip);
void BufDropFillStrip(BUFHEADER *h);
/* Unlocks and frees a locked block; the handle (and address) become 0. */
void VmFreeLocked(HGLOBAL *h, LPBYTE *addr);

/* Swap storage (swapfile.cpp, swapshared.cpp, tempreg.cpp). Creation
 * modes: -1 always (shared file, placeholders), 0 only check for room,
 * 1 a private swap file. */
short VmCreateSwapFile(LPSTR path, DWORD bytes, short mode);
short VmAttachSwap(BUFHEADER *h);
short VmEnsureSwap(BUFHEADER *h, BOOL noLazy);
short VmOpenPrivateSwap(BUFHEADER *h);
void VmDetachSwap(BUFHEADER *h);
short VmOpenSharedSwap(void);
short VmTakeSharedSlots(BUFHEADER *h);
short VmUseLazySlots(BUFHEADER *h);
HGLOBAL VmAssignLazySlot(BUFHEADER *h, short strip);
void VmClearLazySlots(BUFHEADER *h);
void VmReleaseSlot(BUFHEADER *h, short strip);
short VmAdoptOverflowFile(BUFHEADER *h);
short VmUseOverflowFile(BUFHEADER *h);
void VmReturnOverflowSlots(BUFHEADER *h);
void VmCloseSwapFiles(void);
LONG VmReadBlock(HFILE file, LPBYTE memory, LONG bytes);
LONG VmWriteBlock(HFILE file, const BYTE *memory, LONG bytes);
void VmCreatePlaceholders(void);
void VmForgetPlaceholders(void);
LPCSTR VmPlaceholderPath(short n);
/* Writes a resident strip at its offset whatever its swap state. */
short VmPutStrip(BUFHEADER *h, short strip);
void VmTrackCompressedDrive(BUFHEADER *h);
short VmReadStrip(BUFHEADER *h, short strip);
short VmWriteStrip(BUFHEADER *h, short strip);
short VmNewSwapFileName(LPSTR dir, DWORD bytes);
short VmTempRegistryOp(short op, LPCSTR name);
void VmCleanLeftovers(void);

/* Eviction (bufevict.cpp). */
short VmGetBlockFor(BUFHEADER *h, short strip);
HGLOBAL VmStealBlock(short requester, BOOL allowExtra);
short VmCollectVictims(short requester, short pass, short listSize);
HGLOBAL VmEvictFromList(short requester, short count, BOOL allowExtra);
short VmStealOwnBlock(BUFHEADER *h, short strip);
short VmPoolHasSpare(short requester);
short VmGiveAllBlocks(BUFHEADER *h);
/* The candidate list, for tests: its entries after the last collection. */
const EVICTCANDIDATE *VmCandidates(void);
short VmInitEvictList(void);
void VmFreeEvictList(void);
short VmFlushSomeStrips(BUFHEADER *h, short most, BOOL giveBack);
short VmRecycleBlock(BUFHEADER *h, short from, short to, short mode);

/* Copy-on-write (bufshare.cpp). */
short VmMaterialiseShared(BUFHEADER *h, short strip);
short VmCopyFromParent(BUFHEADER *src, short strip);
void VmDetachShares(BUFHEADER *h);
short VmEndShare(BUFHEADER *h);
void VmEndSharesIfCopied(BUFHEADER *h);
/* Every share h takes part in ends with its own copies made. */
void VmEndSharesOf(BUFHEADER *h);

/* Whole-buffer row tables and access counting (bufrowtab.cpp). */
short VmBuildRowTable(BUFHEADER *h, short mode, BOOL *flag, LPBYTE **table);
void VmDropRowTable(BUFHEADER *h);
LPBYTE BufLockStripFast(BUFHEADER *h, short strip, short mode, short *err);
short BufBeginAccess(BUFHEADER *h, short mode);
void BufEndAccess(BUFHEADER *h);
void BufCheckCounters(BUFHEADER *h);
void VmReleaseRowRange(BUFHEADER *h);
void VmFreeFillStrip(BUFHEADER *h);

/* Pinned bands (bufpin.cpp). */
void VmBuildPinTable(BUFHEADER *h, short *first, short *end);
short VmPinCovers(BUFHEADER *h, short first, short end);
void VmPinReset(BUFHEADER *h, BUFHEADER *other, BOOL freeTables);
void VmPinRelease(BUFHEADER *h, BUFHEADER *other);

/* Planar strips (bufplanar.cpp). */
short BufConvertPlanarStrip(BUFHEADER *h, short strip);

/* Traces of the image memory; recorded only. */
void BufTrace(short code);
