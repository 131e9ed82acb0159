/* The records and internal operations shared by the files of the paged
 * image store. Nothing outside app/imagestore includes this. */
#pragma once

#include "bufstore.h"

/* Swap states (strip table A). */
#define SWAP_NONE 0   /* no copy in swap storage */
#define SWAP_DIRTY 1  /* the resident data is newer */
#define SWAP_CLEAN 2  /* swap storage holds the same data */
#define SWAP_SHARED 4 /* the data is still the copy-on-write source's */

/* Content flags (strip table B). */
#define STRIP_FILL 0     /* still equals the fill value */
#define STRIP_DATA 2     /* holds data of its own */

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
};

/* The strip pool. */
typedef struct tagSTRIPPOOL {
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

/* Program-wide switches. */
extern BOOL VmReady;          /* the buffer table is made */
extern BOOL VmTempBuffers;    /* new buffers are temporary buffers */
extern short VmCreating;      /* buffer being created or made resident */
extern BOOL VmPinning;        /* a band is being locked */
extern short VmBufCount;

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
void BufGiveBlock(BUFHEADER *h, short strip);

/* Swap storage (swapfile.cpp, tempreg.cpp). */
short VmCreateSwapFile(LPSTR path, DWORD bytes, BOOL create);
short VmAttachSwap(BUFHEADER *h);
short VmEnsureSwap(BUFHEADER *h);
void VmDetachSwap(BUFHEADER *h);
short VmReadStrip(BUFHEADER *h, short strip);
short VmWriteStrip(BUFHEADER *h, short strip);
short VmHasRoom(DWORD bytes);
short VmNewSwapFileName(LPSTR dir, DWORD bytes);
short VmTempRegistryOp(short op, LPCSTR name);
void VmCleanLeftovers(void);

/* Eviction (bufevict.cpp). */
short VmGetBlockFor(BUFHEADER *h, short strip);
HGLOBAL VmStealBlock(short requester, BOOL allowExtra);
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

/* Traces of the image memory; recorded only. */
void BufTrace(short code);
