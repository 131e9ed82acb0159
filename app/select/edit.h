/* The Edit menu of LUMIVEX: the dispatcher of the commands 8208 to 8345
 * (the Edit menu, the floating-image commands of the Select menu and the
 * geometry commands of the Image menu), the floating-image commit every
 * area uses, the replacement of a document's image as an undoable step,
 * and the commands built on them: Clear and Fill with their colour
 * services, Flip and Duplicate.
 *
 * Results are 16-bit: 1 (or an id) on success, 0 for nothing done or
 * cancelled, a negative error code on failure.
 */
#pragma once

#include "bufstore.h"
#include "undo.h"

#include <windows.h>

/* Error codes of the editing commands. */
#define EDIT_ERR_NOMEM (-1)
#define EDIT_ERR_TOOBIG (-29)
#define EDIT_ERR_WIDE (-35)
#define EDIT_ERR_TALL (-36)
#define EDIT_ERR_INVALID (-52)
#define EDIT_ERR_NOPALETTE (-53)
#define EDIT_ERR_NOWINDOW (-64)
#define EDIT_ERR_CANCELLED (-10)

/* Flags of FloatCommit; bit 15 of FloatCommitAndRepaint's flags keeps
 * the canvas from being repainted. */
#define FLOAT_FORGET 1
#define FLOAT_DROP 2
#define FLOAT_STAMP 4
#define FLOAT_NOREPAINT 0x8000

/* The program-wide editing switches. */
struct EditFlagsRec {
  BOOL preserveImage; /* lifting leaves the image under the selection */
  BOOL preserveMask;  /* read by the paste commands */
  BOOL madeByCommand; /* the dispatcher made the kept copy for this command */
  BOOL flipRedo;      /* an undo or redo re-runs a flip */
};
extern EditFlagsRec EditFlags;
/* The switches as at program start. The clipboard in use is
 * FileSettings.clipTarget ([UI] CT), which the shell reads and saves. */
void EditFlagsInit(void);
/* Preserve Image is on. */
BOOL SelPreserveImage(void);

LRESULT EditOnCommand(HWND frame, WORD id, LPARAM lParam);

/* Merges the floating image into the image: 1 when there is none, 2
 * merged, 3 unchanged where it was lifted, 0 after a merge error (shown),
 * or a negative code from preparing the buffers. */
short FloatCommit(short doc, WORD flags);
/* FloatCommit for a view's document and the repaint of the selection; 0
 * when the window is gone or the commit failed, else 1. */
short FloatCommitAndRepaint(HWND view, WORD flags);

/* The active document's floating image (or its image) replaced by image
 * as an undoable step under label. */
short EditReplaceImageEx(short image, WORD label, BOOL includeActiveView);
short EditReplaceImage(short image, WORD label);
/* A row cursor on the image: 1-bit rows widened to a byte a pixel, the
 * channel a single-channel view shows, else whole pixels. */
short EditOpenViewRows(short image, short firstRow, WORD mode, ROWCURSOR FAR *cursor, HWND view);
/* 1 when rows of width x bytesPerPixel and the height fit the geometry
 * engines; else 0 with the error shown. */
short EditCheckSize(short width, short bytesPerPixel, short height);
/* The same check without a message: 1 or the error code. */
short EditSizeCode(short width, short bytesPerPixel, short height);

/* Make Floating and Stamp Floating, and the owners of their undo steps. */
short EditMakeFloating(HWND view);
short EditStampFloating(HWND view);
short CALLBACK UndoMakeFloatingProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
short CALLBACK UndoStampFloatingProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);

/* Flip and Duplicate. */
short EditFlip(WORD command, short pixelSize);
void FlipSetUndo(HWND view, WORD command, short saved, short formerFloating);
short CALLBACK FlipUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
void EditDuplicate(void);
short DuplicateMakeDocument(short doc, short adopted);

/* Fill colours. */
/* (299 r + 587 g + 114 b) / 1000. */
short FillLuminance(short r, short g, short b);
/* Which document's type and palette FillMakeColorImage converts for,
 * besides the active view's: a clipboard document being built, or the
 * image File > New is making. */
#define FILL_CONTEXT_VIEW 0
#define FILL_CONTEXT_CLIP 1
#define FILL_CONTEXT_NEW 2
struct FillTypeContextRec {
  short kind;        /* FILL_CONTEXT_... */
  short type;        /* DocType */
  HPALETTE palette;
};
extern FillTypeContextRec FillTypeContext;
/* A new image of the image's depth and width x height (or the image
 * itself, in place) filled with the background (flag 1) or foreground
 * colour in the form of the type context; its id or a negative code. */
short FillMakeColorImage(BOOL background, short image, BOOL inPlace, short width, short height);
short FillMakeBackgroundImage(short image, BOOL inPlace, short width, short height);
short FillMakeForegroundImage(short image, BOOL inPlace, short width, short height);
/* The first palette entry equal to the colour; -1 none. */
short FillFindPaletteEntry(HPALETTE palette, BYTE blue, WORD redGreen);
/* Every row of the image as the view shows it (its channel, or every
 * byte) set to value. */
short FillChannelRows(short image, HWND view, BYTE value);
/* Edit > Clear (and the second half of Cut). */
void FillClear(WORD command, short pixelSize);
