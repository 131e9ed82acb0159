/* The selection: each document's selection words (a mask placed on the
 * image, its kind and its floating image), the program-wide rectangles of
 * the active view's selection, the primitive mask operations every
 * selection tool and Select command uses, and the selection-edit undo step
 * through which each change of a selection is undone and redone.
 *
 * Masks are 8-bit buffers: 128..255 selected, 1..127 partly covered (a
 * merge takes them as coverage; everything else counts them outside), 0
 * not selected. Coordinates are 16-bit image pixels, rectangles inclusive
 * at right and bottom; sums and products are computed in 32 bits.
 *
 * Results are 16-bit: 1 (or an id) on success, a negative code on
 * failure.
 */
#pragma once

#include "doc.h"
#include "undo.h"

#include <windows.h>

/* Error codes of the selection. */
#define SEL_ERR_NOMEM (-1)
#define SEL_ERR_SWAPREAD (-3)
#define SEL_ERR_WIDE (-35)
#define SEL_ERR_TALL (-36)
#define SEL_ERR_SOFTEDGE (-60)
#define SEL_ERR_NOSEL (-61)
#define SEL_ERR_STACK (-81)

/* Selection kinds (DOCRECORD selKind). */
#define SEL_KIND_NONE 0
#define SEL_KIND_RECT 1
#define SEL_KIND_MASK 5

/* Mask combinations and selection modes. */
#define MASK_NEW 0
#define MASK_ADD 1
#define MASK_SUBTRACT 2
#define MASK_INTERSECT 3
#define MASK_COPY 4
#define MASK_COPY_INVERTED 8

/* The largest canvas coordinate the selection hands to drawing. */
#define SEL_CANVAS_LIMIT 32000

/* A box inside a mask: left, top, width, height. */
typedef struct tagSELBOX {
  short left, top, width, height;
} SELBOX;

/* The active view's selection (image pixels, inclusive; an empty rectangle
 * is all zero): the selection frame, the box of its selected pixels, the
 * frame before the last commit or resize, the eight handle points (left
 * middle, top middle, right middle, bottom middle, top left, top right,
 * bottom right, bottom left) and whether marquees are shown at all. */
extern RECT SelectionRect;
extern RECT MarqueeRect;
extern RECT PrevSelectionRect;
extern POINT HandlePoints[8];
extern BOOL ShowMarquee;

/* Selection words: removing, trimming and combining masks. */
/* Empties the selection words (kind 0, no mask or floating image), first
 * freeing what they own when asked. */
void SelForgetWords(DOCRECORD FAR *d, BOOL freeOwned);
void SelClear(HWND paint, BOOL invalidate);
void SelectNone(void);
/* Combines width x height of source (or, with -1, a filled rectangle)
 * placed at (x, y) into the destination mask; 1 or the store's code. */
short MaskCombine(short dest, short source, short width, short height, short x, short y, short operation);
/* The mask cut to its non-zero content (the same id when already tight)
 * and the box kept; SEL_ERR_NOSEL when nothing is selected. */
short MaskTrimToContent(short mask, SELBOX FAR *box);
/* Trims the document's mask, the content box giving the new position; a
 * failed trim leaves no selection. */
short SelTrimMask(short doc);
/* Fills a buffer with the first 1, 3 or 4 bytes of value by its depth. */
short ImageFill(short buffer, DWORD value);

/* Image points to canvas points in place, clamped to +-32000. */
void SelImageToClient(HWND view, POINT FAR *points, short count);
/* Invalidates an inclusive image rectangle on the canvas, without erase. */
void InvalidateImageRect(HWND paint, const RECT FAR *image);
/* Invalidates the selection (its frame with the move tool, else its
 * marquee box) on the paint window or the view's own. */
void SelInvalidateRect(HWND view, HWND paint);
/* 1 when the image point lies on a selected mask byte. */
short SelHitTest(HWND view, POINT image);
void SelUpdateHandlePoints(void);

/* The marquee-shown word of the paint window's document; the extra words
 * are the callers' and are not read. Both answer 0. */
short MarqueeMarkHidden(HWND paint, short timer);
short MarqueeMarkShown(HWND paint, WORD unused1 = 0, WORD unused2 = 0, WORD unused3 = 0);

/* The marquee (marching ants) of the active view's selection. */
/* Rebuilds the outline, SelectionRect, MarqueeRect, the handle points and
 * the blink interval; with trim, first crops mask and floating image to
 * their content (dropping a selection without selected pixels). */
short MarqueeBuild(HWND view, BOOL trim);
/* One step of the ants: on the paint window (0: into dc in zoomed mask
 * coordinates); whole paints every row, else 12 rows a pass. */
void MarqueePaint(HWND paint, HDC dc, short whole);
void MarqueeFreeTables(void);
/* A view is activated (show) or deactivated. */
void SelShowMarquee(HWND view, BOOL show);
/* The next paint starts a new pass; the idle loop's interval between
 * steps in milliseconds (0 at every idle pass). */
extern BOOL MarqueeRestart;
extern DWORD MarqueeInterval;

/* The shape selection tools (slots 0, 2 and 4: rectangle, ellipse, single
 * line): the mouse handler of the tool dispatcher. */
short CALLBACK SelShapeToolMouse(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image);
/* Chooses the mode of the next press from the keys and the ribbon and
 * shows it as the cursor. */
void SelUpdateCursor(HWND canvas, UINT message, POINT image);
/* The ribbon's selection mode (0 new, 1 add, 2 subtract, 3 intersect). */
void SelSetRibbonMode(short mode);

/* Selection-edit undo. */
#define SEL_EDIT_NEW 0
#define SEL_EDIT_ADD 1
#define SEL_EDIT_SUBTRACT 2
#define SEL_EDIT_INTERSECT 3
#define SEL_EDIT_ALL 6
#define SEL_EDIT_NONE 7
#define SEL_EDIT_INVERSE 8
#define SEL_EDIT_BORDER 9
#define SEL_EDIT_EXPAND 10
#define SEL_EDIT_SOFTEDGE 12
#define SEL_EDIT_MOVE_MARQUEE 14
#define SEL_EDIT_MOVE 15
#define SEL_EDIT_CLEAR 16
#define SEL_EDIT_PASTE_AS 17
#define SEL_EDIT_PASTE_INSIDE 18
#define SEL_EDIT_PASTE_OUTSIDE 19
#define SEL_EDIT_TEXT 20
#define SEL_EDIT_SIZE_MARQUEE 21
#define SEL_EDIT_SIZE 22
#define SEL_EDIT_REMOVE_HOLES 24

/* The Undo item's names of the edits: this id plus the edit kind. */
#define SEL_IDS_EDIT_LABEL 5300

/* Messages of the editing code to the undo owner. */
#define SEL_UNDO_DONE 997
#define SEL_UNDO_CANCELLED 998
#define SEL_UNDO_ABORT 999

/* The selection before the edit that is open. */
typedef struct tagSAVEDSELECTION {
  short x, y, width, height;
  short mask;          /* owned by the snapshot; -1 none */
  short floating;      /* -1 none; with undo off a duplicate */
  short imagePart;     /* the image under the old frame; -1 none */
  short kind;
  RECT frame;          /* SelectionRect before the edit */
  short editKind;
  short floatingLifted;
  HGLOBAL mergeSettings;
  short softMask;
  HGLOBAL blockA, blockB;
  short channel;
} SAVEDSELECTION;
extern SAVEDSELECTION SavedSelection;

/* 1 to go on, 0 when refused (the error shown). */
short UndoBeginSelectionEdit(HWND view, short kind);
short CALLBACK UndoSelectionEditProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
/* 1 when the selection moved by (dx, dy) still covers a pixel of the
 * image, SEL_ERR_NOSEL when not. */
short SelOverlapsImage(HWND view, short dx, short dy);
/* 1 when usable; SEL_ERR_NOSEL after removing a selection outside the
 * image. */
short SelValidateOrClear(HWND view);

/* Remove Holes: every region of the mask (128 and above selected) filled
 * to its outer contour into a new 0/255 mask of the same size; 1 or a
 * negative code (nothing allocated then). */
short SelFillHoles(short mask, short FAR *result);
/* Select > Remove Holes on the active view's mask selection; a failure is
 * shown and leaves the selection and the undo record as they were. */
void SelRemoveHoles(void);

/* The Select menu (commands 12304..12432) and the tool palette's select
 * buttons (0 All, 1 None, 2 Inverse; 0 and a beep when unusable). */
LRESULT SelOnCommand(HWND frame, WORD id);
WORD SelPickCommand(short button);
void SelectAll(HWND view);
void SelectInverse(HWND view);

/* Select Border on the view's selection: a band of width 1..256 inside (0),
 * outside (1) or across (2) the boundary, softened by soft pixels; level 0
 * is the final run. 1, or 0 with the error shown (the final run puts the
 * selection back through the undo step). */
short BorderSelection(HWND view, short level, short width, short soft, short direction);

/* The selection before a Select dialog, and the preview level (0 none
 * applied, 1 first preview, 2 later ones). */
typedef struct tagEXPANDSAVED {
  HWND view;
  RECT marquee, selection;
  short x, y, width, height, kind, mask, softMask;
  HGLOBAL mergeSettings, blockA, blockB;
  short previewLevel;
} EXPANDSAVED;
extern EXPANDSAVED ExpandSavedSelection;
#define EXPAND_RESTORE_OK 1
#define EXPAND_RESTORE_CANCEL 2
#define EXPAND_RESTORE_PREVIEW 101
void ExpandSaveSelection(void);
void ExpandRestoreSelection(short how);

/* Border settings (width 1..256, direction, soft edge 0..150) and dialog
 * 320, which ends with 1 (run the border), -1 (the preview is the result)
 * or 0 (cancelled, the selection put back). */
typedef struct tagBORDERSETTINGS {
  short width, direction, soft;
} BORDERSETTINGS;
extern BORDERSETTINGS BorderSettings;
BOOL CALLBACK BorderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
