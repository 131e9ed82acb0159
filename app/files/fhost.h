/* The program's host of the file-format plug-ins: one table of every
 * format of every library in the plug-in directory (cached in
 * "~~kFile.tmp"), and one wrapper per plug-in operation. Each wrapper
 * loads the library, calls the entry by ordinal and frees it again; the
 * library of the last read or write stays loaded. Failures of the host are
 * reported through ErrInfo with module code 250, a place and a detail. */
#pragma once

#include "kfio.h"

#include <windows.h>

/* The host's module code in ErrInfo, and its places. */
#define FIO_MODULE 250
#define FIO_PLACE_ADD 2
#define FIO_PLACE_BUILD 3
#define FIO_PLACE_FORMATINFO 6
#define FIO_PLACE_IDENTIFY 7
#define FIO_PLACE_FORMATDLG 8
#define FIO_PLACE_FILEDLG 9
#define FIO_PLACE_SAVEDLG 10
#define FIO_PLACE_READ 11
#define FIO_PLACE_WRITE 12
#define FIO_PLACE_LIBPATH 16
#define FIO_PLACE_LOAD 19
#define FIO_PLACE_ORDINAL 20
#define FIO_PLACE_OPENDLG 22

/* The host's messages (string table ids). */
#define FIO_MSG_LOAD 7006
#define FIO_MSG_BADLIB 7007
#define FIO_MSG_NOLIBS 7008
#define FIO_MSG_BADNAME 7009
#define FIO_MSG_NOTFOUND 7010
#define FIO_MSG_OPEN 7011
#define FIO_MSG_CREATE 7012
#define FIO_MSG_WRITE 7013
#define FIO_MSG_BADIMAGE 7014
#define FIO_MSG_MEMORY 7015
#define FIO_MSG_STRING 7017
#define FIO_MSG_PARAM 7019
#define FIO_MSG_READ 7021
#define FIO_MSG_UNSUPPORTED 7023
#define FIO_MSG_PROTECTED 7027

/* FileData.Path holds this many characters and its NUL. */
#define FIO_PATH_MAX 127

/* Start-up: KORVA.INI's path, the host's strings, the cached table when
 * the cache still describes the plug-in directory. 0 when the instance is
 * 0, moduleName is empty, a string cannot be loaded or the path buffers
 * cannot be had. */
short FioHostInit(HINSTANCE instance, LPCSTR privateIni, LPCSTR moduleName, LPCSTR title);
/* Builds the table from the plug-in directory and writes the cache; the
 * format count. Every operation below calls it while the table is not
 * valid. */
short FioBuildTable(void);
/* The number of formats (the table built first when needed). */
short FioFormatCount(void);
/* A new block with a copy of the format's FORMATINFO (the caller frees
 * it); 0 for a number outside 1 .. count or without memory. */
HGLOBAL FioGetFormatInfo(short format);
/* The same copy into *info, its texts ended (all zero when it cannot be
 * had); FALSE then, reported as FioGetFormatInfo reports. */
BOOL FioCopyFormatInfo(short format, FORMATINFO *info);
/* Identifies a file: a new FileData handle that the caller owns, or 0
 * with ErrInfo filled. A null or empty path answers a new record for a
 * new file. A path longer than FIO_PATH_MAX is refused (7009). */
HGLOBAL FioIdentifyFile(LPCSTR path);
/* The plug-in's FILEREAD or FILEWRITE result, 0 after a failed check. A
 * whole-image write replaces the target only when it is complete. */
short FioReadFile(HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback);
short FioWriteFile(HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
/* A reduced picture of the file, at most 256 pixels a side: above 0 with
 * *preview the block (BITMAPINFOHEADER, a 256-entry colour table for 1
 * and 8 bits, then the image buffer id as a word); else the read's result
 * and *preview 0. */
short FioReadPreview(HGLOBAL fileData, HGLOBAL FAR *preview);
/* The plug-in's dialogs: 0 after a failed check or when the library or
 * its entry is missing. FioShowFileInfo answers 1 closed, 2 previous, 3
 * next. */
short FioShowFileInfo(WORD caller, HWND parent, HGLOBAL fileData, WORD word, WORD hasPrev, WORD hasNext);
short FioShowSaveOptions(WORD caller, HWND parent, HGLOBAL fileData, WORD word);
short FioShowOpenOptions(WORD caller, HWND parent, short format, WORD word);
short FioShowFormatInfo(WORD caller, HWND parent, short format, WORD word);
/* The format's library as a full DOS path; 0 for a bad number or a
 * buffer too small. */
short FioLibraryPath(short format, LPSTR buffer, WORD size);
/* The library's "kfEscape" for the FileData's format; 0 when it cannot be
 * called. */
short FioEscape(HFILE file, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD zero1, WORD zero2);
/* At exit: frees the library kept loaded. */
void FioFreeCachedLibrary(void);

/* The DOS error code of the last open that failed (for the callers'
 * messages). */
extern WORD FioLastDosError;
/* Set by an identification whose format has open options: that format's
 * number, for the Open dialog. */
extern short FioOptionsFormat;
extern BOOL FioOptionsIdentified;

/* Writes ErrInfo as the host reports: module 250, the message loaded from
 * the string table and formatted with path when it holds "%s". */
void FioReport(WORD place, WORD detail, WORD id, LPCSTR path);
