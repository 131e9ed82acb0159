/* The clipboards: the program's own clipboard and pattern (image, soft
 * mask, position, kept between runs in a file named by [ZWIMAGE] C1), the
 * Windows clipboard (delayed rendering of DIB, bitmap and palette, ".CLP"
 * files), the paste commands and the clipboard dialogs. What enters here
 * comes from files and other programs and is checked before use. */
#pragma once

#include <windows.h>

/* One clipboard or pattern content: ten words in this order. The record
 * owns mask, image and palette (ClipRecordFree frees them). */
typedef struct tagCLIPRECORD {
  short mask;        /* 8-bit selection mask buffer, 0 none */
  short kind;        /* selection kind of the source, 1 a rectangle */
  short x, y;        /* the selection's place in its source */
  short type;        /* DocType */
  short width, height;
  short resolution;  /* whole dots per inch */
  short image;       /* image buffer, 0 nothing held (or not yet loaded) */
  HPALETTE palette;  /* types 3 and 5 only */
} CLIPRECORD;
typedef CLIPRECORD ClipRecord;

/* The two records of the run. */
extern CLIPRECORD ClipBoard;
extern CLIPRECORD ClipPattern;
/* Set by Define Pattern, read by the exit question. */
extern BOOL ClipPatternChanged;

/* Commands that reach the clipboards. */
#define CMD_CLIP_CUT 8224
#define CMD_CLIP_PRESERVEMASK 8225
#define CMD_CLIP_COPY 8240
#define CMD_CLIP_PASTEDIB 8255
#define CMD_CLIP_PASTE 8256
#define CMD_CLIP_PASTEINSIDE 8257
#define CMD_CLIP_PASTEOUTSIDE 8258
#define CMD_CLIP_CONTENT 8260
#define CMD_CLIP_PATTERNCONTENT 8262
#define CMD_CLIP_PASTENEW 8263
#define CMD_CLIP_DEFINEPATTERN 8264
#define CMD_CLIP_CLEAR 8275
#define CMD_CLIP_LOAD 8280
#define CMD_CLIP_SAVE 8281

/* The own clipboard, the pattern and their files. */
short ClipRecordFree(CLIPRECORD *record, BOOL clearEntry);
short ClipRecordFromDoc(CLIPRECORD *record, const struct tagDOCRECORD *doc, short image, short mask);
short ClipEntryClear(short entry);
short ClipEntrySet(short entry, LPCSTR path, BOOL deleteOld);
short ClipEntryGet(short entry, LPSTR out, short size);
short ClipAvailable(short entry);
short ClipImageType(void);
short ClipRecordImageSize(short *width, short *height);
short ClipGetImage(short which, CLIPRECORD *record);
short PatternGetImage(short which, CLIPRECORD *record);
short ClipConvertForPaste(short targetType, CLIPRECORD *record);
short ClipToRgb(short image, short sourceType, HPALETTE palette);
short ClipToGray(short image, short sourceType, HPALETTE palette);
short ClipCopySelection(HWND view);
short ClipDefinePattern(void);
short ClipMakeDocument(CLIPRECORD *record, BOOL copy, BOOL blank);
short ClipFileWrite(LPCSTR name, const CLIPRECORD *record, WORD command);
short ClipFileRead(LPCSTR name, CLIPRECORD *record, WORD command);
short ClipSaveFile(WORD command, LPCSTR name);
short ClipLoadFile(WORD command, LPCSTR name);
short ClipReadImageFile(LPCSTR name, CLIPRECORD *record);
short ClipSaveImageFile(short doc, short format, LPCSTR name);
short ClipHasContent(void);
/* Exit questions: 1 lets the exit go on (0 stops it). */
BOOL ClipAskSaveClipboard(BOOL ask);
BOOL ClipAskSavePattern(void);

/* The Windows clipboard. */
short ClipCopyToWindows(short doc, short image, WORD command, short x, short y, short width, short height,
                        short channel);
HGLOBAL ClipMakeDibHandle(HWND view, short doc);
short ClipMakeDib(HWND view, short doc, WORD mode);
HBITMAP ClipDibToBitmap(HGLOBAL dib, HPALETTE palette);
BOOL ClipWindowsHasImage(void);
short ClipReadWindowsClipboard(CLIPRECORD *record);
short ClipReadImage(HWND owner, short *resolution, short *type, HPALETTE *palette);
short ClipNewDocumentFromWindows(void);
short ClipPasteDib(HGLOBAL dib, HPALETTE palette, HBITMAP bitmap);
short ClipReadClpFile(LPCSTR name, CLIPRECORD *record);
short ClipWriteClpFile(LPCSTR name);
HPALETTE ClipPaletteFromQuads(const RGBQUAD FAR *table, short count);
HPALETTE ClipGrayPalette(void);
WORD ClipDibPaletteSize(const BITMAPINFOHEADER FAR *header);
WORD ClipDibColorCount(const BITMAPINFOHEADER FAR *header);
void ClipUnpackNibbles(LPBYTE out, const BYTE FAR *packed, short count);
/* The frame window's part: delayed rendering, release, the exit. */
BOOL ClipOwnsWindowsClipboard(void);
void ClipRenderFormat(HWND frame, WPARAM format);
void ClipRenderAllFormats(HWND frame);
void ClipDestroyWindowsData(void);
void ClipCloseDocument(void);

/* Paste. */
short ClipPasteCommand(HWND view, short unused, WORD command);
short ClipPasteFromWindows(HWND view, WORD command);
short ClipPasteAsNewDocument(void);
BOOL ClipPasteIntoRunning(void);
short ClipEndPasteInto(UINT message, WORD command);

/* The current selection rectangle (x, y, x + width - 1, y + height - 1)
 * and the marquee from a rectangle or from the document's selection. */
void ClipSetSelectionRect(HWND view, short left, short top, short width, short height);
void ClipSelectionFromDoc(HWND view);

/* Dialogs. */
short ClipShowContentCommand(WORD command);
short ClipLoadSaveCommand(WORD command);
short ClipLoadDialog(HWND owner, DLGPROC hook);
short ClipSaveDialog(HWND owner, DLGPROC hook);
/* The clipboard preview's dialog and view while one is shown. */
extern HWND ClipPreviewDialog, ClipPreviewView;

/* Pick a Color borrows the preview classes (the preview's mode -1): they
 * are registered for its dialog's length (0 and error -64 shown when they
 * cannot be), a preview of a document it keeps is made over a rectangle
 * of its dialog, and while ClipPickMouse is set the preview's mouse
 * messages go to it instead of the zoom tool. Destroying the preview
 * frees its view record, not the document. */
short ClipRegisterClasses(void);
void ClipUnregisterClasses(void);
HWND ClipPreviewOver(HWND dialog, short doc, const RECT FAR *area);
extern short (*ClipPickMouse)(HWND canvas, UINT message, LPARAM lParam);
