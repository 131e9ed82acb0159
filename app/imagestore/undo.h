/* The undo record: one level of undo for the whole program. Every command
 * that changes an image first starts a new undoable operation
 * (DocUndoSetState 1), which drops the data of the last one, and then
 * fills the record with what it needs to undo itself; Edit > Undo swaps
 * the saved and the current state, so a second Undo redoes. The areas that
 * make undoable changes write the record directly: its fields are a
 * protocol.
 */
#pragma once

#include <windows.h>

/* States. */
#define UNDO_DISABLED 1
#define UNDO_EMPTY 2
#define UNDO_AVAILABLE 3
#define UNDO_REDO 4

/* Kinds of saved data. */
#define UNDO_KIND_NONE 0
#define UNDO_KIND_BUFFER 1 /* saved: a buffer to exchange with the image */
#define UNDO_KIND_OWNER 2  /* ownerProc keeps the data */

/* Operations of DocUndoSetState. */
#define UNDO_OP_BEGIN 1   /* start a new undoable operation */
#define UNDO_OP_DISABLE 2 /* switch undo off */
#define UNDO_OP_ENABLE 3  /* switch it on again */

/* Messages to the owner procedure. */
#define UNDO_MSG_DISCARD 1 /* the record is about to be reused */
#define UNDO_MSG_SWAP 2    /* Undo or Redo */

/* A label with this bit names a string; otherwise a menu command. */
#define UNDO_LABEL_STRING 0x8000

/* The Edit menu's Undo item. */
#define UNDO_ITEM 8208

typedef struct tagUNDORECORD UNDORECORD;
typedef short(CALLBACK *UNDOPROC)(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);

struct tagUNDORECORD {
  short docId;   /* the document the data belongs to, 0 none */
  short state;   /* UNDO_DISABLED .. UNDO_REDO */
  WORD label;    /* UNDO_LABEL_STRING | string id, or a menu command */
  short kind;    /* UNDO_KIND_... */
  short saved;   /* kind 1: the buffer; kind 2: non-zero while the owner holds data */
  short areaX, areaY, areaWidth, areaHeight; /* what a kind-1 buffer covers */
  short ownerBuffer; /* a buffer the owner keeps with its data */
  UNDOPROC ownerProc;
};
typedef UNDORECORD UndoRecord;

/* The record. */
extern UNDORECORD UndoRec;

short DocUndoSetState(short operation);
short DocUndoUpdateMenu(short doc, HMENU menu, WORD item);
HWND DocUndoTargetView(void);
void DocUndoSwap(void);
