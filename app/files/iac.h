/* Working with other programs of the desktop: companion programs under
 * File > Import and File > Export (requests 1534 and 1524, answers 1613,
 * 1614 and 1623), the partner command channel (WM_COMMAND 4347 to 4371
 * sent to the frame) and the scanning preview window. Every message and
 * block comes from another program and is checked before use: answers
 * only from the running companion's window, blocks against their sizes,
 * buffers handed over only when made for the partner through 4362, row
 * cursors only when issued here.
 *
 *   iaccomp.cpp      the Import and Export entries, starting a companion,
 *                    its answers and the loading of a returned image
 *   iacblock.cpp     the exchange blocks: checks and conversions
 *   iacpartner.cpp   the partner commands and their dispatch
 *   iacpartnerbuf.cpp  buffers made for partners and issued row cursors
 *   iacpartnerdoc.cpp  a partner's buffer as a new image window
 *   iacpartnerprev.cpp the scanning preview
 */
#pragma once

#include <windows.h>

#include "bufstore.h"
#include "doc.h"

/* Messages between the program and a companion. */
#define IAC_MSG_EXPORT 1524
#define IAC_MSG_IMPORT 1534
#define IAC_MSG_FAILED 1613
#define IAC_MSG_DONE 1614
#define IAC_MSG_CANCELLED 1623

/* Sizes of the blocks that cross to and from a companion. */
#define IAC_IMPORT_REQUEST_BYTES 28
#define IAC_EXCHANGE_BYTES 56
#define IAC_DESCRIPTION_BYTES 198
#define IAC_BUFFERINFO_BYTES 184
#define IAC_MERGE_BYTES 536
#define IAC_PALETTE_SPARE 32

/* Byte offsets of the exchange block's handles and buffer words. */
#define IAC_X_DESCRIPTION 0
#define IAC_X_IMAGE 2
#define IAC_X_MASK 4
#define IAC_X_FLOATING 6
#define IAC_X_MERGE 8
#define IAC_X_PALETTE 10

/* Byte offsets of the image description. */
#define IAC_D_XRES 0
#define IAC_D_YRES 2
#define IAC_D_CLASS 130
#define IAC_D_PALETTE 132
#define IAC_D_IMAGE 134
#define IAC_D_FLOATING 136
#define IAC_D_SELX 138
#define IAC_D_SELY 140
#define IAC_D_SELW 142
#define IAC_D_SELH 144
#define IAC_D_MASK 146
#define IAC_D_SELKIND 148
#define IAC_D_TYPE 152
#define IAC_D_FLOATFLAG 160

/* Byte offsets of IacBufferInfo beyond the header and swap path. */
#define IAC_B_SWAPPATH 36
#define IAC_B_XRES 172
#define IAC_B_YRES 174
#define IAC_B_TYPE 176
#define IAC_B_PALETTE 178

/* Results of the companion and block functions. */
constexpr short IAC_ERR_NOMEM = -1;
constexpr short IAC_ERR_INVALID = -52; /* a block or buffer that does not fit */
constexpr short IAC_ERR_FAILED = -53;  /* the companion reported a failure */

/* Words of blocks that cross programs, read and written little-endian at
 * their byte offsets. */
inline WORD IacGetWord(const BYTE FAR *p, int at) { return (WORD)(p[at] | (p[at + 1] << 8)); }
inline void IacPutWord(BYTE FAR *p, int at, WORD v) {
  p[at] = (BYTE)v;
  p[at + 1] = (BYTE)(v >> 8);
}

/* The running companion's window, 0 when none runs. */
extern HWND IacCompanionWindow;

/* Companions (iaccomp.cpp). */
short IacRunImport(short n);
short IacRunExport(short n);
HWND IacStartCompanion(LPCSTR program, LPCSTR windowName);
/* A file name without drive, directory or "..". */
BOOL IacIsBareName(LPCSTR name);
/* 1 when the bare file name exists in the program directory. */
short IacProgramExists(LPCSTR name);
/* WinExec of the program in the program directory, quoted. */
UINT IacRunProgram(LPCSTR program, LPCSTR parameters, UINT show);
short IacChangeDirectory(LPCSTR path);
void IacGetCurrentDirectory(LPSTR out);
/* Back to the directory a companion start left, when it saved one. */
void IacRestoreDirectory(void);
/* 1613, 1614 and 1623 at the frame: taken only from the running
 * companion's window (named in either half of lParam). */
void IacOnCompanionMessage(UINT message, WPARAM wParam, LPARAM lParam);
/* 1 when the block was loaded (ok) or the failure reported. */
short IacOnImportResult(HGLOBAL block, BOOL ok);
short IacLoadImportResult(HGLOBAL block);
/* Ends a companion session whose window is gone: clears CompanionBusy
 * and the buffers' export state. TRUE when it did. */
BOOL IacCheckCompanionGone(void);
/* Ends the session: flag cleared, VGA registers taken back (vga), the
 * active document's buffers no longer exported. */
void IacEndCompanion(BOOL vga);

/* Blocks (iacblock.cpp). */
HGLOBAL IacMakeExportBlock(HWND view);
HGLOBAL IacMakePaletteBlock(const DOCRECORD FAR *doc);
HPALETTE IacPaletteFromBlock(const BYTE FAR *description, HGLOBAL block);
short IacDocToExchange(BYTE FAR *description, const DOCRECORD FAR *doc);
short IacExchangeToDoc(DOCRECORD FAR *doc, const BYTE FAR *description);
/* The block locked when it holds at least bytes, else null. */
BYTE FAR *IacLockBlock(HGLOBAL block, DWORD bytes);
/* A DocType of a block: 1, 2, 3, 4, 5 or 11; 0 for any other value. */
short IacCheckType(short type);
/* Fills IacBufferInfo for the buffer (184 bytes); 1, or 0 when the
 * buffer does not exist. */
short IacFillBufferInfo(BYTE FAR *info, short buffer);

/* The partner channel (iacpartner.cpp). */
short IacDispatchCommand(HWND frame, WORD id, LPARAM lParam, LRESULT *result);
short IacBufferService(HWND frame, WORD id, LPARAM lParam, LRESULT *result);
/* The last answer given to a partner. */
extern LRESULT IacLastReply;
/* Set when a step request found the editor's own meter or a drag. */
extern BOOL IacProgressSuppressed;
/* Ends the partner's meter (4349, and a companion session that ends
 * with its meter up). */
void IacPartnerMeterEnd(void);

/* Buffers made for partners and issued cursors (iacpartnerbuf.cpp). */
short IacPartnerCreateBuffer(short bits, short width, short height);
/* TRUE when the buffer was made through 4362 in the present session
 * and not handed over. */
BOOL IacPartnerOwnsBuffer(short buffer);
/* The buffer is handed over (adopted or freed): no longer the partner's;
 * its cursors are closed. */
void IacPartnerReleaseBuffer(short buffer);
/* Closes the partner's cursors on the buffer and frees it. */
void IacPartnerFreeBuffer(short buffer);
/* Records a buffer the partner now holds (a processing result). */
void IacPartnerAdoptBuffer(short buffer);
/* Frees the partner's buffers not handed over (the session ended). */
void IacPartnerFreeBuffers(void);
LRESULT IacCursorOpen(HWND frame, short buffer, short row);
ROWCURSOR FAR *IacCursorFind(WORD handle);
short IacCursorClose(WORD handle);
/* Closes every issued cursor on the buffer. */
void IacCursorsCloseFor(short buffer);
/* Open cursors, for tests. */
short IacCursorCount(void);

/* A buffer as a new image window (iacpartnerdoc.cpp): 1 when made. */
short IacNewDocFromBuffer(HWND frame, short buffer, HGLOBAL request, BOOL planar);

/* Command 4370 (iacpartnerauto.cpp): the buffer through the automatic
 * processing of the parameter block; the new buffer id, or 0. */
LRESULT IacProcessBuffer(HWND frame, short buffer, HGLOBAL params);

/* The scanning preview (iacpartnerprev.cpp). */
#define IAC_PREVIEW_CLASS "KVSTWin"
/* One row for the preview: row number, its bytes, free the block after. */
typedef struct tagIACPREVIEWROW {
  short row;
  const BYTE FAR *bits;
  WORD freeAfter;
} IACPREVIEWROW;
HWND IacPreviewCreate(const BYTE FAR *info);
short IacPreviewRows(HWND window, const IACPREVIEWROW FAR *row);
short IacPreviewSetPalette(HWND window, HPALETTE palette);
short IacPreviewDestroy(HWND window);
short IacPreviewClassRegister(void);
short IacPreviewClassRelease(void);
/* TRUE for a preview window this program made. */
BOOL IacIsPreview(HWND window);
/* The reduction factor a preview of the image takes in the client. */
short IacPreviewReduction(short width, short height, short clientWidth, short clientHeight);
LRESULT CALLBACK WNDPROCSERVICETEMPWIN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
