/* The skeleton every plug-in library shares: its entry, the FormatInfo it
 * hands the host, the error reporter that fills ErrInfo, and the table of
 * dialog parameter blocks.
 *
 * Each plug-in describes itself once in a PLUGDESC and calls PlugLibEntry
 * from its LibMain; the rest of its code reports through PlugReportError.
 */
#pragma once

#include "kfio.h"

/* The shared string ids of every plug-in's string table. */
#define PLUG_MSG_NOGLOBALMEM 7015
#define PLUG_MSG_NOLOCALMEM 7016
#define PLUG_MSG_NOSTRING 7017
#define PLUG_MSG_NODIALOG 7018
#define PLUG_MSG_BADPARAM 7019
#define PLUG_MSG_UNKNOWNFORMAT 7020
#define PLUG_MSG_READERROR 7021
#define PLUG_MSG_WRITEERROR 7022
#define PLUG_MSG_UNSUPPORTED 7023
#define PLUG_MSG_TABLEFULL 7024
#define PLUG_MSG_NOPALETTE 7025
#define PLUG_MSG_NOWRITETYPE 7026

/* Detail of a report made because the host's call-back could not take or
 * give rows (it answered 0); the place is the plug-in's row loop. */
#define PLUG_DETAIL_HOSTROWS 90

#define PLUG_DLGPARAM_SLOTS 20

typedef struct tagPLUGDESC {
  UINT extensionId;   /* string with the extension, "TGA" */
  UINT descriptionId; /* string with the description */
  WORD readMask, writeMask;
  WORD word4;
  WORD hasSaveOptions;
  WORD canSaveMask;
  WORD maskTypes;
  WORD module;        /* module number of the skeleton's own reports */
  WORD fallbackModule, fallbackPlace; /* of a report whose text cannot be loaded */
  WORD placeFormatInfo, placeAlloc, placeFree, placeFind;
} PLUGDESC;

/* A dialog's parameter block. */
typedef struct tagDLGPARAMBLOCK {
  HWND dialog;     /* set at WM_INITDIALOG; the block is found by it */
  WORD callerWord; /* first argument of the entry that opened the dialog */
  HGLOBAL fileData;
  WORD enablePrev, enableNext;
} DLGPARAMBLOCK, FAR *LPDLGPARAMBLOCK;

/* Keeps the instance and the description and loads the texts an
 * out-of-memory report needs; 1, or 0 when a text is missing. */
int PlugLibEntry(HINSTANCE instance, const PLUGDESC *desc);
HINSTANCE PlugInstance(void);
/* The module number of the skeleton's own reports. */
WORD PlugSkeletonModule(void);
/* The format's extension, loaded at entry. */
LPCSTR PlugExtension(void);

/* Fills ErrInfo with the text of string id from the plug-in's table (or,
 * when that cannot be loaded, "Cannot load string." with the fallback
 * module and place) and answers 0, the failure value of most entries. */
short PlugReportError(WORD module, WORD place, WORD detail, WORD id);

/* GETFORMATINFO: a new 94-byte FormatInfo block, or 0 after a report. */
HGLOBAL PlugGetFormatInfo(void);

/* Dialog parameter blocks: a zero-filled block from one of the 20 slots,
 * null after a report when none is free or memory is short. */
LPVOID PlugDlgParamAlloc(WORD size);
/* 1, or 0 after a report when no slot holds the block. */
short PlugDlgParamFree(LPVOID block);
/* The first block holding the word value at byte offset, or null after a
 * report. */
LPVOID PlugDlgParamFind(WORD value, WORD offset);

/* FileData blocks. A record is trusted only as far as its block reaches:
 * PlugLockFileData refuses a block shorter than 542 bytes, and PlugTail
 * answers the tail only when TailSize is `size` and the block holds it. */
HGLOBAL PlugNewFileData(WORD tailSize); /* never FIO_FILE_REFUSED */
LPFILEDATA PlugLockFileData(HGLOBAL fileData);
LPBYTE PlugTail(HGLOBAL fileData, LPFILEDATA fd, WORD size);
/* Gives the unlocked record 542 + tailSize bytes (new bytes zero) and sets
 * TailSize; FALSE when memory is short. */
BOOL PlugResizeFileData(HGLOBAL fileData, WORD tailSize);
/* After a successful write the (locked) record describes the file just
 * written: its main image readable, no preview, no region access, the
 * file's compression and row order. The plug-in fills its own tail. */
void PlugFileDataWritten(LPFILEDATA fd, WORD compression, WORD rowOrder);
