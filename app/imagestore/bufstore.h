/* The paged image store: the strip pool, image buffers made of strips,
 * their swap files, eviction, row cursors and copy-on-write copies.
 *
 * A buffer is named by its id (its slot in SlotBufTable). Its rows are
 * grouped into strips of at most 65,496 bytes; a strip is resident in one
 * 65,504-byte block of the strip pool, held in the buffer's swap file, still
 * equal to the buffer's fill value (no storage at all), or still shared with
 * the buffer it was copied from. Every pixel access goes through a strip
 * lock, which pages the strip in and keeps it resident until the unlock.
 *
 * Results are 16-bit codes: 1 or an id on success, 0 for nothing done, a
 * negative error code on failure (-1 no memory, -2 no disk room, -3 swap
 * read error, -4 swap write error, -7 swap file not created, -29 too many
 * strips, -35 too wide, -50 not initialised, -52 invalid parameter, -82 no
 * block for a strip).
 */
#pragma once

#include <windows.h>

/* Storage kinds (BufGetInfo index 12). */
#define BUF_KIND_PAGED 1
#define BUF_KIND_EXPORT_FILE 2
#define BUF_KIND_EXPORT_RESIDENT 3
#define BUF_KIND_UNIFORM 4

/* Creation flags. */
#define BUF_CREATE_UNIFORM 4
#define BUF_CREATE_ZERO 8

/* Strip lock and row cursor modes. */
#define BUF_READ 0
#define BUF_READWRITE 1
#define BUF_WRITEONLY 2
#define BUF_ROWS_PRIVATE 0x8000
#define BUF_ROWS_WIDEN 0x4000

#define VM_BLOCK_BYTES 65504u   /* one pool block */
#define BUF_MAX_STRIP 65496u    /* the largest strip and row stride */
#define BUF_MAX_STRIP_ROWS 8000
#define BUF_MAX_STRIPS 8192

/* Program start and exit of image memory. VmInitTables and VmFreeTables
 * are their cores: tables, settings, the shared swap file, placeholders. */
short VmInit(void);
short VmShutdown(void);
short VmInitTables(void);
short VmFreeTables(void);

/* The strip pool and the [VirMem] settings of KORVA.INI. */
LONG VmEstimatePool(void);
short VmResizePool(long blocks, BOOL report);
short VmResizePoolKb(long kilobytes, BOOL report);
/* 1 when the pool holds at least twice blocks, 2 at least blocks, else 0. */
short VmMemoryFit(long blocks);
/* Gives memory back when the system runs short: before the message loop
 * (trim) and on WM_COMPACTING (shrink by 4 blocks). */
short VmTrimPool(void);
short VmShrinkPool(void);
/* Kilobytes per processing band, set by VmInit. */
extern WORD VmBandKb;
short VmGetSettings(BOOL FAR *enable, BOOL FAR *limit, DWORD FAR *maxK);
short VmSaveSettings(BOOL enable, BOOL limit, DWORD maxK);
short VmWriteSwapDir(LPCSTR dir, short n);
/* Mode 1 writes the four 128-byte entries, mode 2 reads them (switched-off
 * and unusable directories read as ""); -52 for another mode. */
short VmSwapDirs(short mode, LPSTR dirs);
/* Operation 1 writes the swap directories (data: four 128-byte strings),
 * 2 reads them, 4 runs the Virtual Memory dialog; else -52. */
short VmSettings(HWND owner, short op, LPSTR data);
/* The Windows directory, a backslash unless it is a root, and name. */
void VmWinDirPath(LPSTR out, LPCSTR name);
/* A dialog field of digits only, not 0, within min..max; else -1 (with
 * message 2003 or 2014 when reporting). */
LONG VmReadULongField(HWND dialog, short item, LONG min, LONG max, BOOL report);
/* Physical memory in bytes. */
DWORD VmGetDpmiMemory(void);
/* The DPMI memory report for the system information dialog; 1, or 0 when
 * DPMI fails. The lines become items of the list box (when not 0) and go
 * into text (when not null), each ended by CR LF there. */
short VmListDpmiInfo(HWND list, LPSTR text, short size, DWORD FAR *physical);

/* Buffers. */
short BufCreateEx(HINSTANCE instance, short bits, short width, short height, short planes, short align,
                  WORD flags, WORD unused);
short BufCreate(short bits, short width, short height, short planes, short align, WORD flags);
short BufCreateTemp(short bits, short width, short height, short planes, short align, WORD flags);
short BufFree(short id);
short BufDestroy(short id);
/* Public header word 0..13: bits, width, height, planes, alignment, strip
 * bytes (twice), strips, rows per strip, rows in the last strip, stride,
 * user tag, storage kind, 0. -52 for another index or a bad id. */
short BufGetInfo(short id, short index);
short BufGetHeader(short id, WORD FAR *out14);
short BufTag(short id, short mode, WORD FAR *value);
short BufSameFormat(short a, short b);
short BufGetSize(short id, short FAR *width, short FAR *height, short FAR *bytesPerPixel);
LONG BufGetDataSize(short id);
short BufGetResidentPercent(short id, LONG FAR *dataSize, short FAR *swapDrive);
LONG BufGetStamp(short id);
short BufStampChanged(short id, short stampId, WORD stampCounter);
short BufGetChangeInfo(short id, WORD FAR *counter, DWORD FAR *created);
LONG BufGetAccessCount(short id);
short BufEnumNext(short unused, short index, short FAR *id, short unused2);

/* Strips. BufLockStrip answers the strip's address, or an error code
 * turned into a small address (BufLockError tells it). */
LPBYTE BufLockStrip(short id, short strip, short mode);
short BufUnlockStrip(short id, short strip);
/* The error code of a BufLockStrip answer, 0 for a real address. */
short BufLockError(const void FAR *lock);
typedef struct tagSTRIPCACHE {
  short id;    /* buffer of the held strip */
  short strip; /* held strip, -1 none */
} STRIPCACHE;
LPBYTE BufCachedLockStrip(short id, short strip, short mode, STRIPCACHE FAR *cache);
short BufCachedUnlock(short id, STRIPCACHE FAR *cache);

/* Fill and uniform buffers. Values are one pixel (1 byte for 1-bit). */
short BufFill(short id, const BYTE FAR *value);
short BufFillPixel(short id, const BYTE FAR *value);
short BufFillByte(short id, BYTE value);
short BufUniformColor(short id, short mode, BYTE FAR *value);
short BufIsUniform(short id);
short BufGetUniformValue(short id, BYTE FAR *value);
short BufCopyIfUniform(short target, short source);
short BufSetOrigin(short id, short origin);
short BufTakeOrigin(short id);

/* New buffers are temporary buffers: set by BufCreateTemp for one call and
 * by the dialog runner while its listed dialogs run. */
extern BOOL VmTempBuffers;

/* Swap storage seen from outside. */
short BufPrepareExternal(short id);
short BufClearExternal(short id);
short BufGetSwapPath(short id, LPSTR out);
/* The 14 public words at byte 0 of out and, unless uniform, the private
 * swap path as a string at byte 36. */
short BufGetHeaderAndSwapPath(short id, LPBYTE out);
/* Idle step: lazily swapped buffers give their shared slots back. */
short VmRefillSlotReserve(void);
/* Free bytes of drive 1..26, -1 for an invalid drive. */
LONG VmGetDiskFree(short drive);
/* Whether a drive has room for bytes of swap besides its margins. */
short VmDriveHasRoom(short drive, DWORD bytes);
LONG VmBytesOnDrive(short drive);
/* No drive of this system is compressed: 0, and the check always passes. */
short VmIsCompressedDrive(short drive);
short VmCheckCompressedDrives(void);
/* 1 when resources and file handles allow one more swap file. */
short VmCheckFileHandles(void);
/* A temporary file pre-sized to size bytes; its name in path (260). */
short VmCreateTempFile(LPSTR path, short unused, DWORD size);
/* The temporary-file registry at path: operations 1 add, 2 remove, 3
 * remove and delete, 4 delete every listed file. */
short VmTempRegistry(LPCSTR path, short op, LPCSTR name);
/* The program's registry path. */
void VmRegistryPath(LPSTR out);
/* 1 when the free system resources are below percent (never on Windows
 * NT). Tests set the override to a share of their choosing; -1 reads the
 * platform's. */
short VmLowResources(short percent);
extern short VmFreeResourcesOverride;
/* One idle step: writes one dirty strip back. */
short VmIdleFlush(void);

/* Painting: 0 normal, 1 the active view, 2 another view. */
short VmSetPaintMode(short mode);

/* Eviction marks. */
short BufSetKeep(short id, short mode);
short BufClearAllKeep(void);
short BufSetNoRecycle(short id, short flag);

/* Row cursors (caller-owned; see bufrows.cpp). */
typedef struct tagROWCURSOR {
  short id;            /* buffer, -1 when closed */
  WORD stride;         /* row stride */
  short strips;
  short rowsPerStrip;
  short rowsLast;      /* rows in the last strip */
  short strip;         /* strip locked, -1 none */
  LPBYTE row;          /* current row inside its strip */
  WORD mode;           /* as opened */
  HGLOBAL scratch;     /* scratch row block */
  LPBYTE scratchRow;   /* the row handed out when not direct */
  WORD flags;          /* ROWCUR_... */
  short width;
  short height;
  short current;       /* the row BufNextRow gives next */
  LPBYTE stripAddr;    /* locked strip */
  short channel;       /* -1 whole pixels */
  short bytesPerPixel;
  BOOL direct;         /* rows handed out in place */
  short stripFirst;    /* first row of the locked strip */
  short handedRow;     /* row of the scratch row handed out, -1 none */
  BOOL rowTable;       /* every row's address comes from the row table */
  LPBYTE FAR *rowAddr;
  void FAR *header;    /* the buffer's header, locked while open */
} ROWCURSOR;
#define ROWCUR_UNIFORM 1
#define ROWCUR_WIDEN 2
#define ROWCUR_PRIVATE 0x8000

short BufOpenRows(short id, short firstRow, WORD mode, short channel, ROWCURSOR FAR *cursor);
LPBYTE BufNextRow(ROWCURSOR FAR *cursor);
LPBYTE BufPrevRow(ROWCURSOR FAR *cursor);
LPBYTE BufSeekRow(ROWCURSOR FAR *cursor, short row);
short BufCloseRows(ROWCURSOR FAR *cursor);
short BufAdjustOpenCount(short id, short increase);
/* Every row's address when all strips are resident (built when it can
 * be, with the cursor's mode), else null. */
LPBYTE FAR *BufGetRowTable(short id, ROWCURSOR FAR *cursor);
/* Gives every strip a block and builds the row table; 1 when it exists. */
short BufMakeResident(short id, short mode);
/* Keeps the strips of rows first..last locked; first >= last releases. */
short BufLockRowRange(short id, short first, short last, short mode);
/* The header of a buffer, locked; null for a bad id. */
void FAR *BufLockHeader(short id);
short BufUnlockHeader(short id);
/* Settles pending fills of up to three buffers (0 or less skipped). */
short VmSettleHandles(short a, short b, short c);
/* Hook after creation and before release. */
void BufNotify(short id, BOOL created, BOOL uniform);
/* Planar file data: every strip holds three planes, interleaved on first
 * access. */
short BufMarkPlanar(short id);
void RowPlanarToRgb(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD width, WORD rows, DWORD planeBytes);

/* Row windows: the addresses of count consecutive rows at once. */
typedef struct tagROWWINDOW {
  short id;          /* -1 closed */
  WORD stride;
  short strips;
  short width;
  short height;
  short rowsPerStrip;
  short rowsLast;
  short current;     /* the row BufNextRowPtrs starts at next */
  WORD mode;
  short count;       /* rows per call */
  short firstStrip;  /* strips held, -1 none */
  short lastStrip;
  short reserved;    /* strips counted against eviction at open */
  BOOL rowTable;     /* rows come from the whole-buffer row table */
  LPBYTE FAR *rowAddr;
  short recyclable[16]; /* strips last held, whose blocks may be reused */
  short recycleCount;
  void FAR *header;
  HGLOBAL table;     /* addresses of the held strips */
  LPBYTE FAR *held;
} ROWWINDOW;
short BufOpenRect(short id, short firstRow, short count, WORD mode, ROWWINDOW FAR *window);
short BufGetRowPtrs(ROWWINDOW FAR *window, short firstRow, LPBYTE FAR *out);
short BufNextRowPtrs(ROWWINDOW FAR *window, LPBYTE FAR *out);
/* BufGetRowPtrs with a trace when the rows pass the image's end. */
short BufGetRowPtrsChecked(ROWWINDOW FAR *window, short firstRow, LPBYTE FAR *out);
short BufCloseRect(ROWWINDOW FAR *window);

/* Row pairs: two arbitrary rows at once. */
typedef struct tagROWPAIR {
  short id;            /* 0 or -1 closed */
  WORD stride;
  WORD mode;
  void FAR *header;
  short height;
  short rowsPerStrip;
  short strip[2];      /* held strips, -1 none */
  short first[2];      /* their first rows */
  LPBYTE data[2];      /* their addresses */
  BOOL rowTable;       /* rows come from the whole-buffer row table */
  LPBYTE FAR *rowAddr;
} ROWPAIR;
short BufOpenRowPair(short id, WORD mode, ROWPAIR FAR *pair);
short BufGetRowPair(short rowA, short rowB, LPBYTE FAR *a, LPBYTE FAR *b, ROWPAIR FAR *pair);
short BufCloseRowPair(ROWPAIR FAR *pair);

/* One byte channel of interleaved pixels, out of a row and back in. */
void RowExtractChannel(LPBYTE dst, const BYTE FAR *src, WORD count, short channel, short bytesPerPixel);
void RowInsertChannel(LPBYTE dst, const BYTE FAR *src, WORD count, short channel, short bytesPerPixel);

/* Copies and copy-on-write sharing. */
short BufShareRect(short source, short target, short left, short top, short width, short height);
short BufCopyRectNew(short source, short target, short left, short top, short width, short height);
short BufCopy(short target, short source, short flag);
short BufDuplicate(short source, short flag);
short BufCopyInto(short target, short source);
short BufCopyWhole(short target, short source);
short BufUnshare(short id);
short BufIsPristineShare(short source, short target);
WORD BufRowBytes(short bits, short planes, short width, short align);
short BufReadRect(short id, short left, short top, short width, short height, LPBYTE memory,
                  WORD FAR *stride, short align);
/* The same with the caller's stride; parts outside the image stay 0. */
short BufReadRectStride(short id, short left, short top, short width, short height, LPBYTE memory,
                        WORD stride);
/* Adds an 8-bit rectangle (rows of width bytes) into an 8-bit buffer, each
 * byte below limit limited to it, or subtracts it down to 0. */
short BufAccumulateRect(short id, short left, short top, short width, short height, const BYTE FAR *memory,
                        BYTE limit, BOOL subtract);
short BufWriteRect(short id, short left, short top, const BYTE FAR *memory, short width, short height,
                   short align);
short BufCopyRect(short target, short tx, short ty, short source, short sx, short sy, short width,
                  short height);

/* Ends every copy-on-write share, each target with its own copies. */
short VmEndAllShares(void);
/* Byte rectangles between rows of two strides. */
void RowCopyRect(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD srcX, WORD dstX,
                 WORD bytes, WORD rows);
void RowAddSaturate(const BYTE FAR *src, WORD srcStride, LPBYTE dst, WORD dstStride, WORD dstX, WORD srcX,
                    WORD bytes, WORD rows, BYTE limit);
void RowSubtractFloor(const BYTE FAR *src, WORD srcStride, LPBYTE dst, WORD dstStride, WORD dstX, WORD srcX,
                      WORD bytes, WORD rows, BYTE limit);
/* Every step-th byte from offset of each source row into a packed row,
 * and back. */
void RowGatherColumn(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD count, WORD step,
                     WORD offset, WORD rows);
void RowScatterColumn(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD count, WORD step,
                      WORD offset, WORD rows);

/* Conversions and small services. */
void MemCopyHuge(void FAR *dst, const void FAR *src, LONG count);
/* A new movable block, locked; null when there is none. */
void FAR *MemAllocLock(DWORD bytes);
short BufRgbToGray(short source, BOOL freeSource);
short BufGrayToRgb(short source, BOOL freeSource);
short BufBitsToBytes(short target, short source, BOOL freeSource);
short BufBytesToBits(short target, short source, BOOL freeSource, BYTE threshold);
short BufReduce(short source, DWORD factors, DWORD size);
void RowReduce(LPBYTE dst, const BYTE FAR *src, short count, short bits, short factor);
short BufCropCentered(short id, short width, short height);
/* The outline of rect inverted in the window (drawn twice it is gone);
 * with RenderFrameHandles also eight 9 x 9 handles. */
extern BOOL RenderFrameHandles;
void RenderXorFrame(HWND hwnd, HDC hdc, const RECT FAR *rect);

/* The Paste Inside or Outside session: the floating image pasted into (or
 * around) the selection is shown through a kept copy of the selection
 * mask; ended when one of its buffers is freed. */
#define PASTEINTO_NONE 0
#define PASTEINTO_READY 1
#define PASTEINTO_ROW_OPEN 2
typedef struct tagPASTEINTO {
  short state;         /* PASTEINTO_... */
  short doc;
  short image;         /* the image it applies to */
  short floating;      /* the pasted floating image it applies to */
  short mask;          /* kept copy of the selection mask, 0 none */
  short x, y;          /* the kept selection rectangle */
  short width, height;
  short outside;       /* 0 Paste Inside, 1 Paste Outside */
  ROWCURSOR cursor;    /* on the kept mask while a row is open */
  LPBYTE row;          /* the current kept mask row */
  HWND view;
} PASTEINTO;
extern PASTEINTO VmPasteInto;
/* The command being carried out (8208 is Undo). */
extern WORD VmCurrentCommand;
void VmCancelPasteInto(void);
short VmCancelPasteIntoFor(short id);

/* Pinned bands. */
short BufPinBegin(short main, short other, short bandRows, LPBYTE FAR *FAR *mainTable,
                  LPBYTE FAR *FAR *otherTable, short FAR *firstRow, short FAR *lastRow);
short BufPinNext(short main, short other, short overlap, short FAR *firstRow, short FAR *lastRow);
short BufPinEnd(short main, short other);

/* What the store has done since start, for diagnostics and benchmarks. */
typedef struct tagVMSTATS {
  long long bytesOut;     /* bytes written to swap storage */
  long long bytesIn;      /* bytes read from swap storage */
  long sharedCopies;      /* strips copied out of a copy-on-write share */
  short lastSwapError;    /* last failed swap write or read, 0 none */
} VMSTATS;
extern VMSTATS VmStats;
