/* Reading a document as the user sees it: composite row readers that merge
 * the floating image into each row on the fly, the merge that writes it
 * into the image for good, the working-copy bracket that merges it for one
 * operation and puts the image back afterwards (or hands out one channel),
 * ready-made copies of the selection, and the row reader that shows a mask
 * layer tinted over its image.
 */
#pragma once

#include "bufstore.h"
#include "doc.h"

#include <windows.h>

#include <cstddef>

#pragma pack(push, 2)
/* The blending of a floating image, kept with its document (532 bytes; a
 * companion program receives it whole, the two made-for words at bytes
 * 518 and 520 holding the floating and image buffer ids). */
typedef struct tagMERGESETTINGS {
  WORD limitChannels;    /* non-zero: write only the replace-flag channels */
  BYTE floatTable[256];  /* transparency of floating values */
  BYTE targetTable[256]; /* transparency of image values */
  WORD mode;             /* 0 If Darker .. 2 Always .. 7 Subtractive */
  WORD opacity;          /* percent */
  short madeFor[2];      /* floating and image buffer of a single-channel view */
  WORD reserved;
  BYTE replace[6];       /* 1: write channel k */
  WORD test;             /* 0 luminance, 0x8000 spot colours, else per channel */
} MERGESETTINGS, FAR *LPMERGESETTINGS;
#pragma pack(pop)
static_assert(sizeof(MERGESETTINGS) == 532);
static_assert(offsetof(MERGESETTINGS, madeFor) == 518);

/* Job states. */
#define MERGE_NOTHING 0
#define MERGE_READY 1
#define MERGE_RUNNING 2
#define MERGE_FINISHED 3

/* One merge of the floating image over a band of rows; caller-owned. Its
 * work blocks, coverage and column are its own, so two jobs can be open at
 * once (the tinted overlay reader opens one per document). */
typedef struct tagMERGEROWJOB {
  ROWCURSOR floatCursor;
  ROWCURSOR maskCursor;
  short row;           /* current target row */
  WORD cursorMode;     /* of the two cursors */
  short type;          /* DocType, 5 stored as 3 */
  short bytesPerPixel; /* 3 RGB, 4 CMYK, else 1 */
  short image;
  short floating;      /* 0 when there is nothing to composite */
  short left;          /* first composited column of target rows */
  short firstRow;      /* first target row the floating image covers */
  short width;         /* span in pixels */
  short rows;          /* target rows covered */
  short mask;
  short floatX;        /* span offset inside the floating image */
  short floatRow;      /* first floating row to read */
  MERGESETTINGS settings;
  BOOL displayCorrect;
  BOOL floatTableUsed;
  BOOL targetTableUsed;
  BOOL settingsPresent;
  WORD channelMask;
  short state;         /* MERGE_... */
  HGLOBAL cmykBlock;   /* modes 3 to 5 of CMYK: RGB row, target copy, flag row */
  HGLOBAL channelBlock; /* single-channel view: target and floating channel rows */
  short channel;       /* the shown channel the channel rows hold */
  short coverage;      /* coverage of the pixel being composited */
  short column;        /* its image column */
} MERGEROWJOB, FAR *LPMERGEROWJOB;

/* A composite row reader; caller-owned. The overlay fields are used only
 * by the tinted overlay reader. */
typedef struct tagDOCROWREADER {
  short doc;
  short image;
  MERGEROWJOB job;
  ROWCURSOR cursor;
  short row;           /* the row DocRowsNext gives next */
  BOOL skip;           /* nothing to composite: rows straight from the image */
  /* overlay */
  short left, width;
  short overlaidDoc;
  short tintMode;
  WORD tintCustom;
  short kind;          /* pixel kind: 1 one byte, 3 RGB, 4 CMYK */
  short overlaidKind;
  BOOL tint;
  HGLOBAL scratch;     /* two RGB rows, then the overlaid palette */
  LPBYTE scratchRows;
  const BYTE FAR *palette; /* 4 bytes an entry, null none */
} DOCROWREADER, FAR *LPDOCROWREADER;

#define WORKCOPY_TAG1 0x0512
#define WORKCOPY_TAG2 0x1993

/* An operation's working copy of a document; caller-owned. */
typedef struct tagWORKCOPY {
  WORD tag1, tag2;     /* WORKCOPY_TAG1 and 2 while live */
  short docId;
  short channel;       /* 0..3, -1 the whole image */
  short ownCopy;       /* work is ours, freed by DocWorkEnd */
  short underFloating; /* the image under the floating image, 0 none */
  short work;          /* the buffer the operation reads */
} WORKCOPY, FAR *LPWORKCOPY;
typedef WORKCOPY WorkCopy;

short DocRowsOpen(short doc, short firstRow, short left, short width, BOOL write, WORD mode,
                  LPDOCROWREADER reader);
LPBYTE DocRowsNext(LPDOCROWREADER reader, BOOL skip);
short DocRowsClose(LPDOCROWREADER reader);
short DocOverlayRowsOpen(short doc, short firstRow, short left, short width, BOOL write, WORD mode,
                         LPDOCROWREADER reader, LPDOCROWREADER second);
short DocOverlayRowsNext(LPDOCROWREADER reader, BOOL skip, LPDOCROWREADER second, LPBYTE FAR *row);
short DocOverlayRowsClose(LPDOCROWREADER reader, LPDOCROWREADER second);
short DocMergeFloating(short doc, short mode);
short DocWorkBegin(LPWORKCOPY work, short doc, short channel, short FAR *buffer);
short DocWorkEnd(LPWORKCOPY work);
short DocWorkOwnCopy(LPWORKCOPY work);
short DocGetSelectionCopy(LPWORKCOPY work, short doc, short channel, BOOL whole, short FAR *buffer);
short DocCopyMaskedOnBg(short doc, short image, short type);
short DocCopyFloatMaskedOnBg(short doc, short floating, short type);
short DocGetSelectionImage(HWND view, short doc, BOOL flatten, BOOL make);
short DocResolvePristineCopy(short buffer);
short ViewSyncChannelMerge(UINT message, WORD command);
short ViewEnsureChannelMerge(HWND view);

/* A copy of a document's record as it is now, taken between a lock pair so
 * that the caller can read it while it calls operations that lock the
 * record themselves; FALSE for a bad id. */
inline BOOL DocCopyRecord(short doc, LPDOCRECORD out) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return FALSE;
  *out = *d;
  DocUnlock(doc);
  return TRUE;
}

/* The services of the compositor that the readers use. */
void MergeSettingsInit(LPMERGESETTINGS settings);
short MergeBeginRows(short doc, short firstRow, WORD mode, LPMERGEROWJOB job, short left, short width);
short MergeComposeRow(LPMERGEROWJOB job, LPBYTE row);
short MergeEndRows(LPMERGEROWJOB job);

/* Mode bit of DocRowsOpen and MergeBeginRows: the caller passes the shown
 * rows through the tone preview's tables itself, where
 * MergeTonePreviewTables hands them out, so the rows come as stored. */
#define DOC_ROWS_CALLER_TONE 0x2000
/* The tone preview's tables (table k for byte k of a pixel, 256 bytes
 * each, up to four) into tables when they apply to whole shown rows of
 * doc: the preview is on for it, nothing floats, the monitor transform is
 * off and the image is not indexed. The count copied, or 0 when the
 * compositor keeps the correction. */
short MergeTonePreviewTables(short doc, LPBYTE tables);
