/* Opening images: every road into the program that turns an image file
 * into a document, with a view window or without. FileOpenByName is the
 * one entry; it queues names that arrive while an open runs and opens them
 * afterwards in arrival order.
 *
 *   fopenqueue.cpp  FileOpenByName, the open queue and the busy flag
 *   fopencmd.cpp    FileOpenCommand: the checks of one name, the roads
 *   fopenfile.cpp   FileOpenFromFile: the file read into a document
 *   freadrows.cpp   FNCALLBACKREAD: the rows written through row cursors
 *   fopenname.cpp   reserved names, open-command files, the DOS messages
 *   fopenmulti.cpp  FileOpenMultiple: the Open dialog's several names
 *   fopenwnd.cpp    FileFinishOpenWindow, the titles of opened windows
 *   frestore.cpp    File > Restore
 *   fnewimage.cpp   File > New
 */
#pragma once

#include "kfio.h"

#include <windows.h>

/* Roads: who asks for the open and what it makes. */
#define OPEN_ROAD_WINDOW 0    /* a document with a view window */
#define OPEN_ROAD_PIXELS 1    /* the image buffer alone, no window */
#define OPEN_ROAD_DOC 2       /* a document without window */
#define OPEN_ROAD_COPY 3      /* as 0, always a copy */
#define OPEN_ROAD_COMPANION 4 /* as 3, title without the file name; the file is deleted */
#define OPEN_ROAD_DOCCOPY 20  /* as 2, a copy */

/* Flags of one open that Restore sets. */
#define OPEN_NOMASK 1   /* the mask channel is not read */
#define OPEN_MASKONLY 2 /* only the mask channel, into an 8-bit gray document */

/* What one open reads and makes: taken from the road and, on the dialog
 * road, from the Open dialog's choice when it ends, so that no later name
 * (a drop queued during the read) can change it. The rectangle is in
 * pixels, clamped to the image before the read. */
typedef struct tagOPENCONTEXT {
  short road;
  short mode;     /* OPEN_MODE_FULL, OPEN_MODE_CROP */
  short left, top, width, height;
  BOOL asCopy;    /* no FileData and no kept-open file */
  WORD flags;     /* OPEN_NOMASK, OPEN_MASKONLY */
} OPENCONTEXT;

/* Results of the open road besides the document errors. */
#define OPEN_ERR_CANCELLED (-10)
#define OPEN_ERR_READ (-8)
#define OPEN_ERR_UNKNOWN (-40)
#define OPEN_ERR_NOMAIN (-56)
#define OPEN_ERR_STOP (-77)

/* The one entry: the window, document or buffer by road, 0 when nothing
 * was opened (also when the name was queued); failures are shown here. A
 * window's handle may read negative: test it with IsWindow, not by sign.
 * path may be null on road 0 only (the Open dialog); "/p " before it
 * opens and prints. */
short FileOpenByName(HWND owner, short road, LPCSTR path);
/* One name without the queue. */
short FileOpenCommand(HWND owner, short road, LPCSTR path);
/* The file into a document (and on roads 0, 3 and 4 a view): the
 * document id with *window, or a negative ErrCode. */
short FileOpenFromFile(LPCSTR path, const OPENCONTEXT *open, HWND *window);
/* The read call-back of the open road. */
short CALLBACK FNCALLBACKREAD(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count,
                              LPBYTE FAR *rows, WORD flags, short channel, DWORD channelMask);
/* The Open dialog's several names, opened one after the other. */
void FileOpenMultiple(void);

/* 1 when the file is an open-command file, which has then been run. */
short FileIsCommandFile(LPCSTR path);
/* 0 for a DOS device name ("con", "lpt3.txt"), else 1. */
short FileNameNotReserved(LPCSTR name);
/* The message of a DOS error of an open of path. */
void FileShowOpenError(WORD dosError, LPCSTR path);
/* OpenFile whose record's path is turned to ANSI and lower case; the
 * handle or HFILE_ERROR. */
HFILE FileOpenNormalized(LPCSTR path, OFSTRUCT *record, UINT mode);
/* Activates the new view (0: the active one); a view that progressive
 * display drew whole is marked painted. */
void FileFinishOpenWindow(HWND view);
/* Chooses the image transform for a file about to be read as a document
 * of the type; an indexed document's palette (also the FileData's) may be
 * replaced by its converted copy. */
void FileChooseImageXform(LPCSTR path, HGLOBAL fileData, short docType, HPALETTE *palette);
/* Deactivates and frees the image transform. */
void FileFreeImageXform(void);

LRESULT FileRestoreCommand(HWND owner);
/* Dialog 428: 0 (Cancel, or nothing can be restored) or the chosen radio
 * 31 to 34, offering only what the file on disk can still serve. */
BOOL CALLBACK RestoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NewImageCreate(HWND owner);

/* An open runs: names that arrive are queued. */
extern BOOL FileOpenBusy;
/* A list of names is being opened (a batch list, the command line, the
 * Open dialog's several names, the album's files): each opens at once. */
extern BOOL FileOpenListActive;
/* The last open was cancelled with Esc. */
extern BOOL FileOpenCancelled;
/* Restore's flags for the next open (OPEN_NOMASK, OPEN_MASKONLY), taken
 * into its context at once. */
extern WORD FileOpenRestoreFlags;
/* The open comes from the recent-files list: it is not added again. */
extern BOOL FileOpenFromRecent;
/* Bytes of the open queue. */
#define OPEN_QUEUE_BYTES 8192
