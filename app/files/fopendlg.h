/* The Open dialog: the system's open-file dialog over the template
 * FILEOPEN with a hook that identifies the typed or chosen file, shows its
 * working size, chooses between the full image and a crop rectangle and
 * runs the plug-in's information and option dialogs; its preview area
 * shows a thumbnail with the crop rectangle. The file-type filter list it
 * builds from the host's format table serves the Save As (fsaveas.h) and
 * clipboard file dialogs too.
 *
 *   ffilter.cpp     the filter list
 *   fopendlg.cpp    FileOpenDialog: the record and the run
 *   fopenhook.cpp   the hook's message switch
 *   fopenname.cpp   the name field: identification and the crop values
 *   fopenok.cpp     OK and Cancel
 *   fopenstate.cpp  what is enabled for format, crop and preview
 *   fopeninfo.cpp   Info with Prev and Next, Options, CMS
 *   fnames.cpp      the name field split into names; usable names
 *   fbrowse.cpp     the album browser
 *   fsettings.cpp   [UI] FileFormatIndex
 *   fitemframe.cpp  the frames round dialog items
 *   fpreview.cpp    the preview panel's classes and its message
 *   fpreviewimg.cpp the preview block: loading, fitting, painting
 *   fcropwnd.cpp    the preview canvas and its crop rectangle drag
 *   fcropgeom.cpp   the crop rectangle's handles, limits and fields
 */
#pragma once

#include <windows.h>

/* Controls of FILEOPEN beside the system's own. */
#define FOD_COPY 51        /* "Op&en Copy" */
#define FOD_LEFT 71        /* crop fields */
#define FOD_TOP 72
#define FOD_WIDTH 73
#define FOD_HEIGHT 74
#define FOD_MODE 81        /* "Full Image", "Crop" */
#define FOD_INFO 101
#define FOD_BROWSE 102
#define FOD_PREVIEW 103    /* "<<&Preview" */
#define FOD_OPTIONS 104
#define FOD_SHOW 105       /* "Press this area to &show preview" */
#define FOD_ALBUM 106
#define FOD_CMS 107
#define FOD_PANEL 111      /* the preview panel, class OpenView1 */
#define FOD_SIZE 121       /* the working size */
#define FOD_UNIT 123       /* the unit's name */
#define FOD_FULLSIZE 25    /* the expandable dialog's size static */
#define FOD_ICONFIRST 171  /* the crop fields' icon buttons 171 to 174 */

/* The canvas's command that draws the crop frame once (again: removes it). */
#define FOD_CMD_CROPFRAME 200

/* Name states. */
#define FOD_NAME_OK 0
#define FOD_NAME_REFUSED 1   /* empty, or the one name is no image: OK refused */
#define FOD_NAME_OTHER 16    /* a pattern or a directory: the system applies it */

/* Why the panel shows no image. */
#define FOD_MSG_SELECT 0     /* "Select a file name." */
#define FOD_MSG_UNKNOWN 1    /* "Unknown file." */
#define FOD_MSG_NOMAIN 2     /* "The file does not have a main image." */
#define FOD_MSG_UNREADABLE 3 /* no text */

/* The names block of the name field: 4,096 characters and room. */
#define FOD_NAMES_BYTES 4100
#define FOD_NAMES_CHARS 4096
/* Names are read this far; a longer name cannot be opened. */
#define FOD_NAME_MAX 128

/* The Open dialog's state, one dialog at a time. Floating-point values are
 * in the current measurement unit while the dialog runs. */
struct FileOpenDlgRec {
  HWND dialog;
  LPARAM record;         /* the dialog's OPENFILENAME */
  short filterAtStart;   /* FilterIndex when the dialog opened */
  short formats;         /* formats in the host's table */
  short nameCount;       /* 0, 1 or more */
  short nameState;       /* FOD_NAME_* */
  short messageState;    /* FOD_MSG_* */
  BOOL mainReadable;     /* HasMainImage of the identified file, else 1 */
  BOOL okAllowed;
  BOOL expanded;         /* the preview area is open; kept for the run */
  BOOL copyChoice;       /* "Op&en Copy": the open makes a copy */
  BOOL formatWritable;
  float cropLeft, cropTop, cropWidth, cropHeight;
  float imageWidth, imageHeight; /* in the unit, two decimals */
  short pixelWidth, pixelHeight;
  float resolution;      /* dots per inch */
  short docType;
  DWORD fullBytes;       /* working size of the whole image */
  BOOL hasPreview;       /* the file holds a preview of its own */
  BOOL optionsIdentified; /* the identified format has open options */
  short optionsFormat;
  BOOL profileInFile;
  BOOL photoCd;
  BOOL nameEndsWithDot;  /* the open appends no extension */
  char defaultExt[8];    /* ".tif": the filter's extension, for the open */
  HGLOBAL names;         /* the name field split into names */
  BOOL editsLive;        /* the crop fields react to changes */
  BOOL tiff;             /* the identified format is TIFF */
};
extern FileOpenDlgRec FileOpenDlg;

/* The preview area's state, shared by the dialog and the panel. */
struct FilePreviewStateRec {
  BOOL loaded;           /* a preview block is held */
  BOOL ready;            /* a fitted preview exists */
  BOOL messageMode;      /* the panel shows its message */
  BOOL buttonShown;      /* button 105 covers the panel */
  BOOL frameShown;       /* the crop frame is shown in crop mode */
  BOOL dragging;
};
extern FilePreviewStateRec FilePreviewState;

/* Set by the OLE server while it opens a document: one name, no
 * path check. */
extern BOOL FileOpenForOle;
/* The names the dialog's OK handed on (dialog record's buffer), for the
 * open; 0 after Cancel. */
extern HGLOBAL FileOpenNames;

/* Filter list. */
/* The filter texts (*count the formats), or (LPSTR)-1 when the block
 * cannot be made. */
LPSTR FileBuildFilterList(short *count);
/* The filter's ".ext" and "*.ext" inside the list; null out of range. */
LPSTR FileFilterExt(short index);
LPSTR FileFilterPattern(short index);
/* A format's "EXT(description)" text and its WriteMask; null and 0 out of
 * range (All Formats has neither). */
LPSTR FileFilterDescription(short index);
WORD FileFilterWriteMask(short index);
/* Bytes of the block for formats with these extension and description
 * lengths. */
DWORD FileFilterListBytes(short count, const short *extLengths, const short *descLengths);
void FileFreeFilterLists(void);
/* The TIFF format's number in the filter list, 0 when none. */
extern short FileTiffFormat;

/* The dialog. */
short FileOpenDialog(HWND owner, DLGPROC hook);
BOOL CALLBACK FileOpenHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FileOpenFormatState(HWND dialog, short index, short formats);
void FileOpenCropState(HWND dialog, BOOL expanded, short nameCount, short mode);
void FileOpenPreviewState(HWND dialog, BOOL expanded, short nameCount, short nameState, BOOL hasPreview);
/* The name field changed: identification, crop values, states. */
void FileOpenNameChanged(HWND dialog);
/* A name that is no single file (several, a pattern, none). */
void FileOpenNoSingleName(HWND dialog);
/* Writes the four crop values into their fields, edits not live. */
void FileOpenWriteCrop(HWND dialog);
/* The working size text: of the crop in crop mode, else of the image. */
void FileOpenShowWorkingSize(HWND dialog);
/* OK: 1 when the dialog may end; Cancel. */
BOOL FileOpenOnOk(HWND dialog);
void FileOpenOnCancel(HWND dialog);
/* A crop field changed. */
void FileOpenCropFieldChanged(HWND dialog, int item);
void FileOpenInfo(HWND dialog);
void FileOpenOptions(HWND dialog);
void FileOpenCms(HWND dialog);
/* Identifies the first name of the names block: the FileData, or 0. */
HGLOBAL FileOpenIdentifyFirst(void);

/* Names. */
HGLOBAL FileSplitNames(HGLOBAL block, HWND dialog, int item, short *count, short *state);
short FileNameUsable(LPSTR name);
short FileAlbumBrowse(HWND dialog, HGLOBAL *names, BOOL single);
/* Set while a file dialog calls the album browser; set by the clipboard
 * file dialogs while their "Clipboard &Format" tick is on. */
extern BOOL FileAlbumFromDialog;
extern BOOL FileClipFormatTicked;

/* Settings. */
short FileLoadSettings(void);
void FileSaveFormatIndex(void);

/* A frame round a dialog item grown by inflation: first 0 and second 1
 * sunken, 1 and 0 raised, else a band of two brushes (top and left,
 * bottom and right); inside the dialog's paint cycle or on its DC. */
#define FRAME_SUNKEN 0, 1
void FileDrawItemFrame(HWND dialog, int item, WORD first, WORD second, short inflation, short band,
                       BOOL inPaint);

/* Preview panel and canvas. */
short FileRegisterPreviewClasses(void);
LRESULT CALLBACK WNDPROCOPENVIEW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCOPENPAINT(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
short FileLoadPreview(HWND dialog, HWND canvas, HWND panel, BOOL hasPreview, HGLOBAL fileData);
void FilePreviewFree(HGLOBAL preview);
/* Frees the dialog's preview block when one is loaded. */
void FileFreeLoadedPreview(void);
short FilePreviewPaint(HWND canvas, HGLOBAL preview, HDC dc, short type, BOOL freeFlag);
HPALETTE FilePreviewPalette(HGLOBAL preview);
void FilePreviewMessage(HDC dc, HWND panel);
void FileToggleCropFrame(HWND dialog, int panel);
/* The panel's canvas. */
HWND FilePreviewCanvas(HWND dialog);
/* The loaded preview block (0 when none) and its FioType. */
HGLOBAL FilePreviewBlock(void);
short FilePreviewType(void);

/* The fit of a preview into a panel (FileLoadPreview's step). */
struct FilePreviewFit {
  short width, height; /* the canvas */
  short x, y;          /* its place in the panel */
};
void FileFitPreview(short panelWidth, short panelHeight, short previewWidth, short previewHeight,
                    FilePreviewFit *fit);

/* Crop rectangle handles. */
#define CROP_TOPLEFT 0
#define CROP_TOPRIGHT 1
#define CROP_BOTTOMRIGHT 2
#define CROP_BOTTOMLEFT 3
#define CROP_LEFT 4
#define CROP_TOP 5
#define CROP_RIGHT 6
#define CROP_BOTTOM 7
#define CROP_OUTSIDE 8
#define CROP_INSIDE 9
short FileCropHitTest(POINT point, const RECT *rect);
void FileCropDragLimits(POINT point, short handle, short minX, short minY, short maxX, short maxY, const RECT *rect,
                        RECT *limits);
void FileCropMoveHandle(short y, short x, short handle, RECT *rect);
void FileCropSetCursor(short handle);
void FileCropToFields(HWND canvas);
void FileCropFromFields(HWND dialog);

/* The crop geometry on the canvas. */
struct FileCropGeomRec {
  RECT rect;             /* the crop rectangle in canvas pixels */
  float scaleX, scaleY;  /* image pixels per canvas pixel */
  short canvasWidth, canvasHeight;
  BOOL guard;            /* the rectangle writes the fields */
};
extern FileCropGeomRec FileCropGeom;
