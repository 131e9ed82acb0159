/* Saving images: File > Save and Save As for a view's document, the row
 * call-back the plug-ins write through, binding a document to the file it
 * was saved to, files dropped on the MDI client and the exchange with the
 * maker's album programs. */
#pragma once

#include "bufstore.h"
#include "kfio.h"

#include <windows.h>

/* SaveFlags of one save. */
#define SAVE_CHANNEL 2 /* one channel of the image: always Save As, 8-bit gray, binding kept */
#define SAVE_HASMASK 4 /* the document has a selection mask */
extern WORD SaveFlags;
/* Set for the rest of the run by "No warning next time" of dialog 837. */
extern BOOL SaveNoLossyWarning;

/* Dialog 837, the warning before a plain Save in a lossy format. */
#define IDD_LOSSYWARN 837
#define IDC_LOSSYNOWARN 51
/* Runs dialog 837; 1 when the user chose Save. */
short FileAskLossySave(HWND owner);

/* File > Save (saveAs 0) and Save As (1) of the active view's document: 1
 * saved, 0 cancelled or failed (failures shown; FileSaveFailed set). */
short FileSaveCommand(HWND owner, WORD unused, short saveAs);
short FileSaveDocument(HWND owner, short doc, short saveAs, LPVOID record);
/* The document takes fileData (the old one freed) and its windows the
 * file's name as their title; its image counts as saved. */
void FileRebindAfterSave(HWND owner, short doc, HGLOBAL fileData);
/* 1 when another image view shows a document bound to path (without
 * regard to case): with includeSelf any such view, else only one that is
 * not the active window and whose document is not doc (0: the active
 * view's). */
short FileIsOpenElsewhere(LPCSTR path, WORD unused, short doc, BOOL includeSelf);

/* The write call-back's record: the host's request first, as the
 * call-back gets it back. Each buffer has its own pointer array, grown
 * to the longest request. */
#define SAVE_SRC_IMAGE 0
#define SAVE_SRC_MASK 1
#define SAVE_SRC_THUMB 2
struct SaveTransfer {
  FILEREQUEST request;
  WORD zero;            /* the host's words behind the request */
  WORD bytesPerPixel;
  short buffer[3];      /* image, mask, thumbnail; 0 none */
  ROWCURSOR cursor[3];  /* their read cursors, open while buffer[i] > 0 */
  short width[3], height[3];
  short bits[3];        /* bits per pixel of each buffer */
  LPBYTE FAR *rows[3];  /* the pointer arrays */
  HGLOBAL rowBlock[3];
  WORD rowRoom[3];      /* pointers each array holds */
  short lockedBuffer;   /* the rows kept locked together, 0 none */
  LONG done, total;     /* progress */
};
LPBYTE FAR *CALLBACK FNCALLBACKWRITE(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count,
                                     WORD flags, short channel, DWORD channelMask);
/* Opens read cursors on the buffers (0: none); 1, or the cursor's error
 * with nothing left open. End closes them and frees the pointer arrays
 * and any kept row lock. */
short SaveTransferBegin(SaveTransfer *t, short image, short mask, short thumb, WORD bytesPerPixel, LONG total);
void SaveTransferEnd(SaveTransfer *t);

/* The thumbnail's size for an image: at most 256 pixels a side, the
 * shorter side in proportion, never below 1. */
void FileThumbSize(short width, short height, short *outWidth, short *outHeight);
/* The mask buffer to save: the document's own when the selection is the
 * whole image, else a new 8-bit one of the image's size, 0 outside the
 * selection (*made set). A negative code on failure. */
short FileSaveMaskBuffer(short doc, BOOL *made);

/* A new 24-bit buffer with every row of a 32-bit CMYK buffer as RGB, or
 * a negative code. */
short FileCmykToRgbBuffer(short buffer);

/* The 410-byte record exchanged with the album engine. */
#define ALBUM_BYTES 410
#define ALBUM_MAX_RECORDS 256
LRESULT IacOnAlbumMessage(HWND frame, WPARAM code, LPARAM sender);
short FileAttachAlbumRecord(short doc, const BYTE FAR *record);
short FileSaveAlbumInfo(short doc);
HGLOBAL FileCopyAlbumInfo(HGLOBAL record);
void IacFreeAlbumLibrary(void);
/* The records of one exchange that the program takes: count bytes in
 * whole records, at most ALBUM_MAX_RECORDS; 0 for a count it refuses. */
short IacRecordCount(LONG bytes);

/* The FileData the Save As dialog prepared (path and format set), which
 * the save takes over; the bits per pixel of the save it prepares. */
extern HGLOBAL SaveTargetFileData;
extern short SaveTargetBits;

/* The FioType of a DocType, and the bit of it in the formats' masks. */
short FileTypeOfDoc(short docType);
WORD FileMaskBitOfDoc(short docType);
/* Fills Image from the document: bits, size, resolution, type, and a
 * palette of its own for Image and for Preview. */
void FileFillImageDesc(HGLOBAL fileData, short doc, short bits, BOOL singleChannel);

/* Files dropped on the MDI client open one after another. */
void FileEnableDropFiles(HWND mdiClient);
