/* The Save As dialog: the system's save-file dialog over the template
 * FILESAVE with a hook. It prepares the target FileData of the active
 * document, offers only the formats that can write the document's image
 * type, preselects the format the document came from or the one last used
 * for its type, and after OK leaves the chosen path and format number in
 * the FileData for the save. The hook shows the document's thumbnail and
 * its file's format, type and compression, checks the name, asks before a
 * file is replaced or a drive may be too small, and offers the format's
 * save options and the colour-management device dialog.
 *
 *   fsavefilter.cpp  the writable-formats filter and the last format per type
 *   fsaveasdlg.cpp   FileSaveAsDialog: the target, the record and the run
 *   fsaveashook.cpp  the hook's message switch
 *   fsaveasok.cpp    OK: the name, the full path and its questions
 *   fsaveinfo.cpp    the with-mask check, Options and the information texts
 *   fsavedir.cpp     the drive the path names, leaving a floppy disk
 */
#pragma once

#include <windows.h>

/* Controls of FILESAVE beside the system's own. */
#define FSD_DESCRIPTION 71 /* album description edit */
#define FSD_ALBUM 81       /* album combo box */
#define FSD_TOALBUM 51     /* "S&ave to Album" */
#define FSD_WITHMASK 52    /* "Save with &Mask" */
#define FSD_OPTIONS 101
#define FSD_BROWSE 102
#define FSD_NEWALBUM 103
#define FSD_CMS 104
#define FSD_THUMB 121      /* hidden static: the thumbnail's area */
#define FSD_FORMAT 122     /* "File Format: " */
#define FSD_TYPE 123       /* "Image Type: " */
#define FSD_COMPRESSION 124 /* "Compression: " */
#define FSD_DESCLABEL 125
#define FSD_ALBUMGROUP 126

/* The file name and full path of the dialog: 256 characters; a path the
 * save can keep has at most FIO_PATH_MAX (fhost.h). */
#define FSD_NAME_BYTES 256

/* The dialog's state, one dialog at a time. */
struct FileSaveAsDlgRec {
  HWND dialog;
  short doc;            /* the document saved */
  short docType;        /* the DocType whose formats are offered */
  short channel;        /* the view's channel, -1 the composite */
  HGLOBAL target;       /* the FileData prepared for the save */
  BOOL newTarget;       /* the document had no FileData */
  short format;         /* the format OK chose; 0 none yet */
  LPSTR saveDir;        /* the directory of the last save (100 bytes) */
};
extern FileSaveAsDlgRec FileSaveAsDlg;

/* The dialog: 1 with the target FileData ready (FileSaveAsDlg.target and
 * the save's SaveTargetFileData), 0 on Cancel, negative on failure. The
 * hook is the runner's procedure, which reaches FileSaveAsHook; without
 * one FileSaveAsHook itself. */
short FileSaveAsDialog(HWND owner, short doc, DLGPROC hook);
BOOL CALLBACK FileSaveAsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The writable-formats filter for a DocType, in the system's layout
 * (*count filters); 0 when no format writes it, (LPSTR)-1 when the block
 * cannot be made. Kept for the last type asked for. */
LPSTR FileSaveFilterList(short *count, short docType);
/* A filter's default extension (".TIF"); null out of range. */
LPSTR FileSaveFilterExt(short index);
/* A filter's format number, 0 out of range; a format's filter index from
 * 1, 0 when the list does not hold it. */
short FileSaveFilterFormat(short index);
short FileSaveFormatFilter(short format);
/* The WriteMask bit of a DocType; 0 for none. */
WORD FileSaveTypeBit(short docType);
/* The format last used for a DocType (TIFF until a new image is saved);
 * setting it remembers the format for the type. */
short FileSaveLastFormat(short docType);
void FileSaveSetLastFormat(short docType, short format);
/* Every last format back to TIFF (the TIFF format's number, 1 without). */
void FileSaveResetLastFormats(void);
/* Frees the cached filter (with the Open dialog's lists at exit). */
void FileSaveFreeFilter(void);

/* OK: 1 when the dialog may end, with FileSaveAsDlg.format chosen. */
BOOL FileSaveAsOnOk(HWND dialog);
/* The with-mask check and "&Options..." for a format. */
void FileSaveMaskState(HWND dialog, BOOL hasMask, short format, short docType);
/* Texts 122, 123, 124 from the document's FileData; none: unchanged. */
void FileSaveShowInfo(HWND dialog);
/* "&Options...": the selected format's save options; another format than
 * the FileData's drops the previous plug-in's tail first. */
void FileSaveOptions(HWND dialog);

/* After a file dialog: a removable or missing drive A: or B: is left for
 * the program directory ("c:\" when that fails). */
void FileLeaveRemovableDir(LPCSTR dir);
/* Makes the path's drive current when it is a fixed or network drive. */
void FileSelectPathDrive(LPCSTR path);
